#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "converter/state_cells.h"
#include "edid_sim_options.h"
#include "usb/usb_device.h"

namespace cv1::sim {

// A bit of flash that reads back inverted, as a worn cell would.
struct FlippedBit {
    std::uint32_t address;
    std::uint8_t bit;
};

// How the simulated converter is set up, from comma-separated words:
//   split | emulator        the model (default emulator)
//   flash=FILE              keep the whole flash in FILE (created when missing, holding
//                           the stand-in firmware unless blank-flash is given)
//   blank-flash             a flash that is created (in memory, or a missing flash=FILE)
//                           starts erased: the converter has no firmware to start and
//                           stays in its boot loader (boot_loader.h); an existing file
//                           keeps what it holds
//   absent                  no bridge answers at all
//   silent                  a bridge is plugged in and reported, but answers nothing:
//                           no chip version, no I2C acknowledge, its pins refused
//   pins-refused            the bridge refuses every change of its pin outputs
//   no-converter            the bridge answers, but no converter acknowledges on the
//                           I2C bus (absent, unpowered or not cabled)
//   stale-answer            an earlier session was killed in the middle of an exchange
//                           and left its answer waiting in the bridge
//   state=FILE              keep the rest of the device (plug state, registers, fault
//                           counters, and the flash without flash=) in FILE when the
//                           simulator's library is unloaded, and start from it when loaded
//   busy=MS                 each erase keeps the flash busy for MS milliseconds (default 150)
//   boot-ms=MS              after a reset the boot loader checks the image for MS
//                           milliseconds before the firmware runs (default 0: at once);
//                           meanwhile the version registers read 0
//   unplug-after=N          the bridge is unplugged after the Nth I2C transaction
//   power-cut-after=N       the converter loses its power after the Nth I2C transaction
//                           (N from 1; no-converter is one that never answers)
//                           and answers nothing more; the bridge stays plugged in. A
//                           later simulator over the same flash starts it again, as
//                           switching the power back on would
//   flip=ADDR:BIT           that flash bit reads back inverted (ADDR decimal or 0x hex)
//   raw-stream=wrong        the simulator's library answers its raw stream calls with
//                           every answer byte off by one bit
//   raw-stream=refused      it refuses them (they fail), as a library might that only
//                           declares them
//   devices=N               the simulator's library has N devices (1 to 16, default 1)
//                           at device indexes 0 to N-1, each its own bridge and
//                           converter; the other indexes answer as no device does
// and for the simulated CH341 on USB (usb-sim:) only, a clone of it:
//   chip-version=N          the chip reports version N (0x30 without it)
//   endpoints=OUT:IN:SIZE   its bulk endpoints are OUT and IN with packets of
//                           SIZE bytes (0x02:0x82:32 without it)
// and the EDID words of EdidSimOptions.
// How the simulator's library answers the vendor's raw stream calls.
enum class RawStreamAnswers { Right, Wrong, Refused };

struct SimOptions {
    Model model = Model::Emulator;
    std::optional<std::string> flashFile;
    std::optional<std::string> stateFile;
    bool absent = false;
    bool silent = false;
    bool pinsRefused = false;
    bool noConverter = false;
    bool staleAnswer = false;
    std::uint32_t eraseBusyMs = 150;
    std::uint32_t bootMs = 0;
    std::optional<std::uint64_t> unplugAfter;
    std::optional<std::uint64_t> powerCutAfter;
    bool blankFlash = false;
    std::vector<FlippedBit> flippedBits;
    RawStreamAnswers rawStream = RawStreamAnswers::Right;
    std::uint32_t devices = 1;
    std::uint16_t chipVersion = 0x30;
    std::vector<usb::UsbEndpoint> endpoints = usb::ch341Endpoints();
    EdidSimOptions edid;

    // Whether words for the simulated CH341 on USB alone were given.
    bool presentsClone() const { return chipVersion != 0x30 || endpoints != usb::ch341Endpoints(); }
};

// Throws std::invalid_argument with an operator-readable message for an
// unknown word or a malformed value.
SimOptions parseSimOptions(const std::string& words);

// A device's own file for a FILE word of the simulator's library: the file
// itself for the first device, its index before the extension for the others
// ("flash.bin" is "flash-1.bin" for device 1), so that no two devices share a
// flash or a state.
std::string deviceFile(const std::string& file, std::size_t index);

}  // namespace cv1::sim
