#include "edid_command_window.h"

#include <algorithm>

namespace cv1::sim {

namespace {
constexpr std::uint8_t FirmwareReady = 0x80;
constexpr std::uint8_t TransferMode = 0xB0;
constexpr std::uint8_t Command = 0xC4;
constexpr std::uint8_t PageIndex = 0xC8;
constexpr std::uint8_t PageLength = 0xC9;
constexpr std::uint8_t WriteData = 0xCA;
constexpr std::uint8_t ReadData = 0x9E;
constexpr std::uint8_t ConverterStatus = 0xAE;
constexpr std::uint8_t HostStatus = 0xDE;

constexpr std::uint8_t Answered = 0x01;
constexpr std::uint8_t Ready = 0x02;
constexpr std::uint8_t Working = 0x00;
constexpr std::size_t PageBytes = 16;
// One timed-out poll of the host reads the status 21 times.
constexpr std::uint32_t LateStatusReads = 21;
}  // namespace

EdidCommandWindow::EdidCommandWindow(const EdidSimOptions& options, std::optional<std::vector<std::uint8_t>> out1Edid)
    : options_(options), out1Edid_(std::move(out1Edid)) {}

void EdidCommandWindow::restart() {
    transferMode_ = false;
    exchangeOpen_ = false;
    posted_ = false;
    lateReadsLeft_ = 0;
    latePagesDone_.clear();
    collectedAny_ = false;
    storeDueUs_.reset();
}

void EdidCommandWindow::catchUp(std::uint64_t nowUs, FlashMemory& flash) {
    if (!storeDueUs_ || nowUs < *storeDueUs_) return;
    storeDueUs_.reset();
    flash.eraseBlock(StoredEdidAddress);
    flash.program(StoredEdidAddress, {collected_.begin(), collected_.end()});
}

void EdidCommandWindow::afterWrite(std::uint8_t reg, std::uint8_t value, Registers& registers, FlashMemory& flash,
                                   std::uint64_t nowUs) {
    switch (reg) {
        case TransferMode:
            if (value == 0x01 && !transferMode_) {
                transferMode_ = true;
                collected_.fill(0xFF);
                collectedAny_ = false;
                latePagesDone_.clear();
            } else if (value == 0x00 && transferMode_) {
                transferMode_ = false;
                posted_ = false;
                if (collectedAny_) {
                    storeDueUs_ = nowUs + std::uint64_t{options_.storeDelayMs} * 1000;
                    catchUp(nowUs, flash);
                }
            }
            break;
        case HostStatus:
            if (value == Answered) {
                exchangeOpen_ = true;
                registers[ConverterStatus] = Working;
            } else if (value == Ready) {
                // A late page is answered now, after the host gave up waiting.
                if (posted_) answer(registers);
                exchangeOpen_ = false;
                registers[ConverterStatus] = Ready;
            }
            break;
        case PageLength:
            if (value != 0x20 || !exchangeOpen_) break;
            if (options_.neverReady || options_.lostPages.contains(registers[PageIndex])) break;
            posted_ = true;
            lateReadsLeft_ = 0;
            if (const std::uint8_t page = registers[PageIndex];
                options_.latePages.contains(page) &&
                std::find(latePagesDone_.begin(), latePagesDone_.end(), page) == latePagesDone_.end()) {
                latePagesDone_.push_back(page);
                lateReadsLeft_ = LateStatusReads;
            }
            break;
        default:
            break;
    }
}

void EdidCommandWindow::beforeRead(std::uint8_t reg, Registers& registers) {
    if (reg == FirmwareReady) registers[FirmwareReady] = options_.neverReady ? 0x00 : 0x01;
    if (reg != ConverterStatus || !posted_) return;
    if (lateReadsLeft_ > 0) {
        --lateReadsLeft_;
        return;
    }
    answer(registers);
}

void EdidCommandWindow::answer(Registers& registers) {
    posted_ = false;
    const bool write = registers[Command] == 'W';
    const bool read = registers[Command] == 'R';
    const bool tail = registers[Command + 1] == 'V' && registers[Command + 2] == '4' && registers[Command + 3] == ':';
    if (!transferMode_ || !tail || !(write || read)) return;

    const std::size_t offset = registers[PageIndex] * PageBytes;
    if (write && offset < collected_.size()) {
        std::copy_n(registers.begin() + WriteData, PageBytes, collected_.begin() + static_cast<std::ptrdiff_t>(offset));
        collectedAny_ = true;
    }
    if (read) {
        for (std::size_t n = 0; n < PageBytes; ++n) {
            const std::size_t at = offset + n;
            registers[ReadData + n] = out1Edid_ && at < out1Edid_->size() ? (*out1Edid_)[at] : 0x00;
        }
    }
    registers[ConverterStatus] = Answered;
}

}  // namespace cv1::sim
