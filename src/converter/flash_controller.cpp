/*
 * Drives the converter's flash by register writes, composing erase, program, checksum and read
 * sequences from small helpers. Public steps that send several registers hold the bus; holds nest,
 * so a step can call another and everything still goes out under the outermost one. readBlock and
 * readPieces open the flash and enter host mode themselves, then pass at most 32 chunks at a time
 * to readRequest. The erase, program and single-byte steps do not open it and depend on the order
 * their caller keeps.
 */
#include "converter/flash_controller.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>

#include "converter/register_map.h"

namespace cv1 {

namespace {

constexpr std::uint32_t ChecksumRunMs = 100;
constexpr std::uint32_t ReadAddressSettleMs = 3;
// Flash chunks read per combined request: 32 chunks of 32 bytes.
constexpr std::size_t ChunksPerRequest = 32;

// Holds the bus for the registers of one step while a bridge is there, so
// that a combining bridge sends them together; without a bridge nothing is
// sent and nothing is held.
class StepHold {
public:
    explicit StepHold(ConverterBus& bus) {
        if (bus.bridgePresent()) hold_.emplace(bus);
    }

private:
    // Stays empty when no bridge was present at construction; otherwise its destruction ends the
    // hold when the step returns or throws.
    std::optional<BusHold> hold_;
};

// The cast keeps the low eight bits after the shift: 0x012345 gives 0x01 at 16, 0x23 at 8 and 0x45
// at 0. Address bits above the 24th are dropped.
constexpr std::uint8_t byteOf(std::uint32_t value, int shift) { return static_cast<std::uint8_t>(value >> shift); }

}  // namespace

// Each command is followed by Release, so the command register never keeps a command between
// steps.
void FlashController::pulse(std::uint8_t command) {
    bus_.WriteRegister(Reg::FlashCommand, command);
    bus_.WriteRegister(Reg::FlashCommand, Pulse::Release);
}

// Only loads the address registers; the caller's next pulse is what acts on them.
void FlashController::setAddress(std::uint32_t address) {
    bus_.WriteRegister(Reg::FlashAddressHigh, byteOf(address, 16));
    bus_.WriteRegister(Reg::FlashAddressMid, byteOf(address, 8));
    bus_.WriteRegister(Reg::FlashAddressLow, byteOf(address, 0));
}

void FlashController::setOperation(std::uint8_t operation) { bus_.WriteRegister(Reg::FlashOperation, operation); }

void FlashController::connectPorts() { bus_.WriteRegister(Reg::FlashPorts, FlashPorts::OnFlash); }

// Returns with the main bank selected, because the flash registers that callers write next are in
// that bank. The two key bytes go to the same register, so their order counts.
void FlashController::writeKey(std::uint8_t first, std::uint8_t second) {
    bus_.WriteRegister(Reg::BankSelect, Bank::Aux);
    bus_.WriteRegister(Reg::ProgramEnable, first);
    bus_.WriteRegister(Reg::ProgramEnable, second);
    selectMainBank();
}

void FlashController::selectMainBank() { bus_.WriteRegister(Reg::BankSelect, Bank::Main); }

void FlashController::grantHostAccess() { bus_.WriteRegister(Reg::HostAccess, HostAccess::Host); }

void FlashController::open() {
    const StepHold hold(bus_);
    selectMainBank();
    grantHostAccess();
    setOperation(FlashOp::Open);
    // The ports stay apart while the opening byte is sent and executed, and are connected only
    // after that.
    bus_.WriteRegister(Reg::FlashPorts, FlashPorts::Apart);
    bus_.WriteRegister(Reg::FlashDataPort, OpenDataByte);
    pulse(Pulse::Execute);
    connectPorts();
}

void FlashController::hostMode() {
    const StepHold hold(bus_);
    writeKey(HostModeKey.first, HostModeKey.second);
    grantHostAccess();
    writeEnable();
}

void FlashController::enableProgramming() {
    const StepHold hold(bus_);
    writeKey(FlashKey.first, FlashKey.second);
}

void FlashController::writeEnable() {
    const StepHold hold(bus_);
    pulse(Pulse::WriteEnable);
}

// Returns without waiting for the erase. A caller that needs the block erased polls readStatus()
// until StatusBusy clears.
void FlashController::eraseBlockAt(std::uint32_t address) {
    const StepHold hold(bus_);
    writeEnable();
    setAddress(address);
    pulse(Pulse::EraseBlock);
}

std::uint8_t FlashController::readStatus() {
    const StepHold hold(bus_);
    enableProgramming();
    setOperation(FlashOp::ReadStatus);
    bus_.WriteRegister(Reg::FlashOpcode, FlashOpcode::ReadStatus);
    bus_.WriteRegister(Reg::FlashLength, FlashLength::StatusPreset);
    bus_.WriteRegister(Reg::FlashLength, FlashLength::StatusByte);
    connectPorts();
    // A read that did not happen gives 0, which also has StatusBusy clear. A caller that must know
    // the flash is idle also checks that the bus's transfers were answered.
    return bus_.WriteThenReadByte(Reg::FlashReadPort, FlashLength::StatusByte);
}

// Sends no address: the page goes to the sequential pointer that open() restarts, so pages must be
// sent in ascending order without gaps. An oversized page throws before any register is written.
void FlashController::programPage(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > PageBytes) throw std::invalid_argument("a flash page holds at most 256 bytes");
    std::array<std::uint8_t, PageBytes> page;
    // Programming 0xFF leaves erased flash cells as they are, so a 200-byte page is followed by 56
    // bytes that change nothing.
    page.fill(0xFF);
    std::copy(bytes.begin(), bytes.end(), page.begin());
    const StepHold hold(bus_);
    selectMainBank();
    bus_.WriteRegister(Reg::FlashLength, FlashLength::Page);
    setOperation(FlashOp::ProgramSequential);
    connectPorts();
    bus_.WriteDataPort(page);
    writeEnable();
    pulse(Pulse::ProgramPage);
}

