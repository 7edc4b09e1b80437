#pragma once

namespace cv1::resources {

// Controls of the USB 3.0 dialog (resource 136).
namespace Usb30DialogId {
enum : int {
    Ok = 1,            // hidden default button: hides the dialog (Enter)
    Cancel = 2,        // hides the dialog (Esc, close box)
    Update = 1003,     // runs the hub and PD update; enabled by a scan that finds the hub
    Bar = 1016,        // hidden; shown with the status line during an update
    HubFile = 1018,    // path of the hub firmware file
    PdFile = 1019,     // path of the PD firmware file
    Scan = 1021,       // asks the console tool for the versions
    LoadHub = 1022,    // picks the hub firmware file into Setting.ini
    LoadPd = 1029,     // picks the PD firmware file into Setting.ini
    Version = 1056,    // version line
    Status = 1057,     // hidden status line
};
}  // namespace Usb30DialogId

}  // namespace cv1::resources
