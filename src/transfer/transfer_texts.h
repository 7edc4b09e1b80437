#pragma once

// What the EDID transfers show the operator: the converter tool's own texts
// exactly as it has always worded them, and beside them what it says of a
// failure those leave unexplained.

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

// A write's end in one line, after the operator has been shown why. Only a
// write that sent nothing may say what the converter keeps without looking;
// once pages went out, the EDID area read back says what it holds.
inline constexpr char NotWrittenText[] =
    "The EDID was not written: none of it was sent, so the converter keeps the EDID it had.";
inline constexpr char WriteFailedUnchangedText[] =
    "The EDID was not written. Read back, the converter holds the EDID it had, unchanged.";
// The same of an area that held no EDID, or a damaged one, before the write:
// followed by what the read-back shows, ". " and WriteAgainText.
inline constexpr char WriteFailedStillNoneText[] =
    "The EDID was not written. Read back, the converter holds no EDID, as before the write: ";
inline constexpr char WriteFailedUnchangedDamagedText[] =
    "The EDID was not written. Read back, the converter holds the EDID it had, unchanged, which fails its check: ";
inline constexpr char WriteFailedHoldsNewText[] =
    "The write met a fault, but read back, the converter holds the new EDID all the same. Check the USB "
    "connection before the next write.";
// Followed by what the read-back shows, ". " and WriteAgainText.
inline constexpr char WriteFailedHoldsNoneText[] = "The EDID was not written. Read back, the converter now holds no EDID: ";
// These two are followed by the read-back's findings in brackets when it has
// any, ". " and WriteAgainText.
inline constexpr char WriteFailedHoldsPartText[] =
    "The EDID was not written completely. Read back, the converter now holds part of the new EDID and no longer "
    "the one it had";
inline constexpr char WriteFailedHoldsOtherText[] =
    "The EDID was not written. Read back, the converter holds neither the EDID it had nor the new one";
inline constexpr char WriteAgainText[] = "Write the EDID again before the converter is used.";
// The EDID area could not be read before the write, so nothing was sent.
inline constexpr char WriteNotBegunText[] =
    "The converter did not answer when the EDID it holds was read before the write, so none of the new EDID was "
    "sent and it keeps the EDID it had. Check the USB connection and try again.";
inline constexpr char WriteFailedUnreadText[] =
    "The EDID was not written, and the converter did not answer when its EDID was read back, so it may hold part "
    "of the new EDID. Check the USB connection and write the EDID again.";

// Failures that would otherwise pass unnoticed. What to do next is done
// with the window's buttons or cv1's commands, so each front end adds it in
// its own words (the NextStep beside each text).
// NextStep::ResetToTakeEdid
inline constexpr char ResetRefusedText[] =
    "The EDID was written, but the bridge refused to drive the reset line, so the converter has not taken it "
    "yet.";
// NextStep::ResetThenExportAgain
inline constexpr char ExportResetRefusedText[] =
    "The EDID was read back, but the bridge refused to drive the reset line, so the converter has not restarted.";
inline constexpr char StudyUnansweredText[] =
    "The converter did not answer while the monitor's EDID was read, so nothing was loaded. Check the USB "
    "connection and try again.";
// NextStep::ResetUntilFirmwareShows
inline constexpr char StudyFirmwareSilentText[] =
    "The converter's firmware answered none of the requests for the monitor's EDID, so nothing was loaded.";
inline constexpr char StudyTooLongText[] =
    "The monitor's EDID announces more than three extension blocks, more than the converter's buffers hold, so "
    "nothing was loaded.";
inline constexpr char StudyCheckFailedText[] = "The EDID read from the monitor failed its check.";
// An export that read an area holding no EDID, or a damaged one: what the
// read found comes between the two.
inline constexpr char ExportNoEdidText[] = "The converter holds no EDID: ";
inline constexpr char ExportNoEdidTail[] = ". The bytes are given as read; set or write an EDID to store one.";
inline constexpr char ExportDamagedText[] = "The EDID the converter holds fails its check: ";
inline constexpr char ExportDamagedTail[] = ". The bytes are given as read; set or write the EDID again.";
inline constexpr char ExportUnansweredText[] =
    "The converter did not answer while its EDID was read back, so nothing was loaded. Check the USB "
    "connection and try again.";

}  // namespace cv1::transfer