void FlashController::prepareChunk() {
    const StepHold hold(bus_);
    writeEnable();
    setOperation(FlashOp::ProgramAtAddress);
    pulse(Pulse::ClearBuffer);
    connectPorts();
}

void FlashController::writeDataByte(std::uint8_t byte) { bus_.WriteRegister(Reg::FlashDataPort, byte); }

void FlashController::commitChunkAt(std::uint32_t address) {
    const StepHold hold(bus_);
    setAddress(address);
    pulse(Pulse::Execute);
}

// Unlike programPage, this does not pad: the span goes to the data port as it is and must have a
// length that port takes. Other lengths go byte by byte through writeDataByte between prepareChunk
// and commitChunkAt.
void FlashController::programChunkAt(std::uint32_t address, std::span<const std::uint8_t> bytes) {
    const StepHold hold(bus_);
    prepareChunk();
    bus_.WriteDataPort(bytes);
    commitChunkAt(address);
}

void FlashController::endPageProgramming() {
    const StepHold hold(bus_);
    selectMainBank();
    bus_.WriteRegister(Reg::FlashLength, FlashLength::None);
}

void FlashController::runChecksum() {
    const StepHold hold(bus_);
    selectMainBank();
    grantHostAccess();
    bus_.WriteRegister(Reg::ChecksumStartHigh, 0x00);
    bus_.WriteRegister(Reg::ChecksumStartMid, 0x00);
    bus_.WriteRegister(Reg::ChecksumStartLow, 0x00);
    // The end address is inclusive: 0x00FFFF is sent as 00, FF, FF and covers 65536 bytes.
    bus_.WriteRegister(Reg::ChecksumEndHigh, byteOf(ChecksumRangeEnd, 16));
    bus_.WriteRegister(Reg::ChecksumEndMid, byteOf(ChecksumRangeEnd, 8));
    bus_.WriteRegister(Reg::ChecksumEndLow, byteOf(ChecksumRangeEnd, 0));
    bus_.WriteRegister(Reg::ChecksumSeedHigh, 0x00);
    bus_.WriteRegister(Reg::ChecksumSeedLow, 0x00);
    bus_.WriteRegister(Reg::ChecksumRun, Checksum::Start);
    // Waiting on the bus's clock sends a queued start command first, so the engine gets its full
    // 100 ms. The hold lasts through the wait, and other threads cannot use the bus meanwhile.
    bus_.clock().sleepMs(ChecksumRunMs);
    bus_.WriteRegister(Reg::ChecksumRun, Checksum::Stop);
}

std::uint8_t FlashController::readChecksum() {
    const StepHold hold(bus_);
    selectMainBank();
    return bus_.WriteThenReadByte(Reg::ChecksumResult, Checksum::Read);
}

