#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "ch341_stream_decoder.h"
#include "platform/clock.h"
#include "sim_converter.h"
#include "sim_options.h"

namespace cv1::sim {

// One call that reached the bridge, as the simulator saw it.
struct BusTransaction {
    enum class Kind { SetDeviceNotify, OpenDevice, CloseDevice, GetVerIC, SetStream, StreamI2C, GetInput, SetOutput, Reload };
    Kind kind;
    std::vector<std::uint8_t> write;  // StreamI2C: the bytes sent, address first
    std::vector<std::uint8_t> read;   // StreamI2C: the bytes handed back
    std::uint32_t value = 0;          // SetStream: mode; SetOutput: data; GetInput: pins; GetVerIC: answer
    bool acknowledged = true;         // false when no device answered
};

// What went over the simulated I2C bus, for the benchmark.
struct SimBusTraffic {
    std::uint64_t busBytes = 0;  // address bytes included
    double busTimeUs = 0;        // 9 clocks a byte at the clock set at the time
    std::uint64_t pauseUs = 0;   // pauses asked for in raw streams
};

// A CH341 bridge with a simulated converter behind it, in this process. Plug
// and unplug events reach the registered notify routine on the caller's thread.
//
// Like the real bridge, nothing answers before CH341OpenDevice, after
// CH341CloseDevice or an unplug, and the converter does not answer while its
// reset line is held low. A re-plugged bridge starts with its pins as at
// power-on, so a converter left in reset by an unplug runs again. The
// device's time is `clock` plus the time each transfer takes: its bytes on
// the bus (9 bits a byte at the selected I2C clock), but never less than one
// USB round trip, so the flash's busy stretches pass only when the host
// really waits or sends.
class SimBridge final : public Bridge, private Ch341StreamTarget {
public:
    static constexpr std::uint32_t ChipVersionAnswer = 0x30;
    static constexpr std::uint32_t ResetPin = 0x400;
    static constexpr std::uint32_t PowerOnPins = 0x008004FF;  // reset line (bit 10) released high
    // The shortest a CH341 transfer (the host's OUT, the chip's I2C work, the
    // host's IN) took on the fastest host measured. Every call of the vendor's
    // library is one such transfer; the simulator allows no less, so that a
    // flash step the host does not wait out shows as lost.
    static constexpr std::uint64_t FastestRoundTripUs = 350;

    SimBridge(const SimOptions& options, const Clock& clock);

    bool CH341SetDeviceNotify(std::uint32_t index, DeviceNotifyRoutine routine) override;
    bool CH341OpenDevice(std::uint32_t index) override;
    void CH341CloseDevice(std::uint32_t index) override;
    std::uint32_t CH341GetVerIC(std::uint32_t index) override;
    bool CH341SetStream(std::uint32_t index, std::uint32_t mode) override;
    bool CH341StreamI2C(std::uint32_t index, std::span<const std::uint8_t> write,
                        std::span<std::uint8_t> read) override;
    bool CH341GetInput(std::uint32_t index, std::uint32_t& pinStates) override;
    bool CH341SetOutput(std::uint32_t index, std::uint32_t enable, std::uint32_t directionMask,
                        std::uint32_t data) override;
    void reload() override;

    // The vendor library's raw stream calls: `out` is a stream of the chip's
    // commands, taken as the chip over USB takes it (I2C stream packets and
    // status requests, the same decoder), and `answers` gets the answer
    // packets it produces. False when the bridge takes no calls, goes away
    // in the middle, or the stream breaks the chip's rules; the faults say
    // which rules.
    bool rawStream(std::span<const std::uint8_t> out, std::vector<std::vector<std::uint8_t>>& answers);
    std::vector<std::string> rawStreamFaults() const;
    SimBusTraffic traffic() const;
    void clearTraffic();

    // Device events: unplugging reports "removal pending" then "removed".
    void plug();
    void unplug();
    bool plugged() const;

    std::vector<BusTransaction> trace() const;
    // Only the StreamI2C transactions.
    std::vector<BusTransaction> i2cTrace() const;
    void clearTrace();

    SimConverter& converter() { return converter_; }
    std::uint32_t pins() const;
    std::uint32_t streamMode() const;
    // Why the device stopped answering (its flash file could not be
    // written), or empty.
    std::string fault() const;

    // The device as it stands, for a later simulator over the same options to
    // carry on with (the simulator's library keeps it across unloads this way).
    // Throws std::runtime_error when the file cannot be written or read.
    void saveState(const std::string& file) const;
    void loadState(const std::string& file);

private:
    void record(BusTransaction transaction);
    // One I2C transaction on the converter's bus, under the lock; whether it
    // was acknowledged.
    bool converse(std::span<const std::uint8_t> write, std::span<std::uint8_t> read);
    std::uint64_t busUs(std::size_t bytes) const;
    bool acknowledges(std::uint8_t address) const override;
    void transact(std::span<const std::uint8_t> write, std::span<std::uint8_t> read) override;
    void pause(std::uint32_t microseconds) override {
        transferUs_ += microseconds;
        traffic_.pauseUs += microseconds;
    }
    // Bus time of a transaction, counted as traffic.
    std::uint64_t countBus(std::size_t writeLength, std::size_t readLength);
    void setSpeed(std::uint32_t speed) override { streamMode_ = (streamMode_ & ~3u) | speed; }
    // The transaction count given by unplug-after has been reached.
    bool gone() const override;
    // The transaction count given by power-cut-after has been reached: the
    // converter has no power and acknowledges nothing.
    bool powerCut() const;
    void notify(std::uint32_t event);
    std::uint64_t nowUs() const;
    // Plugged in, opened and not silent: the bridge itself takes calls.
    bool reachable() const;
    // Reachable, with a converter behind it that has not stopped at a failed
    // flash-file write: the converter answers too.
    bool answers() const;

    mutable std::mutex mutex_;
    const Clock& clock_;
    SimConverter converter_;
    std::optional<std::uint64_t> unplugAfter_;
    std::optional<std::uint64_t> powerCutAfter_;
    bool silent_;
    bool pinsRefused_;
    bool noConverter_;
    bool plugged_;
    bool open_ = false;
    std::uint64_t transferUs_ = 0;  // time the transfers took, on top of the clock
    std::string fault_;
    DeviceNotifyRoutine notify_;
    std::vector<BusTransaction> trace_;
    std::uint64_t i2cCount_ = 0;
    std::uint32_t pins_ = PowerOnPins;
    std::uint32_t streamMode_ = 0;
    Ch341StreamDecoder decoder_{*this};
    SimBusTraffic traffic_;
};

}  // namespace cv1::sim
