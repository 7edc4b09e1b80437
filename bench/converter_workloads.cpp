#include "converter_workloads.h"

#include <array>
#include <cstdint>

#include "bridge/register_tables.h"

namespace cv1::bench {

namespace {

void readFlash(ConverterBus& bus, std::size_t bytes) {
    const auto hold = bus.exclusive();
    std::vector<std::uint8_t> destination(bytes);
    NoProgress progress;
    bus.ReadFlashBlock(0, destination, progress);
}

// Erase two 32 KiB blocks with their 500 ms waits, program 64 KiB in 32-byte
// chunks, read it all back.
void programEmulatorFirmware(ConverterBus& bus) {
    const auto hold = bus.exclusive();
    bus.WriteRegisterPairs(FlashOpenTable);
    for (std::uint8_t block : {0x00, 0x80}) {
        const std::array<std::uint8_t, 18> erase = {0xFF, 0xE0, 0xEE, 0x01, 0x5A, 0x04, 0x5A, 0x00, 0x5B,
                                                    0x00, 0x5C, block, 0x5D, 0x00, 0x5A, 0x01, 0x5A, 0x00};
        bus.WriteRegisterPairs(erase);
        bus.clock().sleepMs(500);
    }
    bus.WriteRegisterPairs(FlashModeTable);
    const std::array<std::uint8_t, 12> prepare = {0x5A, 0x04, 0x5A, 0x00, 0x5E, 0xDF, 0x5A, 0x20, 0x5A, 0x00, 0x58, 0x21};
    const std::array<std::uint8_t, 10> commit = {0x5B, 0x00, 0x5C, 0x00, 0x5D, 0x00, 0x5A, 0x10, 0x5A, 0x00};
    std::array<std::uint8_t, 32> chunk{};
    for (std::uint32_t offset = 0; offset < 0x10000; offset += 32) {
        bus.WriteRegisterPairs(prepare);
        for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<std::uint8_t>((offset + i) * 13);
        bus.WriteDataPort(chunk);
        bus.WriteRegisterPairs(withFlashAddress(commit, 0, offset));
    }
    readFlash(bus, 0x10000);
}

void W(ConverterBus& bus, std::uint8_t reg, std::uint8_t value) { bus.WriteRegister(reg, value); }

std::uint8_t readFlashStatus(ConverterBus& bus) {
    for (auto [reg, value] : {std::pair{0xFF, 0xE1}, {0x03, 0x3F}, {0x03, 0xFF}, {0xFF, 0xE0}, {0x5E, 0x40},
                              {0x56, 0x05}, {0x55, 0x25}, {0x55, 0x01}, {0x58, 0x21}})
        W(bus, static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value));
    return bus.WriteThenReadByte(0x5F, 0x01);
}

// Erase eight blocks with their status polls, then 256 KiB in 256-byte pages
// through the sequential page program, no address and no busy wait per page.
void programSplitFirmware(ConverterBus& bus) {
    const auto hold = bus.exclusive();
    bus.WriteRegisterPairs(FlashOpenTable);
    for (std::uint32_t block = 0; block < 0x40000; block += 0x8000) {
        for (auto [reg, value] : {std::pair{0xFF, 0xE0}, {0xEE, 0x01}, {0x5A, 0x04}, {0x5A, 0x00}})
            W(bus, static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value));
        W(bus, 0x5B, static_cast<std::uint8_t>(block >> 16));
        W(bus, 0x5C, static_cast<std::uint8_t>(block >> 8));
        W(bus, 0x5D, static_cast<std::uint8_t>(block));
        W(bus, 0x5A, 0x01);
        W(bus, 0x5A, 0x00);
        bus.clock().sleepMs(100);
        for (int extra = 0; (readFlashStatus(bus) & 1) != 0 && extra < 51; ++extra) bus.clock().sleepMs(50);
    }
    std::array<std::uint8_t, 256> page{};
    for (std::uint32_t offset = 0; offset < 0x40000; offset += 256) {
        for (auto [reg, value] : {std::pair{0xFF, 0xE0}, {0x55, 0x80}, {0x5E, 0xC0}, {0x58, 0x21}})
            W(bus, static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value));
        for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<std::uint8_t>((offset + i) * 7);
        bus.WriteDataPort(page);
        for (std::uint8_t value : {0x04, 0x00, 0x30, 0x00}) W(bus, 0x5A, value);
    }
    W(bus, 0xFF, 0xE0);
    W(bus, 0x5A, 0x08);
    W(bus, 0x5A, 0x00);
}

