#pragma once

namespace cv1::resources {

// Controls of the EDID editor (resource 100). The field boxes have no handler:
// what is typed there is read only when a command is given.
namespace EdidEditorId {
enum : int {
    Cancel = 1,            // captioned "Cancel", the default button: hides the editor
    Text = 1018,           // the hex text, the editor's working copy
    Save = 1021,           // saves the text to a file
    Refresh = 1022,        // encodes the typed fields into the text
    EdidWrite = 1023,      // writes the text's EDID to the converter
    HexPrefix = 1040,      // "0x" check box: shows the text again in the chosen form
    DivCheck = 1042,       // "DIV" check box: doubles the horizontal timing, or undoes it
    PixelClockBox = 1025,  // read-only
    RefreshBox = 1017,
    HTotalBox = 1020,      // read-only
    HActiveBox = 1015,
    HBlankBox = 1026,
    HFrontBox = 1027,
    HSyncBox = 1028,
    VTotalBox = 1024,      // read-only
    VActiveBox = 1016,
    VBlankBox = 1029,
    VFrontBox = 1030,
    VSyncBox = 1031,
    NameBox = 1019,        // read-only
    VersionList = 1050,
    ColorDepthList = 1051,
    InterfaceList = 1052,
    ColorFormatList = 1053,
    SrgbCheck = 1041,
    Details = 1060,        // opens "EDID details": the whole report of the text's EDID
};
}  // namespace EdidEditorId

}  // namespace cv1::resources
