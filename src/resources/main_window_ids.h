#pragma once

namespace cv1::resources {

// Controls of the main window (resource 102), by what they are. The comment
// after each says what handles it; "shown only" controls have no handler.
namespace MainWindowId {
enum : int {
    Ok = 1,               // hidden default button: ends the program (Enter)
    Cancel = 2,           // hidden: ends the program (Esc, close box)
    Open = 1000,          // hidden, disabled: shown only
    Load = 1001,          // firmware file: no handler yet
    ToBin = 1002,         // hidden: shown only
    Update = 1003,        // firmware update: no handler yet; enabled by the connection monitor
    UpdateBar = 1004,     // hidden: shown only
    StaticText = 1005,    // hidden: shown only
    PathLabel = 1006,     // "Path:" label of Path
    Date = 1007,          // date of the loaded firmware file
    Path = 1010,          // path of the last loaded file, written by the file handlers
    EdidSet = 1012,       // EDID generation and write: no handler yet
    EdidExport = 1013,    // EDID read-back: no handler yet
    EdidList = 1014,      // selection change enables the custom size fields
    CustomWidth = 1015,
    CustomHeight = 1016,
    CustomRate = 1017,
    HiddenHb = 1018,      // hidden, disabled: shown only
    Speed = 1019,         // selection change sets the bridge's I2C speed
    EdidImport = 1020,    // imports an EDID file into the editor
    EdidStudy = 1021,     // monitor EDID read: no handler yet
    Debug = 1022,         // hub console tool: no handler yet
    HiddenHf = 1023,      // hidden, disabled: shown only
    HiddenHs = 1024,      // hidden, disabled: shown only
    Usb30 = 1025,         // shows the USB 3.0 dialog
    Advanced = 1026,      // opens the editor on the working EDID
    OutPort = 1027,       // read by EDID generation
    Reset = 1029,         // pulses the converter's reset line
    Model = 1031,         // selection change switches the model
    HiddenSpinLeft = 1036,    // hidden: shown only
    HiddenSpinMiddle = 1037,  // hidden: shown only
    HiddenSpinRight = 1038,   // hidden: shown only
    Indicator = 1039,     // connection indicator; set by the connection monitor, clicks do nothing
    Down = 1041,          // option of EDID generation
};
}  // namespace MainWindowId

}  // namespace cv1::resources