// 256 bytes into the EDID flash area, one register write per data byte.
void writeSplitEdid(ConverterBus& bus) {
    const auto hold = bus.exclusive();
    bus.WriteRegisterPairs(FlashOpenTable);
    bus.clock().sleepMs(2);
    for (auto [reg, value] : {std::pair{0xFF, 0xE0}, {0x5A, 0x04}, {0x5A, 0x00}, {0x5B, 0x03}, {0x5C, 0x80},
                              {0x5D, 0x00}, {0x5A, 0x01}, {0x5A, 0x00}})
        W(bus, static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value));
    bus.clock().sleepMs(500);
    std::uint32_t address = 0x3FC00;
    for (int page = 0; page < 8; ++page, address += 32) {
        for (auto [reg, value] : {std::pair{0xFF, 0xE1}, {0x03, 0x3F}, {0x03, 0xFF}, {0xFF, 0xE0}, {0x5A, 0x04},
                                  {0x5A, 0x00}, {0x5E, 0xDF}, {0x5A, 0x20}, {0x5A, 0x00}, {0x58, 0x21}})
            W(bus, static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value));
        for (int n = 0; n < 32; ++n) W(bus, 0x59, static_cast<std::uint8_t>(page * 32 + n));
        bus.clock().sleepMs(1);
        W(bus, 0x5B, static_cast<std::uint8_t>(address >> 16));
        W(bus, 0x5C, static_cast<std::uint8_t>(address >> 8));
        W(bus, 0x5D, static_cast<std::uint8_t>(address));
        W(bus, 0x5A, 0x10);
        W(bus, 0x5A, 0x00);
        bus.clock().sleepMs(1);
    }
    bus.clock().sleepMs(1);
    W(bus, 0x5A, 0x08);
    W(bus, 0x5A, 0x00);
}

// The monitor's EDID in eight 32-byte blocks through the register window.
void studySplitEdid(ConverterBus& bus) {
    const auto hold = bus.exclusive();
    std::array<std::uint8_t, 32> block{};
    std::uint8_t value = 0;
    W(bus, 0xFF, 0xE0);
    bus.ReadRegisters(0x8D, std::span(&value, 1));
    bus.ReadRegisters(0xB3, std::span(&value, 1));
    bus.clock().sleepMs(400);
    W(bus, 0xFF, 0xE0);
    bus.ReadRegisters(0x8D, std::span(&value, 1));
    for (std::uint8_t b = 0; b < 8; ++b) {
        bus.ReadRegisters(0xB1, std::span(&value, 1));
        W(bus, 0xB1, 0);
        W(bus, 0xB2, b);
        bus.clock().sleepMs(20);
        bus.ReadRegisters(0x90, block);
    }
}

}  // namespace

std::vector<Workload> converterWorkloads() {
    return {
        {"ReadFlashBlock 64 KiB", [](ConverterBus& bus) { readFlash(bus, 0x10000); }},
        {"ReadFlashBlock 256 KiB", [](ConverterBus& bus) { readFlash(bus, 0x40000); }},
        {"DP Emulator firmware programming + verify", programEmulatorFirmware},
        {"DP Split firmware programming (256 KiB)", programSplitFirmware},
        {"DP Split EDID write", writeSplitEdid},
        {"DP Split EDID study", studySplitEdid},
    };
}

}  // namespace cv1::bench
