#include "sim_converter.h"

#include <algorithm>

namespace cv1::sim {

namespace {

constexpr std::uint8_t MainBank = 0xE0;
constexpr std::uint8_t AuxBank = 0xE1;
constexpr std::uint8_t BankSelect = 0xFF;

constexpr std::uint8_t FlashDataPort = 0x59;
constexpr std::uint8_t FlashCommand = 0x5A;
constexpr std::uint8_t FlashAddressHigh = 0x5B;
constexpr std::uint8_t FlashOperation = 0x5E;
constexpr std::uint8_t FlashReadPort = 0x5F;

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

constexpr std::size_t DataBufferSize = 256;

FlashMemory makeFlash(const SimOptions& options) {
    return options.flashFile ? FlashMemory(*options.flashFile) : FlashMemory();
}

}  // namespace

SimConverter::SimConverter(const SimOptions& options)
    : options_(options),
      flash_(makeFlash(options)),
      sinks_(LoadSinkMonitors(options.edid)),
      edidWindow_(options.edid, sinks_[0]),
      sinkWindow_(sinks_) {
    powerOnRegisters();
}

void SimConverter::powerOnRegisters() {
    mainBank_.fill(0);
    auxBank_.fill(0);
    bank_ = MainBank;
    if (options_.model == Model::Emulator) {
        // Firmware version 01.02.0A.00.00 in registers 0x89..0x8D.
        const std::uint8_t version[] = {0x01, 0x02, 0x0A, 0x00, 0x00};
        for (std::size_t i = 0; i < sizeof version; ++i) mainBank_[0x89 + i] = version[i];
    } else {
        // The splitter's firmware reports 1.0.5 in 0x81..0x83 and nothing at 0x89.
        mainBank_[0x81] = 1;
        mainBank_[0x82] = 0;
        mainBank_[0x83] = 5;
        // Bit 0 of the last version register: this firmware wants the EDID
        // study preparation.
        mainBank_[0x8D] = 0x01;
    }
    if (options_.edid.version)
        std::copy(options_.edid.version->begin(), options_.edid.version->end(), mainBank_.begin() + 0x89);
}

void SimConverter::restart() {
    ++restarts_;
    powerOnRegisters();
    dataBuffer_.clear();
    writeEnabled_ = false;
    edidWindow_.restart();
    sinkWindow_.restart();
}

SimConverter::Bank& SimConverter::registers(std::uint8_t bank) { return bank == AuxBank ? auxBank_ : mainBank_; }

const SimConverter::Bank& SimConverter::registers(std::uint8_t bank) const {
    return bank == AuxBank ? auxBank_ : mainBank_;
}

std::uint8_t SimConverter::registerValue(std::uint8_t bank, std::uint8_t reg) const { return registers(bank)[reg]; }

void SimConverter::setRegister(std::uint8_t bank, std::uint8_t reg, std::uint8_t value) {
    registers(bank)[reg] = value;
}

bool SimConverter::isPort(std::uint8_t reg) { return reg == FlashDataPort || reg == FlashReadPort; }

void SimConverter::transact(std::span<const std::uint8_t> payload, std::span<std::uint8_t> read) {
    if (payload.empty()) return;
    std::uint8_t reg = payload[0];
    for (std::uint8_t value : payload.subspan(1)) {
        writeRegister(reg, value);
        if (!isPort(reg)) ++reg;
    }
    for (std::uint8_t& byte : read) {
        byte = readRegister(reg);
        if (!isPort(reg)) ++reg;
    }
}

void SimConverter::writeRegister(std::uint8_t reg, std::uint8_t value) {
    if (reg == BankSelect) {
        bank_ = value;
        return;
    }
    registers(bank_)[reg] = value;
    if (bank_ != MainBank) return;
    if (options_.model == Model::Emulator) edidWindow_.afterWrite(reg, value, mainBank_, flash_);
    if (options_.model == Model::Split) sinkWindow_.afterWrite(reg, value, mainBank_);
    if (reg == FlashDataPort && dataBuffer_.size() < DataBufferSize) dataBuffer_.push_back(value);
    if (reg == FlashCommand && value != 0) flashCommand(value);
}

std::uint8_t SimConverter::readRegister(std::uint8_t reg) {
    if (reg == BankSelect) return bank_;
    if (bank_ == MainBank && reg == FlashReadPort) return readFlashPort();
    if (bank_ == MainBank && options_.model == Model::Emulator) edidWindow_.beforeRead(reg, mainBank_);
    return registers(bank_)[reg];
}

std::uint32_t SimConverter::flashAddress() const {
    return (static_cast<std::uint32_t>(mainBank_[FlashAddressHigh]) << 16) |
           (static_cast<std::uint32_t>(mainBank_[FlashAddressHigh + 1]) << 8) | mainBank_[FlashAddressHigh + 2];
}

bool SimConverter::takeWriteEnable() {
    const bool enabled = writeEnabled_;
    writeEnabled_ = false;
    if (!enabled) ++refusedFlashCommands_;
    return enabled;
}

void SimConverter::flashCommand(std::uint8_t command) {
    const std::uint8_t operation = mainBank_[FlashOperation];
    switch (command) {
        case CommandWriteEnable:
            writeEnabled_ = true;
            break;
        case CommandClearBuffer:
            dataBuffer_.clear();
            break;
        case CommandErase:
            if (takeWriteEnable()) {
                flash_.eraseBlock(flashAddress());
                busyPollsLeft_ = options_.busyPolls;
            }
            break;
        case CommandExecute:
            if (operation == OperationRead) {
                readPointer_ = flashAddress();
            } else if (operation == OperationProgram) {
                if (takeWriteEnable()) flash_.program(flashAddress(), dataBuffer_);
                dataBuffer_.clear();
            } else if (operation == OperationOpen) {
                sequentialPointer_ = 0;
                dataBuffer_.clear();
            }
            break;
        case CommandPageProgram:
            if (operation == OperationPageProgram && takeWriteEnable()) {
                flash_.program(sequentialPointer_, dataBuffer_);
                sequentialPointer_ = (sequentialPointer_ + static_cast<std::uint32_t>(dataBuffer_.size())) % FlashMemory::Size;
            }
            dataBuffer_.clear();
            break;
        default:
            break;
    }
}

std::uint8_t SimConverter::readFlashPort() {
    if (mainBank_[FlashOperation] == OperationStatus) {
        const bool busy = busyPollsLeft_ > 0;
        if (busy) --busyPollsLeft_;
        return busy ? 0x01 : 0x00;
    }
    const std::uint32_t address = readPointer_ % FlashMemory::Size;
    readPointer_ = address + 1;
    std::uint8_t value = flash_.read(address);
    for (const FlippedBit& flipped : options_.flippedBits)
        if (flipped.address == address) value ^= static_cast<std::uint8_t>(1u << flipped.bit);
    return value;
}

}  // namespace cv1::sim
