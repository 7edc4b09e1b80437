#include "edid_command_window.h"

#include <algorithm>

namespace cv1::sim {

namespace {
constexpr std::uint8_t Session = 0xEE;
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
constexpr std::uint8_t AllCommandBytes = 0x0F;
constexpr std::uint16_t AllDataBytes = 0xFFFF;

bool isCommandTail(const EdidCommandWindow::Registers& registers) {
    return registers[Command + 1] == 'V' && registers[Command + 2] == '4' && registers[Command + 3] == ':';
}
}  // namespace

EdidCommandWindow::EdidCommandWindow(const EdidSimOptions& options, std::optional<std::vector<std::uint8_t>> out1Edid)
    : options_(options), out1Edid_(std::move(out1Edid)) {}

void EdidCommandWindow::restart() {
    handlerRunning_ = false;
    transferMode_ = false;
    exchangeOpen_ = false;
    nextRequestAtUs_.reset();
    posted_ = false;
    latePagesDone_.clear();
    collectedAny_ = false;
    storeDueUs_.reset();
}

bool EdidCommandWindow::firmwareReady(std::uint64_t nowUs) const {
    return !options_.neverReady && handlerRunning_ && nowUs >= readyAtUs_;
}

void EdidCommandWindow::catchUp(std::uint64_t nowUs, Registers& registers, FlashMemory& flash) {
    if (posted_ && answerDueUs_ && nowUs >= *answerDueUs_) answer(registers);
    if (nextRequestAtUs_ && nowUs >= *nextRequestAtUs_) {
        nextRequestAtUs_.reset();
        registers[ConverterStatus] = Ready;
    }
    storeIfDue(nowUs, flash);
}

void EdidCommandWindow::storeIfDue(std::uint64_t nowUs, FlashMemory& flash) {
    if (!storeDueUs_ || nowUs < *storeDueUs_) return;
    storeDueUs_.reset();
    flash.eraseBlock(StoredEdidAddress);
    flash.program(StoredEdidAddress, {collected_.begin(), collected_.end()});
}

void EdidCommandWindow::endTransferMode() {
    transferMode_ = false;
    exchangeOpen_ = false;
    nextRequestAtUs_.reset();
    posted_ = false;
}

void EdidCommandWindow::afterWrite(std::uint8_t reg, std::uint8_t value, Registers& registers, FlashMemory& flash,
                                   std::uint64_t nowUs) {
    if (reg >= Command && reg < Command + 4) {
        commandWritten_ |= static_cast<std::uint8_t>(1u << (reg - Command));
        dataWritten_ = 0;
    } else if (reg >= WriteData && reg < WriteData + PageBytes) {
        dataWritten_ |= static_cast<std::uint16_t>(1u << (reg - WriteData));
    }
    switch (reg) {
        case Session:
            if (value == 0x01) {
                handlerRunning_ = false;
                endTransferMode();
            } else if (value == 0x00 && !handlerRunning_) {
                handlerRunning_ = true;
                readyAtUs_ = nowUs + ReadyAfterStartUs;
            }
            break;
        case TransferMode:
            // The firmware acts on entering transfer mode: a second 0x01 finds
            // it still in the exchange it was left in.
            if (value == 0x01 && firmwareReady(nowUs) && !transferMode_) {
                endTransferMode();
                transferMode_ = true;
                collected_.fill(0xFF);
                collectedAny_ = false;
                latePagesDone_.clear();
            } else if (value == 0x00 && transferMode_) {
                endTransferMode();
                if (collectedAny_) {
                    storeDueUs_ = nowUs + std::uint64_t{options_.storeDelayMs} * 1000;
                    storeIfDue(nowUs, flash);
                }
            }
            break;
        case HostStatus:
            if (value == Answered) {
                exchangeOpen_ = true;
                posted_ = false;
                commandWritten_ = 0;
                pageIndexWritten_ = false;
                registers[ConverterStatus] = Working;
            } else if (value == Ready) {
                // A late page is answered now, after the host gave up waiting;
                // any other unanswered request is lost with its exchange.
                if (posted_ && !answerDueUs_) answer(registers);
                posted_ = false;
                exchangeOpen_ = false;
                registers[ConverterStatus] = Working;
                nextRequestAtUs_ = nowUs + NextPageAfterCloseUs;
            }
            break;
        case PageIndex:
            pageIndexWritten_ = true;
            dataWritten_ = 0;
            break;
        case PageLength:
            if (value == 0x20) post(registers, nowUs);
            break;
        default:
            break;
    }
}

void EdidCommandWindow::post(Registers& registers, std::uint64_t nowUs) {
    const bool complete = commandWritten_ == AllCommandBytes && pageIndexWritten_;
    commandWritten_ = 0;
    pageIndexWritten_ = false;
    const bool write = registers[Command] == 'W';
    const bool read = registers[Command] == 'R';
    if (!transferMode_ || !exchangeOpen_ || nextRequestAtUs_ || !complete || !isCommandTail(registers) ||
        !(write || read))
        return;
    const std::uint8_t page = registers[PageIndex];
    if (options_.neverReady || options_.lostPages.contains(page)) return;
    posted_ = true;
    postedWrite_ = write;
    answerDueUs_ = nowUs + PageProcessingUs;
    if (options_.latePages.contains(page) &&
        std::find(latePagesDone_.begin(), latePagesDone_.end(), page) == latePagesDone_.end()) {
        latePagesDone_.push_back(page);
        answerDueUs_.reset();
    }
}

void EdidCommandWindow::beforeRead(std::uint8_t reg, Registers& registers, std::uint64_t nowUs) const {
    if (reg == FirmwareReady) registers[FirmwareReady] = firmwareReady(nowUs) ? 0x01 : 0x00;
}

void EdidCommandWindow::answer(Registers& registers) {
    posted_ = false;
    const std::size_t offset = registers[PageIndex] * PageBytes;
    if (postedWrite_ && dataWritten_ == AllDataBytes && offset < collected_.size()) {
        std::copy_n(registers.begin() + WriteData, PageBytes, collected_.begin() + static_cast<std::ptrdiff_t>(offset));
        collectedAny_ = true;
    }
    if (!postedWrite_) {
        for (std::size_t n = 0; n < PageBytes; ++n) {
            const std::size_t at = offset + n;
            registers[ReadData + n] = out1Edid_ && at < out1Edid_->size() ? (*out1Edid_)[at] : 0x00;
        }
    }
    registers[ConverterStatus] = Answered;
}

}  // namespace cv1::sim
