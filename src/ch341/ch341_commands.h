#pragma once

#include <cstdint>

// The CH341's command bytes as its public protocol description gives them.
// Bulk OUT packets are at most 32 bytes; each begins with a command byte.
namespace cv1::ch341 {

inline constexpr std::size_t PacketSize = 32;

inline constexpr std::uint8_t ReadVersionRequest = 0x5F;  // vendor control IN, 2 bytes

inline constexpr std::uint8_t GetStatus = 0xA0;  // answers 6 bytes: pins 7..0, 15..8, 23..16, ...
inline constexpr std::uint8_t SetOutput = 0xA1;  // 11 bytes, see Ch341CommandStream::setOutput
inline constexpr std::uint8_t SetOutputTag = 0x6A;
inline constexpr std::size_t StatusLength = 6;
inline constexpr std::size_t SetOutputLength = 11;

// I2C stream: 0xAA, then sub-commands up to the end of the packet or End.
inline constexpr std::uint8_t I2cStream = 0xAA;
inline constexpr std::uint8_t End = 0x00;
inline constexpr std::uint8_t DelayUs = 0x40;  // | 1..15 microseconds
inline constexpr std::uint8_t DelayMs = 0x50;  // | 1..15 milliseconds
inline constexpr std::uint8_t SetSpeed = 0x60;  // | speed 0..3 (20, 100, 400, 750 kHz)
inline constexpr std::uint8_t Start = 0x74;
inline constexpr std::uint8_t Stop = 0x75;
inline constexpr std::uint8_t Out = 0x80;  // | n, then n bytes sent on the bus
// Out alone, then one byte: the byte is sent and the chip answers one status
// byte, bit 7 set when no device acknowledged it.
inline constexpr std::uint8_t OutWithAcknowledge = Out;
inline constexpr std::uint8_t NotAcknowledged = 0x80;
inline constexpr std::uint8_t In = 0xC0;   // | n: n bytes read and acknowledged; In alone: one byte, not acknowledged
inline constexpr std::uint8_t LengthMask = 0x3F;
inline constexpr std::uint8_t DelayMask = 0x0F;
// At 20 kHz the vendor's library lets the bus settle for two 10 us delays
// before each start condition.
inline constexpr std::uint8_t SlowClockSettleUs = 10;

}  // namespace cv1::ch341
