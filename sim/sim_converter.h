#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "edid_command_window.h"
#include "flash_memory.h"
#include "sim_options.h"
#include "sink_edid_window.h"

namespace cv1::sim {

// The converter chip as the host sees it over I2C at address 0x9E: two banks of
// registers selected through register 0xFF, the firmware version registers, and
// the flash controller behind registers 0x55..0x5F.
//
// Flash controller, as far as the host drives it:
//   0x5E  operation for the next "execute": 0x5F read, 0xDF program at the
//         address, 0xC1 open (restarts the sequential page pointer), 0xC0
//         sequential page program, 0x40 status
//   0x5A  command pulses: 0x04 write enable, 0x20 clear the data buffer,
//         0x01 erase the 32 KiB block at the address, 0x10 execute,
//         0x30 program the buffer at the sequential page pointer
//   0x5B..0x5D  24-bit address, most significant byte first
//   0x59  data port: every byte written is appended to the 256-byte buffer
//   0x5F  read port: flash bytes from the address (operation 0x5F) or the
//         status byte, bit 0 busy (operation 0x40)
// Erase and program need the write-enable pulse first, as the real flash does.
// The EDID windows of each model are described with their classes.
class SimConverter {
public:
    explicit SimConverter(const SimOptions& options);

    // One I2C transaction after the address byte: `payload` is what the host
    // wrote after 0x9E, `read` what it wants back.
    void transact(std::span<const std::uint8_t> payload, std::span<std::uint8_t> read);

    // The reset line was released: the chip restarts with its registers at
    // their power-on values; flash keeps its content.
    void restart();

    // Test access.
    std::uint8_t registerValue(std::uint8_t bank, std::uint8_t reg) const;
    void setRegister(std::uint8_t bank, std::uint8_t reg, std::uint8_t value);
    std::uint8_t selectedBank() const { return bank_; }
    const FlashMemory& flash() const { return flash_; }
    FlashMemory& flash() { return flash_; }
    const SinkEdidWindow& sinkWindow() const { return sinkWindow_; }
    std::uint32_t restarts() const { return restarts_; }
    // Erase and program commands that arrived without a write-enable pulse.
    std::uint32_t refusedFlashCommands() const { return refusedFlashCommands_; }

private:
    using Bank = std::array<std::uint8_t, 256>;

    Bank& registers(std::uint8_t bank);
    const Bank& registers(std::uint8_t bank) const;
    void powerOnRegisters();
    void writeRegister(std::uint8_t reg, std::uint8_t value);
    std::uint8_t readRegister(std::uint8_t reg);
    static bool isPort(std::uint8_t reg);

    void flashCommand(std::uint8_t command);
    std::uint32_t flashAddress() const;
    bool takeWriteEnable();
    std::uint8_t readFlashPort();

    SimOptions options_;
    FlashMemory flash_;
    SinkMonitors sinks_;
    EdidCommandWindow edidWindow_;
    SinkEdidWindow sinkWindow_;
    Bank mainBank_{};
    Bank auxBank_{};
    std::uint8_t bank_ = 0xE0;

    std::vector<std::uint8_t> dataBuffer_;
    bool writeEnabled_ = false;
    std::uint32_t readPointer_ = 0;
    std::uint32_t sequentialPointer_ = 0;
    std::uint32_t busyPollsLeft_ = 0;
    std::uint32_t restarts_ = 0;
    std::uint32_t refusedFlashCommands_ = 0;
};

}  // namespace cv1::sim
