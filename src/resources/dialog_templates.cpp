// The four windows of the program as data: ids, kinds, captions and places in
// dialog units, in template order. The windows are built from these tables and
// the event tables use the same ids.

#include "resources/dialog_template.h"

#include <array>

#include "resources/edid_editor_ids.h"
#include "resources/main_window_ids.h"
#include "resources/progress_window_ids.h"
#include "resources/usb30_dialog_ids.h"

namespace cv1::resources {
namespace {

using K = ControlKind;
namespace M = MainWindowId;
namespace P = ProgressWindowId;
namespace E = EdidEditorId;
namespace U = Usb30DialogId;
namespace S = ControlStyle;
namespace I = InitialState;
constexpr std::uint32_t Hidden = I::Hidden;
constexpr std::uint32_t Disabled = I::Disabled;
constexpr std::uint32_t Normal = I::Normal;

// Main window, resource 102.
constexpr std::array MainControls = std::to_array<ControlTemplate>({
    {M::Ok, K::DefaultButton, "确定", 213, 194, 50, 14, S::None, Hidden},
    {M::Cancel, K::Button, "取消", 263, 194, 43, 14, S::None, Hidden},
    {M::Open, K::Button, "Open", 14, 34, 71, 10, S::None, Hidden | Disabled},
    {M::PathLabel, K::StaticText, "Path:", 9, 177, 20, 8, S::None, Normal},
    {M::Load, K::Button, "Load", 200, 150, 49, 16, S::None, Normal},
    {M::ToBin, K::Button, "ToBin", 141, 153, 40, 15, S::None, Hidden},
    {M::Update, K::Button, "Update", 254, 150, 49, 16, S::None, Disabled},
    {M::UpdateBar, K::ProgressBar, "", 3, 200, 307, 16, S::None, Hidden},
    {M::StaticText, K::StaticText, "Static", 108, 189, 92, 8, S::None, Hidden},
    {M::Date, K::StaticText, "Date:", 9, 188, 95, 8, S::None, Normal},
    {M::Path, K::Edit, "", 26, 176, 279, 12, S::ReadOnly | S::AlignRight | S::AutoScroll, Normal},
    {M::EdidSet, K::Button, "EDID Set", 200, 66, 49, 16, S::None, Normal},
    {M::EdidExport, K::Button, "EDID Export", 255, 66, 49, 16, S::None, Normal},
    {M::EdidList, K::DropDownList, "", 33, 69, 99, 18, S::Sorted, Normal},
    {M::CustomWidth, K::Edit, "", 33, 89, 36, 14, S::DigitsOnly, Disabled},
    {M::CustomHeight, K::Edit, "", 85, 89, 36, 14, S::DigitsOnly, Disabled},
    {M::CustomRate, K::Edit, "", 137, 89, 36, 14, S::DigitsOnly, Disabled},
    {NoId, K::StaticText, "EDID:", 12, 71, 19, 8, S::None, Normal},
    {NoId, K::StaticText, "W:", 21, 91, 10, 8, S::None, Normal},
    {NoId, K::StaticText, "H:", 74, 91, 8, 8, S::AlignRight, Normal},
    {NoId, K::StaticText, "F:", 127, 91, 8, 8, S::AlignRight, Normal},
    {NoId, K::GroupBox, "EDID", 2, 57, 309, 73, S::None, Normal},
    {NoId, K::GroupBox, "Update", 2, 133, 309, 75, S::None, Normal},
    {M::Speed, K::DropDownList, "", 147, 16, 37, 14, S::Sorted, Normal},
    {NoId, K::StaticText, "Speed:", 123, 17, 23, 8, S::None, Normal},
    {M::EdidImport, K::Button, "EDID Import", 255, 87, 49, 16, S::None, Normal},
    {M::EdidStudy, K::Button, "EDID Study", 200, 108, 49, 16, S::None, Normal},
    {M::Debug, K::Button, "Debug", 256, 8, 49, 16, S::None, Normal},
    {M::Model, K::DropDownList, "", 38, 15, 75, 12, S::None, Normal},
    {NoId, K::StaticText, "MODEL:", 10, 17, 28, 9, S::None, Normal},
    {M::HiddenHb, K::Edit, "", 20, 145, 24, 12, S::None, Hidden | Disabled},
    {M::HiddenHf, K::Edit, "", 72, 145, 24, 12, S::None, Hidden | Disabled},
    {M::HiddenHs, K::Edit, "", 125, 145, 24, 12, S::None, Hidden | Disabled},
    {NoId, K::StaticText, "Hb:", 6, 147, 12, 8, S::None, Hidden},
    {NoId, K::StaticText, "Hf:", 61, 147, 10, 8, S::None, Hidden},
    {NoId, K::StaticText, "Hs:", 113, 147, 12, 8, S::None, Hidden},
    {M::HiddenSpinRight, K::UpDown, "", 158, 114, 10, 14, S::ArrowKeys | S::AlignRight, Hidden},
    {M::HiddenSpinMiddle, K::UpDown, "", 105, 114, 10, 14, S::ArrowKeys, Hidden},
    {M::HiddenSpinLeft, K::UpDown, "", 53, 114, 10, 14, S::ArrowKeys, Hidden},
    {M::Indicator, K::Indicator, "Open", 10, 33, 74, 13, S::None, Normal},
    {M::Down, K::CheckBox, "Down", 145, 71, 38, 11, S::None, Normal},
    {M::Usb30, K::Button, "USB 3.0", 256, 31, 49, 16, S::None, Normal},
    {M::Advanced, K::Button, "Advanced", 255, 108, 49, 16, S::None, Normal},
    {NoId, K::GroupBox, "Status", 2, 0, 309, 54, S::None, Normal},
    {M::OutPort, K::DropDownList, "", 33, 110, 36, 14, S::Sorted, Normal},
    {NoId, K::StaticText, "OutPort:", 4, 112, 27, 10, S::AlignRight, Normal},
    {M::Reset, K::Button, "Reset", 201, 31, 49, 16, S::None, Normal},
});

// Progress window, resource 130.
constexpr std::array ProgressControls = std::to_array<ControlTemplate>({
    {P::Ok, K::DefaultButton, "确定", 198, 53, 50, 14, S::None, Hidden},
    {P::Cancel, K::Button, "取消", 270, 53, 50, 14, S::None, Hidden},
    {P::Bar, K::ProgressBar, "", 7, 27, 313, 28, S::None, Normal},
    {P::Text, K::StaticText, "Static", 7, 14, 313, 8, S::AlignCentre, Normal},
});

// EDID editor, resource 100. The labels in front of the fields have no ids;
// they sit to the left of the field they name, text baseline on the field's.
constexpr std::array EditorControls = std::to_array<ControlTemplate>({
    {E::Cancel, K::DefaultButton, "Cancel", 211, 278, 44, 14, S::None, Normal},
    {E::Text, K::Edit, "", 7, 0, 247, 149, S::MultiLine, Normal},
    {E::Save, K::Button, "Save", 147, 278, 44, 14, S::None, Normal},
    {E::HActiveBox, K::Edit, "", 42, 204, 35, 12, S::DigitsOnly, Normal},
    {E::VActiveBox, K::Edit, "", 122, 204, 34, 12, S::DigitsOnly, Normal},
    {E::RefreshBox, K::Edit, "", 199, 204, 45, 12, S::DigitsOnly, Normal},
    {E::NameBox, K::Edit, "", 42, 261, 49, 12, S::ReadOnly, Normal},
    {E::Refresh, K::Button, "Refresh", 7, 278, 44, 14, S::None, Normal},
    {E::EdidWrite, K::Button, "EDID Write", 69, 278, 44, 14, S::None, Normal},
    {E::HexPrefix, K::CheckBox, "0x", 119, 283, 20, 9, S::None, Normal},
    {E::HTotalBox, K::Edit, "", 42, 190, 34, 12, S::ReadOnly, Normal},
    {E::VTotalBox, K::Edit, "", 122, 190, 34, 12, S::ReadOnly, Normal},
    {E::PixelClockBox, K::Edit, "", 199, 189, 45, 12, S::ReadOnly, Normal},
    {E::VersionList, K::DropDownList, "", 42, 152, 32, 12, S::None, Normal},
    {E::ColorDepthList, K::DropDownList, "", 115, 153, 51, 12, S::None, Normal},
    {E::InterfaceList, K::DropDownList, "", 205, 153, 49, 12, S::None, Normal},
    {E::ColorFormatList, K::DropDownList, "", 42, 171, 163, 12, S::None, Normal},
    {E::SrgbCheck, K::CheckBox, "sRGB", 218, 172, 27, 9, S::None, Normal},
    {E::HBlankBox, K::Edit, "", 42, 218, 35, 12, S::DigitsOnly, Normal},
    {E::HFrontBox, K::Edit, "", 42, 232, 35, 12, S::DigitsOnly, Normal},
    {E::HSyncBox, K::Edit, "", 42, 246, 35, 12, S::DigitsOnly, Normal},
    {E::VBlankBox, K::Edit, "", 122, 218, 35, 12, S::DigitsOnly, Normal},
    {E::VFrontBox, K::Edit, "", 122, 232, 35, 12, S::DigitsOnly, Normal},
    {E::VSyncBox, K::Edit, "", 122, 246, 35, 12, S::DigitsOnly, Normal},
    {E::DivCheck, K::CheckBox, "DIV", 122, 263, 34, 9, S::None, Normal},
    {NoId, K::StaticText, "EDID Ver:", 7, 154, 34, 8, S::None, Normal},
    {NoId, K::StaticText, "Color Bit:", 80, 155, 34, 8, S::None, Normal},
    {NoId, K::StaticText, "Interface:", 170, 155, 34, 8, S::None, Normal},
    {NoId, K::StaticText, "RGB YCrCb:", 1, 173, 40, 8, S::None, Normal},
    {NoId, K::StaticText, "H Total:", 7, 192, 34, 8, S::None, Normal},
    {NoId, K::StaticText, " H Total:", 85, 192, 36, 8, S::None, Normal},
    {NoId, K::StaticText, "PClock:", 165, 191, 33, 8, S::None, Normal},
    {NoId, K::StaticText, "H Active:", 7, 206, 34, 8, S::None, Normal},
    {NoId, K::StaticText, "H Active:", 85, 206, 36, 8, S::None, Normal},
    {NoId, K::StaticText, "Refresh:", 165, 206, 33, 8, S::None, Normal},
    {NoId, K::StaticText, "H Blank:", 7, 220, 34, 8, S::None, Normal},
    {NoId, K::StaticText, "H Front:", 7, 234, 34, 8, S::None, Normal},
    {NoId, K::StaticText, "H Sync:", 7, 248, 34, 8, S::None, Normal},
    {NoId, K::StaticText, "V Blank:", 85, 220, 36, 8, S::None, Normal},
    {NoId, K::StaticText, "V Front:", 85, 234, 36, 8, S::None, Normal},
    {NoId, K::StaticText, "V Sync:", 85, 248, 36, 8, S::None, Normal},
    {NoId, K::StaticText, "Name:", 7, 263, 34, 8, S::None, Normal},
    // Added after the others, in the room right of "DIV": every control
    // above keeps its place.
    {E::Details, K::Button, "Details...", 199, 259, 55, 14, S::None, Normal},
});

// USB 3.0 dialog, resource 136.
constexpr std::array Usb30Controls = std::to_array<ControlTemplate>({
    {U::Ok, K::DefaultButton, "确定", 198, 112, 50, 14, S::None, Hidden},
    {U::Cancel, K::Button, "取消", 252, 112, 50, 14, S::None, Normal},
    {U::Scan, K::Button, "Scan", 252, 6, 50, 14, S::None, Normal},
    {U::LoadHub, K::Button, "Load Hub", 252, 33, 50, 14, S::None, Normal},
    {U::LoadPd, K::Button, "Load PD", 252, 60, 50, 14, S::None, Normal},
    {U::Update, K::Button, "Update", 252, 87, 50, 14, S::None, Disabled},
    {U::Version, K::StaticText, "VER...", 7, 7, 237, 14, S::AlignCentre | S::Border, Normal},
    {U::HubFile, K::Edit, "", 37, 34, 207, 13, S::ReadOnly | S::AlignRight | S::AutoScroll, Normal},
    {U::PdFile, K::Edit, "", 37, 60, 207, 13, S::ReadOnly | S::AlignRight | S::AutoScroll, Normal},
    {NoId, K::StaticText, "Hub File:", 4, 35, 30, 12, S::None, Normal},
    {NoId, K::StaticText, "PD File:", 7, 62, 27, 9, S::None, Normal},
    {U::Bar, K::ProgressBar, "", 7, 102, 295, 24, S::None, Hidden},
    {U::Status, K::StaticText, "...", 7, 89, 244, 8, S::AlignCentre, Hidden},
});

namespace W = WindowStyle;

constexpr DialogTemplate Main{102, "Zorvan USB V2.10", 312, 215, 9,
                              W::Caption | W::SystemMenu | W::MinimizeBox | W::SizingBorder | W::Centred,
                              MainControls};
constexpr DialogTemplate Progress{130, "", 327, 74, 8, W::ThinBorder | W::StayOnTop | W::Centred, ProgressControls};
constexpr DialogTemplate Editor{100, "EDID", 261, 299, 9, W::Caption | W::SystemMenu | W::ModalFrame, EditorControls};
constexpr DialogTemplate Usb30{136, "USB3.0", 309, 133, 8, W::Caption | W::SystemMenu | W::ModalFrame | W::StayOnTop,
                               Usb30Controls};

}  // namespace

const DialogTemplate& MainWindowTemplate() { return Main; }
const DialogTemplate& ProgressWindowTemplate() { return Progress; }
const DialogTemplate& EdidEditorTemplate() { return Editor; }
const DialogTemplate& Usb30DialogTemplate() { return Usb30; }

}  // namespace cv1::resources
