#pragma once

#include <atomic>
#include <thread>

#include "firmware/firmware_update.h"

namespace cv1::firmware {

// Runs one firmware update at a time on a thread of its own, reporting into
// `ProgressValue` and `ProgressCaption` only; it never touches a window. The
// GUI polls the cells and asks `running()` before it lets anything else reach
// the converter.
class UpdateWorker {
public:
    UpdateWorker() = default;
    UpdateWorker(const UpdateWorker&) = delete;
    UpdateWorker& operator=(const UpdateWorker&) = delete;
    // Waits for a running update: the bus and the cells it uses must outlive it.
    ~UpdateWorker();

    // Starts programming `image`; the caller has made sure none is running.
    // The cells start over first: caption "Upgrade by", value 0.
    void start(ConverterBus& bus, Model model, FirmwareImage image);
    bool running() const { return running_.load(); }
    // Blocks until the update has ended. Not for the GUI thread while it must
    // stay responsive.
    void wait();

private:
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace cv1::firmware