// Selects no bank: readByteAt does so beforehand, and for readRequest hostMode() has left the main
// bank selected.
void FlashController::loadReadAddress(std::uint32_t address) {
    setOperation(FlashOp::Read);
    pulse(Pulse::ClearBuffer);
    setAddress(address);
    pulse(Pulse::Execute);
}

std::uint8_t FlashController::readByteAt(std::uint32_t address) {
    const StepHold hold(bus_);
    selectMainBank();
    loadReadAddress(address);
    bus_.clock().sleepMs(ReadAddressSettleMs);
    selectMainBank();
    connectPorts();
    return bus_.WriteThenReadByte(Reg::FlashReadPort, 1);
}

void FlashController::close() {
    const StepHold hold(bus_);
    pulse(Pulse::Close);
}

void FlashController::stop() {
    const StepHold hold(bus_);
    selectMainBank();
    close();
}

void FlashController::handBack() {
    const StepHold hold(bus_);
    enableProgramming();
    writeEnable();
}

void FlashController::readBlock(std::uint32_t address, std::span<std::uint8_t> destination, ProgressSink& progress) {
    if (!bus_.bridgePresent() || destination.empty()) return;
    // The outer hold also makes bridgeWentAway() meaningful in the loop, as it reports false
    // outside a hold.
    const BusHold hold(bus_);
    open();
    hostMode();
    const std::size_t count = destination.size();
    // Progress follows the chunks, whether the bridge combines a request's
    // reads or reads each chunk as it is asked for.
    std::array<Piece, ChunksPerRequest> request{};
    std::size_t offset = 0;
    // When the bridge goes away the loop ends early and the rest of the destination keeps the
    // caller's bytes. Nothing is returned to say so; the caller has to ask the bus.
    while (offset < count && !bus_.bridgeWentAway()) {
        const std::size_t requestStart = offset;
        std::size_t k = 0;
        // For 1000 bytes this builds 31 pieces of 32 bytes and one of 8. The offset ends at 1024,
        // past the count, which also ends the outer loop.
        for (; k < ChunksPerRequest && offset < count; ++k, offset += ReadChunkBytes, address += ReadChunkBytes)
            request[k] = {address, destination.subspan(offset, std::min(ReadChunkBytes, count - offset))};
        readRequest(std::span(request).first(k));
        // Runs once the whole request has been read, so its reports arrive in a burst of up to 32.
        for (std::size_t done = requestStart; done < offset; done += ReadChunkBytes) {
            // Share already read before this chunk, rounded up; 64-bit because
            // done * 100 overflows 32 bits for large reads.
            const auto share = static_cast<std::uint64_t>(done) * 100;
            // With 1000 bytes, the chunks at 0, 32 and 992 report 0, 4 and 100.
            progress.reportProgress(static_cast<std::int32_t>((share + count - 1) / count));
        }
    }
}

void FlashController::readPieces(std::span<const Piece> pieces) {
    // Every piece is checked before any traffic, so a bad one throws with nothing sent, even
    // without a bridge.
    for (const Piece& piece : pieces)
        if (piece.destination.empty() || piece.destination.size() > ReadChunkBytes)
            throw std::invalid_argument("a flash piece holds 1 to 32 bytes");
    if (!bus_.bridgePresent() || pieces.empty()) return;
    const BusHold hold(bus_);
    open();
    hostMode();
    // 70 pieces go out as requests of 32, 32 and 6.
    for (std::size_t i = 0; i < pieces.size() && !bus_.bridgeWentAway(); i += ChunksPerRequest)
        readRequest(pieces.subspan(i, std::min(ChunksPerRequest, pieces.size() - i)));
}

void FlashController::readRequest(std::span<const Piece> request) {
    // A bridge that combines transfers gets the request's reads in one go.
    for (const Piece& piece : request) {
        // No settle wait here, unlike readByteAt: a wait on the bus's clock would send the queue
        // at each piece and undo the combining.
        loadReadAddress(piece.address);
        connectPorts();
        bus_.QueueWriteThenRead(Reg::FlashReadPort, static_cast<std::uint8_t>(piece.destination.size()),
                                piece.destination);
    }
    // Queued reads have filled their destinations once this returns, so the caller may then reuse
    // its piece array and report progress.
    bus_.sendQueued();
}

}  // namespace cv1
