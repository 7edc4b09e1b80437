#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace cv1 {

// The kinds of work that reach the converter, as the arbiter tells them apart.
enum class ConverterWork {
    // A firmware update on its worker thread; the window stays live meanwhile.
    FirmwareUpdate,
    // An EDID transfer or a reset, on the operation runner while every
    // window is disabled.
    Operation,
    // A run of the hub tool, on the operation runner while every window is
    // disabled. It talks to the hub, not the converter, so it may run beside
    // an update; the window's own work waits for it like for an operation.
    HubToolRun,
    // The connection round after an arrival: it reopens the bridge and reads
    // the firmware version.
    ConnectionArrival,
    // The connection round after a removal: it only changes what is shown.
    ConnectionRemoval,
    // A new I2C speed sent to the bridge.
    SpeedChange,
};

class ConverterArbiter;

// The right to use the converter for one piece of work, released when the
// hold ends.
class ConverterHold {
public:
    ConverterHold(ConverterHold&& other) noexcept;
    ConverterHold& operator=(ConverterHold&& other) noexcept;
    ConverterHold(const ConverterHold&) = delete;
    ConverterHold& operator=(const ConverterHold&) = delete;
    ~ConverterHold();

    // Gives the converter back before the hold's scope ends.
    void release();

private:
    friend class ConverterArbiter;
    ConverterHold(ConverterArbiter* arbiter, ConverterWork work) : arbiter_(arbiter), work_(work) {}

    ConverterArbiter* arbiter_ = nullptr;  // null: released
    ConverterWork work_;
};

// What asking for the converter gave: a hold, or the operator's text saying
// why the work has to wait.
struct ConverterGrant {
    std::optional<ConverterHold> hold;
    std::string refusal;

    explicit operator bool() const { return hold.has_value(); }
};

// Decides who uses the converter. Every piece of work asks here before it
// reaches the bridge and keeps its hold until it has ended, so that nothing
// interleaves with another's register sequences. Thread-safe: the update
// worker releases its hold on its own thread.
class ConverterArbiter {
public:
    // `what` names the work in a refusal ("EDID Set", "The reset").
    ConverterGrant tryBegin(ConverterWork work, const std::string& what = {});
    // Whether `work` holds the converter now.
    bool holding(ConverterWork work) const;
    // Whether anything does.
    bool busy() const;

private:
    friend class ConverterHold;
    void end(ConverterWork work);

    mutable std::mutex mutex_;
    // At most an update and one piece of the window's work at a time.
    std::vector<ConverterWork> holders_;
};

}  // namespace cv1
