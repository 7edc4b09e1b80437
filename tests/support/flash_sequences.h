#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "converter/converter_bus.h"
#include "converter/register_map.h"

namespace cv1::test {

// Register sequences of the converter's flash, written out byte for byte as
// (register, value) pairs: the tests' own copy, so that what the flash
// controller sends, and what the simulator takes, is checked against the
// bytes rather than against the code that makes them.

// A run of (register, value) pairs written in order.
template <std::size_t N>
using RegisterPairTable = std::array<std::uint8_t, N>;

// One WriteRegister per pair, under one hold; the table's length, or 0 when
// the bridge is absent and nothing was sent.
inline std::size_t WritePairs(ConverterBus& bus, std::span<const std::uint8_t> table) {
    if (table.size() % 2 != 0) throw std::invalid_argument("register pair table of odd length");
    if (!bus.bridgePresent()) return 0;
    const auto hold = bus.exclusive();
    for (std::size_t i = 0; i < table.size(); i += 2) bus.WriteRegister(table[i], table[i + 1]);
    return table.size();
}

// Opens the flash for host access.
inline constexpr RegisterPairTable<16> FlashOpenTable = {
    0xFF, 0xE0, 0xEE, 0x01, 0x5E, 0xC1, 0x58, 0x00, 0x59, 0x50, 0x5A, 0x10, 0x5A, 0x00, 0x58, 0x21};

// The flash's host mode, with a write enable.
inline constexpr RegisterPairTable<14> FlashModeTable = {
    0xFF, 0xE1, 0x03, 0x2E, 0x03, 0xEE, 0xFF, 0xE0, 0xEE, 0x01, 0x5A, 0x04, 0x5A, 0x00};

// Loads the read port from an address; the address goes into the 0x5B..0x5D
// values with withFlashAddress(table, 3, address).
inline constexpr RegisterPairTable<18> FlashReadAddressTable = {
    0x5E, 0x5F, 0x5A, 0x20, 0x5A, 0x00, 0x5B, 0x00, 0x5C, 0x00, 0x5D, 0x00, 0x5A, 0x10, 0x5A, 0x00, 0x58, 0x21};

// `table` with a 24-bit flash address, most significant byte first, in the
// values of the three pairs from `firstPair` on.
template <std::size_t N>
RegisterPairTable<N> withFlashAddress(RegisterPairTable<N> table, std::size_t firstPair, std::uint32_t address) {
    table[2 * firstPair + 1] = static_cast<std::uint8_t>(address >> 16);
    table[2 * firstPair + 3] = static_cast<std::uint8_t>(address >> 8);
    table[2 * firstPair + 5] = static_cast<std::uint8_t>(address);
    return table;
}

}  // namespace cv1::test
