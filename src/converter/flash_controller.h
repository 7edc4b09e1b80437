#pragma once

#include <cstdint>
#include <span>

#include "converter/converter_bus.h"
#include "vocabulary/progress_sink.h"

namespace cv1 {

// The converter's flash controller, reached through registers of bank 0xE0
// (register_map.h): one function per step of its protocol. The firmware
// update, the flash backup and the EDID write are made of these steps; where
// two of them send different registers, they call different steps.
//
// A step that writes several registers holds the bus for them, as long as a
// bridge is there; without one every access is skipped. Reads of flash bytes
// open the flash and give it to the host first; the other steps leave the
// order to their caller.
class FlashController {
public:
    explicit FlashController(ConverterBus& bus) : bus_(bus) {}

    // Bytes of flash one read request of the read port returns at most.
    static constexpr std::size_t ReadChunkBytes = 32;
    // Bytes a sequential page program takes; a shorter page is padded with 0xFF.
    static constexpr std::size_t PageBytes = 256;
    // Status bit of a flash still busy with an erase or a program.
    static constexpr std::uint8_t StatusBusy = 0x01;

    void selectMainBank();
    // Hands the flash to the host for the steps that follow.
    void grantHostAccess();
    // Opens the flash for host access (and restarts the sequential page
    // pointer): the host owns the flash from here until a close.
    void open();
    // The flash's host mode, with a write enable: ahead of reads and of
    // chunks programmed at their address.
    void hostMode();
    // The key in bank 0xE1 that every program needs, back in bank 0xE0.
    void enableProgramming();
    void writeEnable();

    // Erases the 32 KiB block at `address` in the selected bank, the write
    // enable included.
    void eraseBlockAt(std::uint32_t address);
    // The flash status byte; 0 when nothing was read.
    std::uint8_t readStatus();

    // Programs one page (at most PageBytes) at the sequential page pointer.
    void programPage(std::span<const std::uint8_t> bytes);
    // A chunk at its address: prepareChunk(), its bytes through the data
    // port, then commitChunkAt(). `programChunkAt` sends the bytes in one
    // transfer; writeDataByte sends one byte at a time.
    void prepareChunk();
    void writeDataByte(std::uint8_t byte);
    void commitChunkAt(std::uint32_t address);
    void programChunkAt(std::uint32_t address, std::span<const std::uint8_t> bytes);

    // Ends page programming: the page length is taken back.
    void endPageProgramming();
    // The last address of the range the checksum engine sums from 0.
    static constexpr std::uint32_t ChecksumRangeEnd = 0x00FFFF;
    // Runs the checksum engine over 0..ChecksumRangeEnd, waiting for it on
    // the bus's clock, and reads its result.
    void runChecksum();
    std::uint8_t readChecksum();
    // One byte of flash at `address` through the read port, after the
    // address has had its settle time.
    std::uint8_t readByteAt(std::uint32_t address);

    // The close command in the selected bank.
    void close();
    // The close command in bank 0xE0.
    void stop();
    // The flash back to the firmware at the end of an update: the key and a
    // write enable.
    void handBack();

    // Reads destination.size() bytes from the 24-bit `address` in chunks of
    // ReadChunkBytes, reporting the share already read before each chunk,
    // rounded up. Nothing is read when the destination is empty.
    void readBlock(std::uint32_t address, std::span<std::uint8_t> destination, ProgressSink& progress);
    // Reads pieces of flash scattered over it, each 1 to ReadChunkBytes from
    // its own 24-bit address, with the traffic of readBlock's chunks: the
    // opening once, then each piece's address and read.
    struct Piece {
        std::uint32_t address;
        std::span<std::uint8_t> destination;
    };
    void readPieces(std::span<const Piece> pieces);

private:
    // The parts of the steps, sent under the hold of the step they are part of.
    void pulse(std::uint8_t command);
    void setAddress(std::uint32_t address);
    void setOperation(std::uint8_t operation);
    void connectPorts();
    void writeKey(std::uint8_t first, std::uint8_t second);
    // The read port loaded from `address`.
    void loadReadAddress(std::uint32_t address);
    // Pieces read as one request (a request's worth at most), under the
    // read's hold: their addresses and reads, sent together where the bridge
    // combines them.
    void readRequest(std::span<const Piece> request);

    ConverterBus& bus_;
};

}  // namespace cv1
