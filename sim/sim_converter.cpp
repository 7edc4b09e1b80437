#include "sim_converter.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "boot_loader.h"
#include "platform/utf8_path.h"
#include "state_stream.h"

namespace cv1::sim {

namespace {

constexpr std::uint8_t MainBank = 0xE0;
constexpr std::uint8_t BankSelect = 0xFF;

constexpr std::uint8_t AuxBank = 0xE1;
constexpr std::uint8_t AuxFlashMode = 0x03;
constexpr std::uint8_t FlashLength = 0x55;
constexpr std::uint8_t FlashOpcode = 0x56;
constexpr std::uint8_t FlashPortSelect = 0x58;
constexpr std::uint8_t FlashDataPort = 0x59;
constexpr std::uint8_t FlashCommand = 0x5A;
constexpr std::uint8_t FlashAddressHigh = 0x5B;
constexpr std::uint8_t FlashOperation = 0x5E;
constexpr std::uint8_t FlashReadPort = 0x5F;
constexpr std::uint8_t HostAccess = 0xEE;

constexpr std::uint8_t PortsOnFlash = 0x21;
constexpr std::uint8_t PageLengthForProgram = 0x80;
constexpr std::uint8_t StatusLength = 0x01;
constexpr std::uint8_t ReadStatusOpcode = 0x05;

constexpr std::uint8_t OperationRead = 0x5F;
constexpr std::uint8_t OperationProgram = 0xDF;
constexpr std::uint8_t OperationOpen = 0xC1;
constexpr std::uint8_t OperationPageProgram = 0xC0;
constexpr std::uint8_t OperationStatus = 0x40;

constexpr std::uint8_t CommandErase = 0x01;
constexpr std::uint8_t CommandWriteEnable = 0x04;
constexpr std::uint8_t CommandExecute = 0x10;
constexpr std::uint8_t CommandClearBuffer = 0x20;
constexpr std::uint8_t CommandPageProgram = 0x30;
constexpr std::uint8_t CommandClose = 0x08;

constexpr std::size_t DataBufferSize = 256;

// A flash made here (in memory, or a file that did not exist) holds the
// stand-in firmware, so a simulated converter runs firmware unless told to
// start blank; a file that exists keeps what an earlier run left in it.
FlashMemory makeFlash(const SimOptions& options) {
    std::error_code error;
    const bool created = !options.flashFile || !std::filesystem::exists(platform::pathFromUtf8(*options.flashFile), error);
    FlashMemory flash = options.flashFile ? FlashMemory(*options.flashFile) : FlashMemory();
    if (created && !options.blankFlash) flash.program(0, StandInFirmware());
    return flash;
}

}  // namespace

SimConverter::SimConverter(const SimOptions& options)
    : options_(options),
      flash_(makeFlash(options)),
      sinks_(LoadSinkMonitors(options.edid)),
      edidWindow_(options.edid, sinks_[0]),
      sinkWindow_(sinks_),
      banks_(256) {
    firmwareRuns_ = FirmwareImageComplete(flash_);
    powerOnRegisters();
}

void SimConverter::powerOnRegisters() {
    for (Bank& bank : banks_) bank.fill(0);
    bank_ = MainBank;
    // The boot loader fills no version register.
    if (firmwareRuns_) fillVersionRegisters();
}

void SimConverter::fillVersionRegisters() {
    Bank& main = banks_[MainBank];
    if (options_.model == Model::Emulator) {
        // Firmware version 01.02.0A.00.00 in registers 0x89..0x8D.
        const std::uint8_t version[] = {0x01, 0x02, 0x0A, 0x00, 0x00};
        std::copy(std::begin(version), std::end(version), main.begin() + 0x89);
    } else {
        // The splitter's firmware reports 1.0.5 in 0x81..0x83 and nothing at 0x89.
        main[0x81] = 1;
        main[0x82] = 0;
        main[0x83] = 5;
        // Bit 0 of the last version register: this firmware wants the EDID
        // study preparation.
        main[0x8D] = 0x01;
    }
    if (options_.edid.version)
        std::copy(options_.edid.version->begin(), options_.edid.version->end(), main.begin() + 0x89);
}

void SimConverter::restart(std::uint64_t nowUs) {
    ++restarts_;
    imageComplete_ = FirmwareImageComplete(flash_);
    bootPending_ = options_.bootMs != 0;
    bootEndsUs_ = nowUs + std::uint64_t{options_.bootMs} * 1000;
    firmwareRuns_ = imageComplete_ && !bootPending_;
    powerOnRegisters();
    dataBuffer_.clear();
    writeEnabled_ = false;
    pendingCommand_ = 0;
    flashOpen_ = false;
    programModeSet_ = false;
    edidWindow_.restart();
    sinkWindow_.restart();
}

bool SimConverter::isPort(std::uint8_t reg) const {
    return bank_ == MainBank && (reg == FlashDataPort || reg == FlashReadPort);
}

void SimConverter::transact(std::span<const std::uint8_t> payload, std::span<std::uint8_t> read,
                            std::uint64_t nowUs) {
    if (bootPending_ && nowUs >= bootEndsUs_) {
        // The boot loader is done: the firmware fills its registers as it starts.
        bootPending_ = false;
        firmwareRuns_ = imageComplete_;
        if (firmwareRuns_) fillVersionRegisters();
    }
    if (firmwareRuns_ && options_.model == Model::Emulator) edidWindow_.catchUp(nowUs, banks_[MainBank], flash_);
    if (firmwareRuns_ && options_.model == Model::Split) sinkWindow_.catchUp(nowUs, banks_[MainBank]);
    if (payload.empty()) return;
    std::uint8_t reg = payload[0];
    for (std::uint8_t value : payload.subspan(1)) {
        writeRegister(reg, value, nowUs);
        if (!isPort(reg)) ++reg;
    }
    for (std::uint8_t& byte : read) {
        byte = readRegister(reg, nowUs);
        if (!isPort(reg)) ++reg;
    }
}

void SimConverter::writeRegister(std::uint8_t reg, std::uint8_t value, std::uint64_t nowUs) {
    if (reg == BankSelect) {
        bank_ = value;
        return;
    }
    if (bank_ == AuxBank && reg == AuxFlashMode) {
        const std::uint8_t before = banks_[bank_][reg];
        programModeSet_ = (before == 0x3F && value == 0xFF) || (before == 0x2E && value == 0xEE);
    }
    banks_[bank_][reg] = value;
    if (bank_ != MainBank) return;
    if (firmwareRuns_ && options_.model == Model::Emulator)
        edidWindow_.afterWrite(reg, value, banks_[MainBank], flash_, nowUs);
    if (firmwareRuns_ && options_.model == Model::Split) sinkWindow_.afterWrite(reg, value, banks_[MainBank], nowUs);
    const bool portsOnFlash = banks_[MainBank][FlashPortSelect] == PortsOnFlash;
    if (reg == FlashDataPort && portsOnFlash && dataBuffer_.size() < DataBufferSize) dataBuffer_.push_back(value);
    if (reg == FlashCommand) {
        if (value != 0) {
            pendingCommand_ = value;
        } else if (pendingCommand_ != 0) {
            flashCommand(std::exchange(pendingCommand_, std::uint8_t{0}), nowUs);
        }
    }
}

bool SimConverter::hostOwnsFlash() const { return flashOpen_ && banks_[MainBank][HostAccess] == 0x01; }

bool SimConverter::programsAllowed() const { return hostOwnsFlash() && programModeSet_; }

std::uint8_t SimConverter::readRegister(std::uint8_t reg, std::uint64_t nowUs) {
    if (reg == BankSelect) return bank_;
    if (bank_ == MainBank && reg == FlashReadPort) return readFlashPort(nowUs);
    if (firmwareRuns_ && bank_ == MainBank && options_.model == Model::Emulator)
        edidWindow_.beforeRead(reg, banks_[MainBank], nowUs);
    return banks_[bank_][reg];
}

std::uint32_t SimConverter::flashAddress() const {
    const Bank& main = banks_[MainBank];
    return (static_cast<std::uint32_t>(main[FlashAddressHigh]) << 16) |
           (static_cast<std::uint32_t>(main[FlashAddressHigh + 1]) << 8) | main[FlashAddressHigh + 2];
}

bool SimConverter::takeWriteEnable() {
    const bool enabled = writeEnabled_;
    writeEnabled_ = false;
    if (!enabled) ++refusedFlashCommands_;
    return enabled;
}

void SimConverter::programData(std::uint32_t address, std::uint64_t nowUs) {
    flash_.program(address, dataBuffer_);
    busyUntilUs_ = nowUs + FlashMemory::PageProgramUs;
}

void SimConverter::flashCommand(std::uint8_t command, std::uint64_t nowUs) {
    if (nowUs < busyUntilUs_) {
        ++ignoredWhileBusy_;
        return;
    }
    const std::uint8_t operation = banks_[MainBank][FlashOperation];
    switch (command) {
        case CommandWriteEnable:
            writeEnabled_ = true;
            break;
        case CommandClearBuffer:
            dataBuffer_.clear();
            break;
        case CommandClose:
            flashOpen_ = false;
            break;
        case CommandErase:
            if (hostOwnsFlash() && takeWriteEnable()) {
                flash_.eraseBlock(flashAddress());
                busyUntilUs_ = nowUs + std::uint64_t{options_.eraseBusyMs} * 1000;
            }
            break;
        case CommandExecute:
            if (operation == OperationRead) {
                if (hostOwnsFlash()) readPointer_ = flashAddress();
            } else if (operation == OperationProgram) {
                if (programsAllowed() && takeWriteEnable()) programData(flashAddress(), nowUs);
                dataBuffer_.clear();
            } else if (operation == OperationOpen) {
                flashOpen_ = banks_[MainBank][HostAccess] == 0x01;
                sequentialPointer_ = 0;
                dataBuffer_.clear();
            }
            break;
        case CommandPageProgram:
            if (operation == OperationPageProgram && programsAllowed() &&
                banks_[MainBank][FlashLength] == PageLengthForProgram && takeWriteEnable()) {
                programData(sequentialPointer_, nowUs);
                sequentialPointer_ =
                    (sequentialPointer_ + static_cast<std::uint32_t>(dataBuffer_.size())) % FlashMemory::Size;
            }
            dataBuffer_.clear();
            break;
        default:
            break;
    }
}

std::uint8_t SimConverter::readFlashPort(std::uint64_t nowUs) {
    const Bank& main = banks_[MainBank];
    if (main[FlashPortSelect] != PortsOnFlash) return 0x00;
    if (main[FlashOperation] == OperationStatus) {
        const bool statusSelected = main[FlashOpcode] == ReadStatusOpcode && main[FlashLength] == StatusLength;
        return statusSelected && nowUs < busyUntilUs_ ? 0x01 : 0x00;
    }
    const std::uint32_t address = readPointer_ % FlashMemory::Size;
    readPointer_ = address + 1;
    std::uint8_t value = flash_.read(address);
    for (const FlippedBit& flipped : options_.flippedBits)
        if (flipped.address == address) value ^= static_cast<std::uint8_t>(1u << flipped.bit);
    return value;
}

void SimConverter::save(std::ostream& out, std::uint64_t nowUs) const {
    for (const Bank& bank : banks_) putField(out, bank);
    putField(out, bank_);
    putField(out, firmwareRuns_);
    putBytes(out, dataBuffer_);
    putField(out, writeEnabled_);
    putField(out, pendingCommand_);
    putField(out, flashOpen_);
    putField(out, programModeSet_);
    putField(out, readPointer_);
    putField(out, sequentialPointer_);
    putField(out, busyUntilUs_ > nowUs ? busyUntilUs_ - nowUs : std::uint64_t{0});
    putField(out, restarts_);
    putField(out, refusedFlashCommands_);
    putField(out, ignoredWhileBusy_);
    putField(out, bootPending_);
    putField(out, imageComplete_);
    putField(out, bootEndsUs_ > nowUs ? bootEndsUs_ - nowUs : std::uint64_t{0});
    if (!options_.flashFile) flash_.save(out);
}

void SimConverter::load(std::istream& in, std::uint64_t nowUs) {
    for (Bank& bank : banks_) getField(in, bank);
    getField(in, bank_);
    getField(in, firmwareRuns_);
    getBytes(in, dataBuffer_, DataBufferSize);
    getField(in, writeEnabled_);
    getField(in, pendingCommand_);
    getField(in, flashOpen_);
    getField(in, programModeSet_);
    getField(in, readPointer_);
    getField(in, sequentialPointer_);
    std::uint64_t busyLeftUs = 0;
    getField(in, busyLeftUs);
    busyUntilUs_ = nowUs + busyLeftUs;
    getField(in, restarts_);
    getField(in, refusedFlashCommands_);
    getField(in, ignoredWhileBusy_);
    getField(in, bootPending_);
    getField(in, imageComplete_);
    std::uint64_t bootLeftUs = 0;
    getField(in, bootLeftUs);
    bootEndsUs_ = nowUs + bootLeftUs;
    if (!options_.flashFile) flash_.load(in);
}

}  // namespace cv1::sim
