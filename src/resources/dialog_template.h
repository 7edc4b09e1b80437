#pragma once

#include <cstdint>
#include <span>

namespace cv1::resources {

// Kinds of control a window template can hold.
enum class ControlKind {
    DefaultButton,    // push button that Enter triggers
    Button,
    Indicator,        // button used only as a coloured label
    StaticText,
    GroupBox,
    Edit,
    DropDownList,     // pick-only combo box; its template height includes the open list
    CheckBox,
    ProgressBar,      // range 0..100
    UpDown,
};

// Style bits of a control, as far as they change what the operator sees.
namespace ControlStyle {
inline constexpr std::uint32_t None = 0;
inline constexpr std::uint32_t Sorted = 1u << 0;      // drop-down list shows its entries sorted
inline constexpr std::uint32_t ReadOnly = 1u << 1;
inline constexpr std::uint32_t AlignRight = 1u << 2;
inline constexpr std::uint32_t AlignCentre = 1u << 3;
inline constexpr std::uint32_t AutoScroll = 1u << 4;  // single-line edit scrolls sideways
inline constexpr std::uint32_t DigitsOnly = 1u << 5;
inline constexpr std::uint32_t MultiLine = 1u << 6;
inline constexpr std::uint32_t Border = 1u << 7;
inline constexpr std::uint32_t ArrowKeys = 1u << 8;   // up-down follows the arrow keys
}  // namespace ControlStyle

// How a control starts.
namespace InitialState {
inline constexpr std::uint32_t Normal = 0;
inline constexpr std::uint32_t Hidden = 1u << 0;
inline constexpr std::uint32_t Disabled = 1u << 1;
}  // namespace InitialState

// Labels and frames have no id of their own.
inline constexpr int NoId = -1;

// One control, placed in dialog units.
struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* caption;  // UTF-8
    int x, y, w, h;
    std::uint32_t style;
    std::uint32_t state;
};

// Style bits of the window itself.
namespace WindowStyle {
inline constexpr std::uint32_t Caption = 1u << 0;
inline constexpr std::uint32_t SystemMenu = 1u << 1;
inline constexpr std::uint32_t MinimizeBox = 1u << 2;
inline constexpr std::uint32_t SizingBorder = 1u << 3;
inline constexpr std::uint32_t ModalFrame = 1u << 4;
inline constexpr std::uint32_t StayOnTop = 1u << 5;   // above ordinary windows
inline constexpr std::uint32_t ThinBorder = 1u << 6;  // caption-less pop-up with a thin edge
inline constexpr std::uint32_t Centred = 1u << 7;
}  // namespace WindowStyle

// A window: its client size in dialog units, the point size of its font (dialog
// units follow it) and its controls in template order.
struct DialogTemplate {
    int id;
    const char* caption;  // UTF-8
    int w, h;
    int fontPoints;
    std::uint32_t style;
    std::span<const ControlTemplate> controls;
};

const DialogTemplate& MainWindowTemplate();     // resource 102
const DialogTemplate& ProgressWindowTemplate(); // resource 130
const DialogTemplate& EdidEditorTemplate();     // resource 100
const DialogTemplate& Usb30DialogTemplate();    // resource 136

}  // namespace cv1::resources
