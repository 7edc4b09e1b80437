#pragma once

#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "bridge/forwarding_bridge.h"

namespace cv1 {

// Writes every call to the bridge behind it into a text file, one call a line:
// seconds since the trace began (monotonic, to the microsecond), the call, its
// arguments and its result, bytes in hex. What an operator sends in when the
// program misbehaves on a real device.
//   0.001250 CH341StreamI2C index=0 write=9E5A10 read=0 -> ok
//   0.002710 CH341StreamI2C index=0 write=9E5F20 read=32 -> ok FFFF...
//   0.003002 notify event=0
class TracingBridge final : public ForwardingBridge {
public:
    // Throws std::runtime_error when the file cannot be written.
    TracingBridge(std::unique_ptr<Bridge> inner, const std::string& traceFile);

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

    void beginBatch() override;
    void endBatch() override;
    void flush() override;
    void pauseStream(std::uint32_t microseconds) override;
    bool queueStreamI2C(std::uint32_t index, std::span<const std::uint8_t> write,
                        std::span<std::uint8_t> read) override;
    std::uint64_t takeUnansweredQueued() override;
    void useCombined(bool use) override;
    // The line goes into the trace, and no further.
    void note(const std::string& text) override;

private:
    void line(const std::string& text);

    std::unique_ptr<Bridge> owned_;
    std::mutex mutex_;
    std::ofstream file_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace cv1
