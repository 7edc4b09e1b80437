#pragma once

// What the EDID transfers show the operator, exactly as the converter tool has
// always worded them.

namespace cv1::transfer {

inline constexpr char EdidUpdateText[] = "EDID update in progress";
// The first switching step has always lacked the word "in".
inline constexpr char EdidSwitchingFirstText[] = "EDID switching progress";
inline constexpr char EdidSwitchingText[] = "EDID switching in progress";
inline constexpr char UsbFailText[] = "usb fail!!!";
inline constexpr char EdidErrText[] = "Edid Err!!!";
inline constexpr char EdidOkText[] = "EDID OK";
inline constexpr char EdidOkCaption[] = "EDID";

inline constexpr char ReadStartText[] = "EDID read start";
inline constexpr char ReadProgressText[] = "EDID read in progress";
inline constexpr char ReadDoneText[] = "EDID read done";
inline constexpr char ReadErrorText[] = "Edid read error!!!";

// A write's end in one line, after the operator has been shown why.
inline constexpr char NotWrittenText[] = "The EDID was not written; the converter keeps the EDID it had.";

// Failures that would otherwise pass unnoticed; each text says what to do.
inline constexpr char ResetRefusedText[] =
    "The EDID was written, but the bridge refused to drive the reset line, so the converter has not taken it "
    "yet. Check the USB connection, then reset the converter (Reset, or cv1 reset).";
inline constexpr char ExportResetRefusedText[] =
    "The EDID was read back, but the bridge refused to drive the reset line, so the converter has not restarted. "
    "Check the USB connection, reset the converter (Reset, or cv1 reset), then export again.";
inline constexpr char StudyUnansweredText[] =
    "The converter did not answer while the monitor's EDID was read, so nothing was loaded. Check the USB "
    "connection and try again.";
inline constexpr char StudyFirmwareSilentText[] =
    "The converter's firmware answered none of the requests for the monitor's EDID, so nothing was loaded. "
    "Press Reset, wait until it reads \"Connected 2\" again, and try again.";
inline constexpr char StudyTooLongText[] =
    "The monitor's EDID announces more than three extension blocks, more than the converter's buffers hold, so "
    "nothing was loaded.";
inline constexpr char StudyCheckFailedText[] = "The EDID read from the monitor failed its check.";
inline constexpr char ExportUnansweredText[] =
    "The converter did not answer while its EDID was read back, so nothing was loaded. Check the USB "
    "connection and try again.";

}  // namespace cv1::transfer
