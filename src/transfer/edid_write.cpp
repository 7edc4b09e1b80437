#include "transfer/edid_write.h"

#include <algorithm>
#include <array>
#include <vector>

#include "converter/flash_controller.h"
#include "converter/model_description.h"
#include "converter/register_map.h"
#include "edid/edid_image.h"
#include "transfer/edid_after_failed_write.h"
#include "transfer/edid_command_window.h"
#include "transfer/edid_model.h"
#include "transfer/progress_hider.h"
#include "transfer/transfer_texts.h"
#include "vocabulary/count_word.h"

namespace cv1::transfer {

namespace {

constexpr std::uint32_t PageSettleMs = 10;
constexpr std::uint32_t FirstPageSettleMs = 200;
constexpr std::uint32_t LastPageSettleMs = 200;
constexpr int ReadyTries = 20;
// More timed-out status polls than this, anywhere in one write, end it.
constexpr int ToleratedTimeouts = 2;

// The most EDID bytes any converter keeps.
constexpr std::size_t LargestEdidAreaBytes = LargestOfAnyModel(&ModelDescription::edidAreaBytes);

// After the last page the firmware stores the EDID and switches its output
// over; the host only waits and tells the operator.
struct ClosingStep {
    std::uint32_t waitMs;
    const char* text;  // nothing shown when null
    std::int32_t percent;
};
constexpr std::array<ClosingStep, 6> ClosingSequence = {{
    {1000, EdidSwitchingFirstText, 97},
    {1000, EdidSwitchingText, 98},
    {1000, EdidSwitchingText, 99},
    {1000, EdidSwitchingText, 100},
    {500, EdidSwitchingText, 100},
    {500, nullptr, 0},
}};

// The firmware stores the EDID some time after transfer mode ends. The
// closing waits cover that on the converters known so far; a slower store is
// given this much longer, read back at every step, before the write counts as
// failed.
constexpr std::uint32_t LateStoreGraceMs = 2000;
constexpr std::uint32_t LateStoreStepMs = 250;

constexpr std::uint32_t FlashOpenSettleMs = 2;
constexpr std::uint32_t BlockEraseMs = 500;
constexpr std::uint32_t FlashPageSettleMs = 1;
constexpr std::size_t FlashPageBytes = 32;

void RunClosingSequence(OperationContext& context) {
    for (const ClosingStep& step : ClosingSequence) {
        context.bus.clock().sleepMs(step.waitMs);
        if (step.text) context.progress.ShowProgress(step.text, step.percent);
    }
}

bool AreaHolds(const AreaRead& area, std::span<const std::uint8_t> data) {
    return area && std::equal(area->begin(), area->end(), data.begin(), data.end());
}

// Reads the EDID area at `address` until it holds `data` or the grace time
// is up; a converter that stopped answering is not waited for.
bool FirmwareStored(OperationContext& context, std::uint32_t address, std::span<const std::uint8_t> data,
                    std::uint64_t unansweredBefore) {
    for (std::uint32_t waited = 0;; waited += LateStoreStepMs) {
        if (AreaHolds(ReadEdidArea(context.bus, context.cells, address, data.size()), data)) return true;
        if (waited >= LateStoreGraceMs || !context.bus.answeredSince(unansweredBefore)) return false;
        context.bus.clock().sleepMs(LateStoreStepMs);
    }
}

// `headline` on a line of its own, then why, where that is known, with its
// next step for the front end to word.
void TellWithReason(OperationContext& context, const char* headline, const std::optional<Advice>& reason) {
    if (!reason) return context.op.tell(headline);
    context.op.tell(std::string(headline) + "\n" + reason->text, reason->next);
}

// A failure's text, and after it why a converter of another model than the
// chosen one did not take the EDID.
DeviceResult WithModelReason(const StateCells& cells, DeviceResult failed) {
    const std::optional<Advice> reason = EdidModelReason(cells);
    if (!reason) return failed;
    failed.text += " " + reason->text;
    failed.next = reason->next;
    return failed;
}

// "Edid Err!!!", with why the converter was not reached beside it, where
// that is known.
void TellEdidErr(OperationContext& context) {
    TellWithReason(context, EdidErrText, EdidUnreachableReason(context.bus, context.cells));
}

// "Edid Err!!!", then what the converter holds now that pages went out.
DeviceResult FailedAfterSending(OperationContext& context, std::uint32_t address, std::span<const std::uint8_t> before,
                                std::span<const std::uint8_t> written) {
    context.op.tell(EdidErrText);
    const AreaRead after = ReadEdidArea(context.bus, context.cells, address, written.size());
    return WithModelReason(context.cells, DeviceResult::failure(FailedWriteText(before, after, written)));
}

DeviceResult NothingSentFailure(OperationContext& context) {
    TellEdidErr(context);
    return WithModelReason(context.cells, DeviceResult::failureTold(NotWrittenText));
}

// The start of a refusal's text.
std::string EdidHoldsText(std::span<const std::uint8_t> data) {
    return "The EDID to write holds " + std::to_string(data.size()) + " bytes";
}

// The flash area as it is programmed: the EDID, and erased bytes after a
// single block, as the firmware of a model that stores the EDID itself
// leaves them, so the area holds the operator's EDID and no made-up second
// block.
std::array<std::uint8_t, SplitEdidBytes> FlashAreaImage(std::span<const std::uint8_t> data) {
    std::array<std::uint8_t, SplitEdidBytes> area;
    area.fill(ErasedFlashByte);
    std::copy_n(data.begin(), std::min(data.size(), area.size()), area.begin());
    return area;
}

bool WaitForFirmwareReady(OperationContext& context) {
    for (int tries = ReadyTries;;) {
        if (--tries == 0) {
            // A converter of the other model has no command window to get ready.
            TellWithReason(context, UsbFailText, EdidModelReason(context.cells));
            return false;
        }
        if (ReadByte(context.bus, EdidWindow::FirmwareReady) == StatusAnswered) return true;
    }
}

}  // namespace

std::optional<std::string> EdidWriteRefusal(std::span<const std::uint8_t> data) {
    const std::string holds = EdidHoldsText(data);
    if (data.empty() || data.size() % edid::EdidBlockSize != 0)
        return holds + ", which is not a whole EDID: an EDID is one to four blocks of 128 bytes. Correct the text "
                       "and write again.";
    if (data.size() > LargestEdidAreaBytes) {
        const std::size_t blocks = LargestEdidAreaBytes / edid::EdidBlockSize;
        return holds + ", but the converter takes at most " + std::to_string(LargestEdidAreaBytes) + " (" +
               Counted(blocks, "block") + "). Remove the bytes after the " + OrdinalWord(blocks) +
               " block and write again.";
    }
    return std::nullopt;
}

std::optional<std::string> EdidWriteRefusal(std::span<const std::uint8_t> data, Model model) {
    if (auto refusal = EdidWriteRefusal(data)) return refusal;
    const ModelDescription& described = Describe(model);
    if (data.size() <= described.edidAreaBytes) return std::nullopt;
    const std::size_t blocks = described.edidAreaBytes / edid::EdidBlockSize;
    return EdidHoldsText(data) + ", but a \"" + modelName(model) + "\" keeps " +
           std::to_string(described.edidAreaBytes) + " bytes (" + Counted(blocks, "block") + "). Write an EDID of " +
           "at most " + Counted(blocks, "block") + ", with byte 126 announcing at most " +
           Counted(blocks - 1, "extension") + ".";
}

FirmwareWriteEnd WriteEdidViaFirmware(OperationContext& context, std::span<const std::uint8_t> data) {
    ConverterBus& bus = context.bus;
    Clock& clock = context.bus.clock();
    int errors = 0;

    bus.WriteRegister(Reg::BankSelect, Bank::Main);
    bus.WriteRegister(EdidWindow::Session, 0x00);
    if (context.cells.ConverterConnected.load() == 0) return FirmwareWriteEnd::NothingSent;
    bus.WriteRegister(Reg::BankSelect, Bank::Main);
    if (!WaitForFirmwareReady(context)) return FirmwareWriteEnd::NothingSent;
    bus.WriteRegister(EdidWindow::TransferMode, 0x01);

    const std::size_t pages = std::min(data.size() / EdidPageBytes, MaxEdidPages);
    for (std::size_t i = 0; i < pages; ++i) {
        // Nothing was posted before page 0, so its first status read settles it.
        if (i == 0) {
            ReadByte(bus, EdidWindow::ConverterStatus);
        } else if (!PollStatusForWrite(bus, clock, StatusReady)) {
            ++errors;
        }
        bus.WriteRegister(EdidWindow::HostStatus, StatusAnswered);
        SendEdidCommand(bus, WriteCommand);
        const auto page = data.subspan(i * EdidPageBytes).first<EdidPageBytes>();
        WriteEdidChunk(bus, static_cast<std::uint8_t>(i), page);
        if (!PollStatusForWrite(bus, clock, StatusAnswered)) ++errors;
        // Transfer mode stays on; the reset after "EDID Set" clears it.
        if (errors > ToleratedTimeouts) return FirmwareWriteEnd::BrokenOff;
        clock.sleepMs(PageSettleMs);
        bus.WriteRegister(EdidWindow::HostStatus, StatusReady);
        if (i == 0) clock.sleepMs(FirstPageSettleMs);
        context.progress.ShowProgress(EdidUpdateText, static_cast<std::int32_t>((100 / pages) * (i + 1)));
    }
    clock.sleepMs(LastPageSettleMs);
    bus.WriteRegister(Reg::BankSelect, Bank::Main);
    bus.WriteRegister(EdidWindow::TransferMode, 0x00);
    return FirmwareWriteEnd::Done;
}

void WriteEdidToFlash(OperationContext& context, std::span<const std::uint8_t, SplitEdidBytes> data) {
    FlashController flash(context.bus);
    Clock& clock = context.bus.clock();

    flash.open();
    clock.sleepMs(FlashOpenSettleMs);
    // The erase block that holds the EDID area; the firmware's own erase
    // hands the flash to the host first, this one does not.
    flash.selectMainBank();
    flash.eraseBlockAt(SplitEdidAddress / SplitDescription.eraseBlockBytes * SplitDescription.eraseBlockBytes);
    clock.sleepMs(BlockEraseMs);

    std::uint32_t address = SplitEdidAddress;
    std::size_t written = 0;
    for (std::size_t page = 0; page < SplitEdidBytes / FlashPageBytes; ++page) {
        flash.enableProgramming();
        flash.prepareChunk();
        // One register write per byte, not the data port burst the firmware
        // programming uses.
        for (std::size_t n = 0; n < FlashPageBytes; ++n) {
            flash.writeDataByte(data[page * FlashPageBytes + n]);
            ++written;
            context.progress.ShowProgress(EdidUpdateText, static_cast<std::int32_t>(written * 100 / SplitEdidBytes));
        }
        clock.sleepMs(FlashPageSettleMs);
        flash.commitChunkAt(address);
        clock.sleepMs(FlashPageSettleMs);
        address += FlashPageBytes;
    }
    clock.sleepMs(FlashPageSettleMs);
    flash.close();
}

AreaRead ReadEdidArea(ConverterBus& bus, StateCells& cells, std::uint32_t address, std::size_t count) {
    if (!bus.bridgePresent()) return std::nullopt;
    const std::uint64_t unansweredBefore = bus.unansweredTransfers();
    std::vector<std::uint8_t> area(count);
    ProgressCellSink progress(cells.ProgressValue);
    FlashController(bus).readBlock(address, area, progress);
    if (!bus.answeredSince(unansweredBefore)) return std::nullopt;
    return area;
}

DeviceResult TransferEdid(OperationContext& context, std::span<const std::uint8_t> data) {
    const Model chosen = context.cells.ModelFlag.load();
    if (const auto refusal = EdidWriteRefusal(data, chosen)) {
        context.op.showMessage(Message{*refusal, {}, MessageButtons::Ok, MessageIcon::Error});
        return DeviceResult::failureTold(NotWrittenText);
    }
    auto lock = context.bus.exclusive();
    ProgressHider hideAtEnd(context.progress, EdidUpdateText, ProgressMark::Hide);
    // Sent by the chosen model's protocol; proven where the converter's own
    // model keeps the EDID it presents.
    const bool intoFlashArea = Describe(chosen).edidProtocol == EdidProtocol::FlashArea;
    const std::uint32_t address = Describe(ReadBackModel(context.cells)).edidAddress;
    // With no bridge every access is skipped, so nothing goes out at all, and
    // a write through a firmware not seen connected is given up at once.
    // Otherwise what the area holds is read first: a converter that does not
    // answer that gets nothing written, and once pages went out, a failure
    // can tell whether the converter still holds its old EDID.
    const bool bridgeThere = context.bus.bridgePresent();
    std::vector<std::uint8_t> before;
    if (bridgeThere && (intoFlashArea || context.cells.ConverterConnected.load() != 0)) {
        AreaRead held = ReadEdidArea(context.bus, context.cells, address, data.size());
        if (!held) {
            context.op.tell(EdidErrText);
            return DeviceResult::failure(WriteNotBegunText);
        }
        before = std::move(*held);
    }
    const std::uint64_t unansweredBefore = context.bus.unansweredTransfers();

    // Neither the flash controller nor the firmware reports a page it failed
    // to store (the firmware's status polls may even time out twice), so the
    // only proof of the write is reading back what the operator gave.
    bool stored = false;
    if (intoFlashArea) {
        WriteEdidToFlash(context, FlashAreaImage(data));
        if (!bridgeThere) return NothingSentFailure(context);
        stored = AreaHolds(ReadEdidArea(context.bus, context.cells, address, data.size()), data);
    } else {
        const FirmwareWriteEnd end = WriteEdidViaFirmware(context, data);
        if (end == FirmwareWriteEnd::NothingSent) return NothingSentFailure(context);
        if (end == FirmwareWriteEnd::BrokenOff) return FailedAfterSending(context, address, before, data);
        RunClosingSequence(context);
        stored = FirmwareStored(context, address, data, unansweredBefore);
    }
    if (stored && context.bus.answeredSince(unansweredBefore)) return DeviceResult::success();
    return FailedAfterSending(context, address, before, data);
}

}  // namespace cv1::transfer
