#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace cv1 {

// Register numbers of the converter's bank 0xE0 (and the bank selector).
namespace Reg {
inline constexpr std::uint8_t BankSelect = 0xFF;
inline constexpr std::uint8_t FlashCommand = 0x5A;  // written as a pulse: a value, then 0x00
inline constexpr std::uint8_t FlashAddressHigh = 0x5B;
inline constexpr std::uint8_t FlashAddressMid = 0x5C;
inline constexpr std::uint8_t FlashAddressLow = 0x5D;
inline constexpr std::uint8_t FlashDataPort = 0x59;
inline constexpr std::uint8_t FlashReadPort = 0x5F;
}  // namespace Reg

namespace Bank {
inline constexpr std::uint8_t Main = 0xE0;
inline constexpr std::uint8_t Aux = 0xE1;  // holds register 0x03 only
}  // namespace Bank

// A run of (register, value) pairs written in order.
template <std::size_t N>
using RegisterPairTable = std::array<std::uint8_t, N>;

// Opens the flash controller for host access.
inline constexpr RegisterPairTable<16> FlashOpenTable = {
    0xFF, 0xE0, 0xEE, 0x01, 0x5E, 0xC1, 0x58, 0x00, 0x59, 0x50, 0x5A, 0x10, 0x5A, 0x00, 0x58, 0x21};

inline constexpr RegisterPairTable<14> FlashModeTable = {
    0xFF, 0xE1, 0x03, 0x2E, 0x03, 0xEE, 0xFF, 0xE0, 0xEE, 0x01, 0x5A, 0x04, 0x5A, 0x00};

// Loads the flash read port from an address; the three address values are
// patched before each use.
inline constexpr RegisterPairTable<18> FlashReadAddressTable = {
    0x5E, 0x5F, 0x5A, 0x20, 0x5A, 0x00, 0x5B, 0x00, 0x5C, 0x00, 0x5D, 0x00, 0x5A, 0x10, 0x5A, 0x00, 0x58, 0x21};

// Puts a 24-bit flash address, most significant byte first, into the values of
// the pairs that start at `firstPair` (the 0x5B, 0x5C, 0x5D pairs).
template <std::size_t N>
RegisterPairTable<N> withFlashAddress(RegisterPairTable<N> table, std::size_t firstPair, std::uint32_t address) {
    table[2 * firstPair + 1] = static_cast<std::uint8_t>(address >> 16);
    table[2 * firstPair + 3] = static_cast<std::uint8_t>(address >> 8);
    table[2 * firstPair + 5] = static_cast<std::uint8_t>(address);
    return table;
}

}  // namespace cv1

namespace cv1 {

// Erases the 32 KiB flash block whose address bits 15..8 are patched into the
// 0x5C value (the "DP Emulator" erase; no status is polled after it).
inline constexpr RegisterPairTable<18> FlashEraseTable = {
    0xFF, 0xE0, 0xEE, 0x01, 0x5A, 0x04, 0x5A, 0x00, 0x5B, 0x00, 0x5C, 0x00, 0x5D, 0x00, 0x5A, 0x01, 0x5A, 0x00};

// Write enable, program-at-address operation and a cleared data buffer, ahead
// of one 32-byte chunk.
inline constexpr RegisterPairTable<12> ChunkPrepareTable = {
    0x5A, 0x04, 0x5A, 0x00, 0x5E, 0xDF, 0x5A, 0x20, 0x5A, 0x00, 0x58, 0x21};

// Programs the chunk in the data buffer at the address patched into the
// 0x5B..0x5D values.
inline constexpr RegisterPairTable<10> ChunkCommitTable = {0x5B, 0x00, 0x5C, 0x00, 0x5D, 0x00, 0x5A, 0x10, 0x5A, 0x00};

}  // namespace cv1
