#pragma once

#include <array>
#include <cstdint>

namespace cv1 {

// The converter's registers as the host drives them, and the values it writes
// there. The flash controller (flash_controller.h) is the one user of the
// flash registers; the firmware's EDID windows keep their own maps beside the
// code that drives them.
namespace Reg {
// Selects the bank that every other register number refers to.
inline constexpr std::uint8_t BankSelect = 0xFF;

// Bank 0xE1: written with a key of two values before the flash takes a
// program (FlashKey), or to give the host the flash's mode (HostModeKey).
inline constexpr std::uint8_t ProgramEnable = 0x03;

// Bank 0xE0, the flash controller.
inline constexpr std::uint8_t HostAccess = 0xEE;     // HostAccess::Host hands the flash to the host
inline constexpr std::uint8_t FlashLength = 0x55;    // bytes the next status read or page program moves
inline constexpr std::uint8_t FlashOpcode = 0x56;    // the flash's own command for a status read
inline constexpr std::uint8_t FlashPorts = 0x58;     // connects the data and read ports to the flash
inline constexpr std::uint8_t FlashDataPort = 0x59;  // every byte written is appended to the 256-byte buffer
inline constexpr std::uint8_t FlashCommand = 0x5A;   // a pulse: a Pulse value, then Pulse::Release
inline constexpr std::uint8_t FlashAddressHigh = 0x5B;  // 24-bit address, most significant byte first
inline constexpr std::uint8_t FlashAddressMid = 0x5C;
inline constexpr std::uint8_t FlashAddressLow = 0x5D;
inline constexpr std::uint8_t FlashOperation = 0x5E;  // what the next Pulse::Execute does
inline constexpr std::uint8_t FlashReadPort = 0x5F;   // flash bytes or the status byte, while the ports are connected

// Bank 0xE0, the checksum engine over a flash range, started and stopped
// through ChecksumRun; its result is read back through ChecksumResult.
inline constexpr std::uint8_t ChecksumRun = 0x60;
inline constexpr std::uint8_t ChecksumEndHigh = 0x65;  // last address of the range, most significant byte first
inline constexpr std::uint8_t ChecksumEndMid = 0x66;
inline constexpr std::uint8_t ChecksumEndLow = 0x67;
inline constexpr std::uint8_t ChecksumStartHigh = 0x68;  // first address of the range
inline constexpr std::uint8_t ChecksumStartMid = 0x69;
inline constexpr std::uint8_t ChecksumStartLow = 0x6A;
inline constexpr std::uint8_t ChecksumSeedHigh = 0x6B;  // the sum's starting value
inline constexpr std::uint8_t ChecksumSeedLow = 0x6C;
inline constexpr std::uint8_t ChecksumResult = 0x23;  // read by writing ChecksumRead to it

// Bank 0xE0, the firmware's version: five registers from Version on a
// "DP Emulator" firmware, three from SplitVersion on a "DP Split" one.
inline constexpr std::uint8_t Version = 0x89;
inline constexpr std::uint8_t SplitVersion = 0x81;
}  // namespace Reg

namespace Bank {
inline constexpr std::uint8_t Main = 0xE0;
inline constexpr std::uint8_t Aux = 0xE1;  // holds Reg::ProgramEnable only
}  // namespace Bank

// Values of Reg::ProgramEnable, written first then second: any other write
// there takes the key back.
struct EnableKey {
    std::uint8_t first;
    std::uint8_t second;
};
inline constexpr EnableKey FlashKey{0x3F, 0xFF};
inline constexpr EnableKey HostModeKey{0x2E, 0xEE};

namespace HostAccess {
inline constexpr std::uint8_t Host = 0x01;
}  // namespace HostAccess

namespace FlashLength {
inline constexpr std::uint8_t None = 0x00;        // after the last page
inline constexpr std::uint8_t StatusByte = 0x01;  // a status read moves one byte
inline constexpr std::uint8_t StatusPreset = 0x25;  // written before StatusByte on every status read
inline constexpr std::uint8_t Page = 0x80;        // a page program needs it
}  // namespace FlashLength

namespace FlashOpcode {
inline constexpr std::uint8_t ReadStatus = 0x05;
}  // namespace FlashOpcode

namespace FlashPorts {
inline constexpr std::uint8_t Apart = 0x00;
inline constexpr std::uint8_t OnFlash = 0x21;
}  // namespace FlashPorts

// Written to the data port while the ports are apart, as part of opening.
inline constexpr std::uint8_t OpenDataByte = 0x50;

// Values of Reg::FlashCommand. A command acts when the Release after it is
// written.
namespace Pulse {
inline constexpr std::uint8_t Release = 0x00;
inline constexpr std::uint8_t EraseBlock = 0x01;    // the 32 KiB block at the address
inline constexpr std::uint8_t WriteEnable = 0x04;   // needed before every erase and program
inline constexpr std::uint8_t Close = 0x08;
inline constexpr std::uint8_t Execute = 0x10;       // runs the operation in Reg::FlashOperation
inline constexpr std::uint8_t ClearBuffer = 0x20;
inline constexpr std::uint8_t ProgramPage = 0x30;   // the buffer at the sequential page pointer
}  // namespace Pulse

// Values of Reg::FlashOperation.
namespace FlashOp {
inline constexpr std::uint8_t ReadStatus = 0x40;
inline constexpr std::uint8_t ProgramSequential = 0xC0;
inline constexpr std::uint8_t Open = 0xC1;  // also restarts the sequential page pointer
inline constexpr std::uint8_t ProgramAtAddress = 0xDF;
inline constexpr std::uint8_t Read = 0x5F;
}  // namespace FlashOp

namespace Checksum {
inline constexpr std::uint8_t Stop = 0x00;
inline constexpr std::uint8_t Start = 0x01;
inline constexpr std::uint8_t Read = 0x01;  // written to Reg::ChecksumResult
}  // namespace Checksum

}  // namespace cv1
