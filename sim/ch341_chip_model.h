#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ch341_stream_decoder.h"
#include "sim_bridge.h"
#include "sim_converter.h"
#include "platform/clock.h"
#include "sim_options.h"
#include "usb/usb_device.h"

namespace cv1::sim {

// What crossed the USB and the I2C bus, for the benchmark and the tests.
struct UsbTraffic {
    // The host keeps IN transfers of one packet each queued while the OUT
    // transfer runs, so the host controller collects the chip's answer
    // packets back to back: a bulk exchange costs one round trip however
    // many packets it answers (and a lone IN read one too), and each answer
    // packet after the first only its time on the bus. Short answer packets
    // would each cost a round trip of their own with one IN transfer at a
    // time.
    std::uint64_t roundTrips = 0;
    std::uint64_t queuedPackets = 0;     // answer packets after the first of each exchange
    // A 32-byte bulk packet on a full-speed bus: 12 Mbit/s carry 1.5 bytes a
    // microsecond, and a bulk transaction adds 13 bytes of token, handshake,
    // checksums and gaps to its data (19 transactions of 64 bytes fill a
    // 1 ms frame), so 45 bytes take 30 us.
    static constexpr double QueuedPacketUs = 30;
    std::uint64_t controlTransfers = 0;
    std::uint64_t streamBytes = 0;       // bytes sent to the chip
    std::uint64_t busBytes = 0;          // bytes on the I2C bus, address bytes included
    double busTimeUs = 0;                // 9 clocks a byte at the speed set at the time
    std::uint64_t pauseUs = 0;           // stream pauses the chip carried out
};

// A CH341 in its I2C mode, as the host sees it on USB, with the simulated
// converter on its I2C bus and its reset line on pin 10. It decodes the bulk
// OUT stream packet by packet into I2C transactions and answers on bulk IN,
// one IN packet per OUT packet that asks for answer bytes. A byte sent with the bare out
// command answers one status byte, bit 7 set when nothing acknowledged it.
// It is strict: a command it does not know, data outside a transaction, a
// read address that does not match, a packet asking for more than 32 answer
// bytes, a transaction left open at the end of a transfer or answer bytes of
// a transfer the host did not read is a protocol fault, and the transaction
// is dropped. Answer bytes the host did not read stay in the chip and come
// first in the next answer, as on the wire.
//
// The pin command is taken as the vendor's library builds it: each enable bit
// lets the chip take one group's data or direction byte.
//
// The simulator's faults show as the chip would show them on USB: a silent
// chip lets every transfer and the version request time out, a chip whose
// pins are refused stalls the pin command and leaves the pins as they were,
// a converter that is not there acknowledges nothing, a session killed
// mid-exchange left an answer waiting, and a chip plugged in again starts
// with its pins as at power-on.
class Ch341ChipModel final : private Ch341StreamTarget {
public:
    // The version a CH341 of today reports, unless chip-version= says another.
    static constexpr std::uint16_t VersionAnswer = 0x0030;

    // The converter's time is `clock`'s plus what the chip has spent on the
    // bus and in stream pauses, so a batch of writes takes the time it would
    // on the wire; a bulk exchange that is over sooner still takes a USB
    // round trip (SimBridge::FastestRoundTripUs).
    Ch341ChipModel(const SimOptions& options, const Clock& clock);

    usb::UsbResult exchange(std::span<const std::uint8_t> out, std::span<std::uint8_t> in);
    // One read of the bulk IN endpoint on its own: an answer left waiting,
    // or a time-out when there is none.
    usb::UsbResult readIn(std::span<std::uint8_t> buffer, std::size_t& got);
    usb::UsbResult controlIn(std::uint8_t request, std::span<std::uint8_t> data);

    SimConverter& converter() { return converter_; }
    std::uint32_t pins() const { return pins_; }
    std::uint32_t speed() const { return speed_; }
    const UsbTraffic& traffic() const { return traffic_; }
    void clearTraffic() { traffic_ = {}; }
    // The I2C transactions in the order they reached the converter.
    const std::vector<BusTransaction>& i2cTrace() const { return trace_; }
    void clearTrace() { trace_.clear(); }
    std::vector<std::string> faults() const;
    // The transaction count given by unplug-after has been reached.
    bool unplugDue() const { return unplugDue_; }
    // Plugged in again: powered afresh, so its pins and I2C clock are as at
    // power-on (a converter left in reset runs again), and unplug-after has
    // had its turn.
    void replugged();

private:
    // One exchange's packets and answer, in no time beyond the bus's.
    usb::UsbResult work(std::span<const std::uint8_t> out, std::span<std::uint8_t> in);
    // False when the chip stalls the command instead of changing its pins.
    bool setOutput(std::span<const std::uint8_t> packet);
    bool acknowledges(std::uint8_t address) const override;
    void transact(std::span<const std::uint8_t> write, std::span<std::uint8_t> read) override;
    void pause(std::uint32_t microseconds) override { traffic_.pauseUs += microseconds; }
    void setSpeed(std::uint32_t speed) override { speed_ = speed; }
    bool gone() const override { return unplugDue_; }
    void fault(std::string what);
    void countBus(std::size_t bytes);
    std::uint64_t nowUs() const;

    static constexpr std::uint32_t PowerOnSpeed = 1;          // 100 kHz
    static constexpr std::uint32_t PowerOnDirections = 0x0000FF;  // pins 7..0 outputs

    const Clock& clock_;
    const bool silent_;
    const bool pinsRefused_;
    const bool noConverter_;
    std::uint64_t roundTripUs_ = 0;  // what short exchanges were made up to a round trip
    SimConverter converter_;
    std::optional<std::uint64_t> unplugAfter_;
    std::optional<std::uint64_t> powerCutAfter_;
    const std::uint16_t version_;
    std::uint64_t transactions_ = 0;
    bool unplugDue_ = false;
    std::uint32_t pins_ = SimBridge::PowerOnPins;
    std::uint32_t directions_ = PowerOnDirections;
    std::uint32_t speed_ = PowerOnSpeed;
    Ch341StreamDecoder decoder_{*this};
    std::vector<std::string> faults_;  // besides the stream's
    std::vector<std::vector<std::uint8_t>> answers_;  // IN packets of the current transfer
    std::vector<std::uint8_t> unread_;                // IN bytes no host has read yet
    std::vector<BusTransaction> trace_;
    UsbTraffic traffic_;
};

}  // namespace cv1::sim
