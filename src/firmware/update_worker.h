#pragma once

#include <mutex>
#include <optional>
#include <thread>

#include "converter/converter_arbiter.h"
#include "firmware/firmware_update.h"

namespace cv1::firmware {

// Runs one firmware update at a time on a thread of its own, reporting into
// `ProgressValue` and `ProgressCaption` only (its shares as it runs, then the
// end its result gives); it never touches a window. The GUI polls the cells;
// the converter's arbiter keeps everything else away from the converter
// until the worker gives its hold back.
class UpdateWorker {
public:
    UpdateWorker() = default;
    UpdateWorker(const UpdateWorker&) = delete;
    UpdateWorker& operator=(const UpdateWorker&) = delete;
    // Waits for a running update: the bus and the cells it uses must outlive it.
    ~UpdateWorker();

    // Starts programming `image` under `hold`, which the worker keeps until
    // the update has ended: whether an update runs is the arbiter's to say
    // (it holds ConverterWork::FirmwareUpdate), and it grants one such hold
    // at a time. The cells start over first: caption "Upgrade by", value 0.
    void start(ConverterBus& bus, Model model, FirmwareImage image, ConverterHold hold);
    // Blocks until the update has ended. Not for the GUI thread while it must
    // stay responsive.
    void wait();
    // How the last update ended, with the reason the core gives and the next
    // step for the window to word; nothing
    // while it runs or before the first.
    std::optional<DeviceResult> result() const;

private:
    mutable std::mutex resultMutex_;
    std::optional<DeviceResult> result_;
    std::thread thread_;
};

}  // namespace cv1::firmware
