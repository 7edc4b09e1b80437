#pragma once

#include <wx/dialog.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "operator/operator.h"

class wxCheckBox;
class wxChoice;
class wxStaticText;
class wxTextCtrl;

namespace cv1::gui {

// "EDID build": the choices of `cv1 edid build` (timings, one a line with the
// preferred first, name, serial, size, interface, bits, RGB only, audio,
// HDR, model). "Build" makes the EDID, says where each timing went and hands
// the bytes on; a choice that makes no sound EDID is refused in a box with
// its reason.
class EdidBuildDlg final : public wxDialog {
public:
    using EdidTaker = std::function<void(std::span<const std::uint8_t>)>;

    EdidBuildDlg(wxWindow* parent, Operator& op, EdidTaker take);

    // The line under the choices: where each timing went, or what to do.
    std::string ResultText() const;

private:
    void OnBuild(wxCommandEvent& event);

    Operator& op_;
    EdidTaker take_;
    wxTextCtrl* timings_ = nullptr;
    wxTextCtrl* name_ = nullptr;
    wxTextCtrl* serial_ = nullptr;
    wxTextCtrl* size_ = nullptr;
    wxChoice* interface_ = nullptr;
    wxChoice* bits_ = nullptr;
    wxChoice* model_ = nullptr;
    wxCheckBox* rgbOnly_ = nullptr;
    wxCheckBox* audio_ = nullptr;
    wxCheckBox* hdr_ = nullptr;
    wxStaticText* result_ = nullptr;
};

// Ids of the window's controls, for the tests.
namespace EdidBuildId {
enum : int {
    Timings = 1201,
    Name = 1202,
    Serial = 1203,
    Size = 1204,
    Interface = 1205,
    Bits = 1206,
    RgbOnly = 1207,
    Audio = 1208,
    Hdr = 1209,
    Model = 1210,
    Build = 1211,
    Close = 1212,
};
}  // namespace EdidBuildId

}  // namespace cv1::gui
