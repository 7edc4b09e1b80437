#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "converter/converter_found.h"
#include "vocabulary/model.h"
#include "vocabulary/progress_mark.h"

namespace cv1 {

// Device events as the bridge reports them, stored in `DeviceNotifyState`.
enum class DeviceEvent : std::int32_t { Removed = 0, RemovePending = 1, Arrived = 3 };

// The event's number as the bridge's notify routine receives it.
constexpr std::uint32_t eventCode(DeviceEvent event) { return static_cast<std::uint32_t>(event); }

// Words shown before the firmware-update percentage. The update worker replaces
// them while the GUI copies them, so every access takes the lock.
class ProgressCaptionCell {
public:
    std::string get() const {
        std::lock_guard lock(mutex_);
        return text_;
    }
    void set(std::string text) {
        std::lock_guard lock(mutex_);
        text_ = std::move(text);
    }

private:
    mutable std::mutex mutex_;
    std::string text_ = "Upgrade by";
};

// The model a converter's firmware version showed, or none. An atomic
// optional is not lock-free everywhere (clang calls a library for it), so the
// cell keeps the model's number, or NoModel.
class ReportedModelCell {
public:
    std::optional<Model> load() const {
        const std::int8_t value = value_.load();
        if (value == NoModel) return std::nullopt;
        return static_cast<Model>(value);
    }
    void store(std::optional<Model> model) { value_.store(model ? static_cast<std::int8_t>(*model) : NoModel); }

private:
    static constexpr std::int8_t NoModel = -1;
    std::atomic<std::int8_t> value_{NoModel};
};

// The state that the GUI thread, the firmware-update worker and the bridge's
// notification thread share. One object per program run, passed to whoever
// needs it; atomics because those threads read and write the cells without
// further coordination.
struct StateCells {
    std::atomic<DeviceEvent> DeviceNotifyState{DeviceEvent::Removed};
    std::atomic<std::uint32_t> ChipVersion{0};
    std::atomic<std::int32_t> ConverterConnected{0};
    std::atomic<Model> ModelFlag{Model::Emulator};
    // The model the firmware version showed in the last connection round that
    // acted; none where it showed none (no firmware, no converter, no bridge).
    // ModelFlag is the model work goes by, which the operator may choose
    // otherwise; what the converter keeps is read through this one.
    ReportedModelCell ReportedModel;
    std::atomic<std::int32_t> StudyPrepPending{0};
    std::atomic<std::int32_t> ProgressValue{0};
    // What the last connection round found behind the bridge.
    std::atomic<ConverterFound> Found{ConverterFound::NotRead};
    // Set by work after which the converter runs other firmware than the
    // connection round last read (an update, or the window after a failed
    // one): the next connection round reads it again.
    std::atomic<bool> ConverterRestarted{false};
    // How many removals the bridge has reported: unlike DeviceNotifyState, a
    // removal followed at once by an arrival still shows here, so work that
    // compares the count before and after knows the bridge went away.
    std::atomic<std::uint32_t> BridgeRemovals{0};
    ProgressCaptionCell ProgressCaption;
};

// The bridge's notification routine: stores events 0, 1 and 3, ignores
// others, and counts the removals.
void OnDeviceNotify(StateCells& cells, std::uint32_t eventStatus);

}  // namespace cv1
