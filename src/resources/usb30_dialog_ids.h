#pragma once

namespace cv1::resources {

// Controls of the USB 3.0 dialog (resource 136).
namespace Usb30DialogId {
enum : int {
    Ok = 1,            // hidden default button: hides the dialog (Enter)
    Cancel = 2,        // hides the dialog (Esc, close box)
    Update = 1003,     // hub and PD update: no handler yet
    Bar = 1016,        // hidden: shown only
    HubFile = 1018,    // path of the hub firmware file
    PdFile = 1019,     // path of the PD firmware file
    Scan = 1021,       // no handler yet
    LoadHub = 1022,    // no handler yet
    LoadPd = 1029,     // no handler yet
    Version = 1056,    // version line
    Status = 1057,     // hidden status line
};
}  // namespace Usb30DialogId

}  // namespace cv1::resources
