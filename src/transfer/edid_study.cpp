#include "transfer/edid_study.h"

#include <stdexcept>

#include "converter/model_description.h"
#include "converter/register_map.h"
#include "edid/edid_checksums.h"
#include "edid/edid_image.h"
#include "transfer/edid_command_window.h"
#include "transfer/progress_hider.h"
#include "transfer/firmware_gate.h"
#include "transfer/transfer_texts.h"

namespace cv1::transfer {

namespace {

namespace SinkWindow {
constexpr std::uint8_t LastVersion = 0x8D;  // bit 0: the converter wants its preparation sequence
constexpr std::uint8_t Preparation = 0xB3;
constexpr std::uint8_t OutputSelect = 0xB1;
constexpr std::uint8_t BlockIndex = 0xB2;
constexpr std::uint8_t Data = 0x90;  // 32 bytes, read in one transfer
}  // namespace SinkWindow

constexpr std::size_t SinkBlockBytes = 32;
constexpr std::uint32_t SinkBlockSettleMs = 20;

struct PreparationStep {
    std::uint8_t value;
    std::uint32_t waitAfterMs;
};
constexpr PreparationStep PreparationSteps[] = {{0xAA, 100}, {0x0A, 200}, {0xBB, 100}, {0x0B, 0}};
constexpr std::uint32_t PreparationSettleMs = 400;

constexpr std::size_t FirmwarePasses = 33;
constexpr std::uint32_t PassSettleMs = 10;
constexpr std::uint32_t FirstPassSettleMs = 200;
constexpr int ReadyReads = 20;

}  // namespace

void PrepareStudy(ConverterBus& bus) {
    Clock& clock = bus.clock();
    bus.WriteRegister(Reg::BankSelect, Bank::Main);
    const std::uint8_t version = ReadByte(bus, SinkWindow::LastVersion);
    ReadByte(bus, SinkWindow::Preparation);
    if (version & 0x01) {
        for (const PreparationStep& step : PreparationSteps) {
            bus.WriteRegister(SinkWindow::Preparation, step.value);
            if (step.waitAfterMs) clock.sleepMs(step.waitAfterMs);
        }
    }
    clock.sleepMs(PreparationSettleMs);
}

void ReadSinkEdid(OperationContext& context, std::uint8_t output, std::span<std::uint8_t, SinkEdidBytes> destination) {
    ConverterBus& bus = context.bus;
    // The converter forgets its preparation at every reset and connection.
    if (context.cells.StudyPrepPending.load() != 0) {
        PrepareStudy(bus);
        context.cells.StudyPrepPending.store(0);
    }
    bus.WriteRegister(Reg::BankSelect, Bank::Main);
    ReadByte(bus, SinkWindow::LastVersion);
    for (std::size_t block = 0; block < SinkEdidBytes / SinkBlockBytes; ++block) {
        ReadByte(bus, SinkWindow::OutputSelect);
        bus.WriteRegister(SinkWindow::OutputSelect, output & 0x01);
        bus.WriteRegister(SinkWindow::BlockIndex, static_cast<std::uint8_t>(block));
        context.bus.clock().sleepMs(SinkBlockSettleMs);
        bus.ReadRegisters(SinkWindow::Data, destination.subspan(block * SinkBlockBytes, SinkBlockBytes));
        context.progress.ShowProgress(ReadProgressText, static_cast<std::int32_t>((block + 1) * 125 / 10));
    }
    context.progress.ShowProgress(ReadProgressText, ProgressMark::Done);
}

bool ReadEdidViaFirmware(OperationContext& context, std::span<std::uint8_t, StudyBufferBytes> destination) {
    ConverterBus& bus = context.bus;
    Clock& clock = context.bus.clock();

    bus.WriteRegister(Reg::BankSelect, Bank::Main);
    bus.WriteRegister(EdidWindow::Session, 0x01);
    bus.WriteRegister(Reg::BankSelect, Bank::Aux);
    bus.WriteRegister(Reg::BankSelect, Bank::Main);
    bus.WriteRegister(EdidWindow::Session, 0x00);
    bus.WriteRegister(Reg::BankSelect, Bank::Main);
    // The study goes on whether or not the firmware said it was ready; what
    // it reads is checked afterwards.
    for (int read = 0; read < ReadyReads; ++read)
        if (ReadByte(bus, EdidWindow::FirmwareReady) == StatusAnswered) break;

    bus.WriteRegister(EdidWindow::TransferMode, 0x01);
    bus.WriteRegister(EdidWindow::HostStatus, StatusAnswered);
    SendEdidCommand(bus, ReadCommand);

    // Pass k reads the answer to pass k - 1's request, so the EDID lands 16
    // bytes into the destination and the last request's answer is never read.
    bool answeredAny = false;
    for (std::size_t k = 0; k < FirmwarePasses; ++k) {
        if (k == 0) {
            ReadByte(bus, EdidWindow::ConverterStatus);
        } else {
            PollStatusForStudy(bus, clock, StatusReady);
        }
        bus.WriteRegister(EdidWindow::HostStatus, StatusAnswered);
        SendEdidCommand(bus, ReadCommand);
        ReadEdidChunk(bus, destination.subspan(k * EdidPageBytes).first<EdidPageBytes>(), static_cast<std::uint8_t>(k));
        answeredAny = PollStatusForStudy(bus, clock, StatusAnswered) || answeredAny;
        clock.sleepMs(PassSettleMs);
        bus.WriteRegister(EdidWindow::HostStatus, StatusReady);
        if (k == 0) clock.sleepMs(FirstPassSettleMs);
        context.progress.ShowProgress(ReadProgressText, static_cast<std::int32_t>(3 * k));
    }
    // Transfer mode is left on, as the converter has always been left after
    // a study.
    return answeredAny;
}

DeviceResult StudyEdid(OperationContext& context, std::uint8_t output) {
    if (auto refusal = NoFirmwareRefusal(context.cells)) return *refusal;
    auto lock = context.bus.exclusive();
    const std::uint64_t unansweredBefore = context.bus.unansweredTransfers();
    std::array<std::uint8_t, StudyBufferBytes> buffer{};
    std::span<const std::uint8_t, edid::EdidImageSize> edidBytes(buffer.data(), edid::EdidImageSize);
    bool valid = true;
    {
        ProgressHider hideAtEnd(context.progress, ReadDoneText, ProgressMark::Done);
        bool firmwareAnswered = true;
        if (Describe(context.cells.ModelFlag.load()).edidProtocol == EdidProtocol::FlashArea) {
            context.progress.ShowProgress(ReadStartText, 1);
            ReadSinkEdid(context, output, std::span(buffer).first<SinkEdidBytes>());
        } else {
            firmwareAnswered = ReadEdidViaFirmware(context, buffer);
            edidBytes = std::span<const std::uint8_t, edid::EdidImageSize>(buffer.data() + FirmwareEdidOffset,
                                                                           edid::EdidImageSize);
        }
        // Bytes that were never read, or never sent, are no monitor's EDID;
        // loading them would replace the operator's EDID with made-up content.
        if (!context.bus.answeredSince(unansweredBefore)) return DeviceResult::failure(StudyUnansweredText);
        if (!firmwareAnswered)
            return DeviceResult::failure(StudyFirmwareSilentText, NextStep::ResetUntilFirmwareShows);
        valid = edid::ValidateEdid(edidBytes) == edid::EdidValidity::Good;
        if (!valid) {
            context.op.tell(ReadErrorText);
            context.progress.ShowProgress(ReadDoneText, ProgressMark::Hide);
        }
    }
    const std::size_t length = (edidBytes[edid::EdidByte::ExtensionCount] + 1u) * edid::EdidBlockSize;
    std::vector<std::uint8_t> bytes;
    if (length <= edid::EdidImageSize) bytes.assign(edidBytes.begin(), edidBytes.begin() + static_cast<std::ptrdiff_t>(length));
    if (!valid) return DeviceResult::failureTold(StudyCheckFailedText, std::move(bytes));
    // Nothing to load; the window has always stayed silent about it.
    if (bytes.empty()) return DeviceResult::failureTold(StudyTooLongText);
    return DeviceResult::success(std::move(bytes));
}

}  // namespace cv1::transfer
