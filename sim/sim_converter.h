#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <vector>

#include "edid_command_window.h"
#include "flash_memory.h"
#include "sim_options.h"
#include "sink_edid_window.h"

namespace cv1::sim {

// The converter chip as the host sees it over I2C at address 0x9E: 256 banks of
// registers selected through register 0xFF, each its own storage, the firmware
// version registers, and the flash controller behind registers 0x55..0x5F of
// bank 0xE0.
//
// Flash controller, as far as the host drives it:
//   0x5E  operation for the next "execute": 0x5F read, 0xDF program at the
//         address, 0xC1 open (restarts the sequential page pointer), 0xC0
//         sequential page program, 0x40 status
//   0x5A  command pulses: 0x04 write enable, 0x20 clear the data buffer,
//         0x01 erase the 32 KiB block at the address, 0x10 execute,
//         0x30 program the buffer at the sequential page pointer, 0x08 close.
//         A command acts when the 0x00 that releases it is written; a second
//         command before the release replaces the first.
//   0x5B..0x5D  24-bit address, most significant byte first
//   0x58  0x21 connects the data and read ports to the flash
//   0x59  data port: while 0x58 is 0x21, every byte written is appended to
//         the 256-byte buffer
//   0x5F  read port, while 0x58 is 0x21: flash bytes from the address
//         (operation 0x5F) or, with the read-status opcode 0x05 in 0x56 and a
//         one-byte length 0x01 in 0x55, the status byte, bit 0 busy
//         (operation 0x40); anything else reads 0x00
//   0xEE  0x01 hands the flash to the host
// The host owns the flash from the execute of the open operation, made while
// 0xEE is 0x01, until a close or a restart; only then do erase, program and
// the read address execute act. A page program also needs 0x80 in 0x55, and
// every program needs register 0x03 of bank 0xE1 written 0x3F and then 0xFF,
// or 0x2E and then 0xEE (any other write there takes that back).
// Erase and program need the write-enable pulse first, as the real flash does.
// After an erase or a program the flash stays busy for a stretch of time and
// ignores every command pulse meanwhile, so a host that does not wait loses
// its erase or its data.
// The EDID windows of each model are described with their classes; they
// and the version registers belong to the firmware, which runs only when the
// boot loader found a complete image at the last power-up or restart.
class SimConverter {
public:
    explicit SimConverter(const SimOptions& options);

    // One I2C transaction after the address byte: `payload` is what the host
    // wrote after 0x9E, `read` what it wants back. `nowUs` is the device's
    // time when the transaction ends, in microseconds.
    void transact(std::span<const std::uint8_t> payload, std::span<std::uint8_t> read, std::uint64_t nowUs);

    // The reset line was released at `nowUs`: the chip restarts with its
    // registers at their power-on values; flash keeps its content. Its boot
    // loader starts the firmware only from a complete image (boot_loader.h),
    // boot-ms after the restart.
    void restart(std::uint64_t nowUs);
    // Whether the firmware runs, or only the boot loader: without firmware
    // the version registers read 0 and neither EDID window answers.
    bool firmwareRuns() const { return firmwareRuns_; }

    // The device's state apart from the flash, and the flash too when it has
    // no file of its own, for a later simulator to carry on with. Times are
    // kept relative to `nowUs`.
    void save(std::ostream& out, std::uint64_t nowUs) const;
    void load(std::istream& in, std::uint64_t nowUs);

    // Test access.
    std::uint8_t registerValue(std::uint8_t bank, std::uint8_t reg) const { return banks_[bank][reg]; }
    void setRegister(std::uint8_t bank, std::uint8_t reg, std::uint8_t value) { banks_[bank][reg] = value; }
    std::uint8_t selectedBank() const { return bank_; }
    const FlashMemory& flash() const { return flash_; }
    FlashMemory& flash() { return flash_; }
    std::uint32_t restarts() const { return restarts_; }
    // Erase and program commands that arrived without a write-enable pulse.
    std::uint32_t refusedFlashCommands() const { return refusedFlashCommands_; }
    // Command pulses that arrived while the flash was busy.
    std::uint32_t ignoredWhileBusy() const { return ignoredWhileBusy_; }

private:
    using Bank = std::array<std::uint8_t, 256>;

    void powerOnRegisters();
    void fillVersionRegisters();
    void writeRegister(std::uint8_t reg, std::uint8_t value, std::uint64_t nowUs);
    std::uint8_t readRegister(std::uint8_t reg, std::uint64_t nowUs);
    bool isPort(std::uint8_t reg) const;

    void flashCommand(std::uint8_t command, std::uint64_t nowUs);
    std::uint32_t flashAddress() const;
    bool takeWriteEnable();
    void programData(std::uint32_t address, std::uint64_t nowUs);
    std::uint8_t readFlashPort(std::uint64_t nowUs);
    bool hostOwnsFlash() const;
    bool programsAllowed() const;

    SimOptions options_;
    FlashMemory flash_;
    SinkMonitors sinks_;
    EdidCommandWindow edidWindow_;
    SinkEdidWindow sinkWindow_;
    std::vector<Bank> banks_;
    std::uint8_t bank_ = 0xE0;
    bool firmwareRuns_ = false;
    // While the boot loader still checks the image after a restart: when it
    // is done, and whether it found the image complete.
    std::uint64_t bootEndsUs_ = 0;
    bool bootPending_ = false;
    bool imageComplete_ = false;

    std::vector<std::uint8_t> dataBuffer_;
    bool writeEnabled_ = false;
    std::uint8_t pendingCommand_ = 0;
    bool flashOpen_ = false;
    bool programModeSet_ = false;
    std::uint32_t readPointer_ = 0;
    std::uint32_t sequentialPointer_ = 0;
    std::uint64_t busyUntilUs_ = 0;
    std::uint32_t restarts_ = 0;
    std::uint32_t refusedFlashCommands_ = 0;
    std::uint32_t ignoredWhileBusy_ = 0;
};

}  // namespace cv1::sim
