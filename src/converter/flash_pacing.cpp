/*
 * Works out how long the stream must pause so that a flash step still gets the time that separate
 * transfers would have given it. beforeAccess sees each access in bus order, remembers the last
 * operation written, and opens a pending record when isPaced matches a command. Later accesses and
 * protocol waits add to that record until the next flash command settles it, so accesses left out
 * or reported out of order would falsify the pause.
 */
#include "converter/flash_pacing.h"

#include <array>

#include "converter/register_map.h"

namespace cv1 {

namespace {


struct PacedFlashStep {
    std::uint8_t operation;  // value of Reg::FlashOperation the command executes, or AnyOperation
    std::uint8_t command;    // value written to Reg::FlashCommand
    const char* reason;
};

constexpr std::uint8_t AnyOperation = 0x00;

constexpr std::array<PacedFlashStep, 3> Steps{{
    {FlashOp::ProgramSequential, Pulse::ProgramPage,
     "page program of a \"DP Split\" firmware page: the next page's set-up, data and write enable follow "
     "with no busy wait (7 accesses, 2.45 ms, which the 258-byte data transfer alone outlasts on the bus; "
     "3 accesses before the closing stop)"},
    {FlashOp::ProgramAtAddress, Pulse::Execute,
     "chunk program of a \"DP Emulator\" firmware chunk or a \"DP Split\" EDID page: the next chunk's write "
     "enable follows with no busy wait (2 accesses, 0.70 ms, a pause of 0.628 ms; 7 accesses before the "
     "verify's first execute)"},
    {AnyOperation, Pulse::EraseBlock,
     "block erase: the release follows, then a protocol wait that covers the rest (the queue is flushed "
     "before every wait)"},
}};

bool isPaced(std::uint8_t operation, std::uint8_t command) {
    for (const PacedFlashStep& step : Steps)
        if (step.command == command && (step.operation == AnyOperation || step.operation == operation)) return true;
    return false;
}

}  // namespace

std::uint32_t FlashPacer::beforeAccess(std::span<const std::uint8_t> frame, std::size_t readLength) {
    if (frame.empty()) return 0;
    const bool reads = readLength != 0;
    const std::uint8_t reg = frame[0];
    const bool writesValue = frame.size() >= 2;
    const std::uint8_t value = writesValue ? frame[1] : 0;
    // A Release is no command here: it counts as an access of the pending step and adds bus time
    // without settling it.
    const bool command = (reg == Reg::FlashCommand && writesValue && value != Pulse::Release) || (reg == Reg::FlashReadPort && reads);
    // Address byte, the frame, and for a read the address again and the answer.
    const std::uint64_t busUs = FastestBusByteUs * (1 + frame.size() + (reads ? 1 + readLength : 0));

    std::uint32_t pause = 0;
    if (pending_) {
        ++pending_->accesses;
        if (command) {
            // For a chunk program, the Execute and its Release take 36 us each; the write enable
            // is access 2, so 700 us are owed, 72 given and 628 paused.
            const std::uint64_t owed = std::uint64_t{pending_->accesses} * FastestTransferUs;
            const std::uint64_t given = pending_->busUs + pending_->waitedUs;
            if (owed > given) pause = static_cast<std::uint32_t>(owed - given);
            pending_.reset();
        } else {
            pending_->busUs += busUs;
        }
    }
    if (reg == Reg::FlashOperation && writesValue && !reads) operation_ = value;
    // Comes after the settling above, since one command can end the previous step's record and
    // open its own.
    if (reg == Reg::FlashCommand && writesValue && !reads && isPaced(operation_, value)) pending_ = Pending{0, busUs, 0};
    return pause;
}

void FlashPacer::waited(std::uint32_t milliseconds) {
    if (pending_) pending_->waitedUs += std::uint64_t{milliseconds} * 1000;
}

}  // namespace cv1
