#pragma once

// The "DP Emulator" firmware's EDID command window: the host posts a command
// and a 16-byte page, and the firmware answers through a status register.

#include <cstdint>
#include <span>

#include "converter/converter_bus.h"
#include "platform/clock.h"

namespace cv1::transfer {

namespace EdidWindow {
inline constexpr std::uint8_t Session = 0xEE;
inline constexpr std::uint8_t FirmwareReady = 0x80;    // reads 0x01 when the firmware takes requests
inline constexpr std::uint8_t TransferMode = 0xB0;     // 0x01 on, 0x00 off
inline constexpr std::uint8_t Command = 0xC4;          // four bytes, 0xC4..0xC7
inline constexpr std::uint8_t PageIndex = 0xC8;
inline constexpr std::uint8_t PageLength = 0xC9;
inline constexpr std::uint8_t WriteData = 0xCA;        // sixteen bytes, 0xCA..0xD9
inline constexpr std::uint8_t ReadData = 0x9E;         // sixteen bytes, 0x9E..0xAD
inline constexpr std::uint8_t ConverterStatus = 0xAE;
inline constexpr std::uint8_t HostStatus = 0xDE;
}  // namespace EdidWindow

inline constexpr std::uint8_t WriteCommand = 0x57;  // "WV4:"
inline constexpr std::uint8_t ReadCommand = 0x52;   // "RV4:"
inline constexpr std::uint8_t PageLengthValue = 0x20;
inline constexpr std::uint8_t StatusAnswered = 0x01;  // converter: page done; host: exchange open
inline constexpr std::uint8_t StatusReady = 0x02;     // converter: ready for a page; host: exchange closed
inline constexpr std::size_t EdidPageBytes = 16;
// The EDID buffers hold 512 bytes, so the page index never goes beyond 31.
inline constexpr std::size_t MaxEdidPages = 32;

void SendEdidCommand(ConverterBus& bus, std::uint8_t first);
void WriteEdidChunk(ConverterBus& bus, std::uint8_t page, std::span<const std::uint8_t, EdidPageBytes> bytes);
// Requests a page and reads the data registers, which still hold the answer
// to the request before; for page 0 there is none, so nothing is read.
void ReadEdidChunk(ConverterBus& bus, std::span<std::uint8_t, EdidPageBytes> destination, std::uint8_t page);

// One byte from a register; 0 when nothing was read, so a silent bus never
// looks like a status the converter gave.
std::uint8_t ReadByte(ConverterBus& bus, std::uint8_t reg);

// The write's status poll: up to 20 reads of the converter status with 20 ms
// after each miss, then one more read when none showed `wanted`. False when it
// timed out.
bool PollStatusForWrite(ConverterBus& bus, Clock& clock, std::uint8_t wanted);
// The study's poll: up to 20 reads, 20 ms after each miss but the last.
bool PollStatusForStudy(ConverterBus& bus, Clock& clock, std::uint8_t wanted);

}  // namespace cv1::transfer
