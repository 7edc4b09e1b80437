#include "firmware/update_worker.h"

#include <exception>
#include <utility>

#include "firmware/state_cells_progress.h"

namespace cv1::firmware {

UpdateWorker::~UpdateWorker() { wait(); }

void UpdateWorker::wait() {
    if (thread_.joinable()) thread_.join();
}

std::optional<DeviceResult> UpdateWorker::result() const {
    std::lock_guard lock(resultMutex_);
    return result_;
}

void UpdateWorker::start(ConverterBus& bus, Model model, FirmwareImage image, ConverterHold hold) {
    // The hold proves the update before has given the converter back; its
    // thread has ended or is about to.
    wait();
    // The cells still hold the previous update's end (102 or 200 once the
    // window has shown it), and the worker writes nothing until its erase has
    // ended: timer 2 would take that end for this update's. The new update
    // starts at 0, so only its own end can end the display, even when it
    // fails at once.
    StateCellsProgress(bus.cells()).ShowProgress(ProgrammingCaption, 0);
    {
        std::lock_guard lock(resultMutex_);
        result_.reset();
    }
    thread_ = std::thread([this, &bus, model, image = std::move(image), hold = std::move(hold)]() mutable {
        StateCellsProgress progress(bus.cells());
        DeviceResult ended;
        try {
            ended = RunFirmwareUpdate(bus, model, image, progress);
        } catch (const std::exception& error) {
            // Whatever went wrong, the update did not succeed.
            ended = DeviceResult::failure(error.what());
        } catch (...) {
            ended = DeviceResult::failure(FailedText);
        }
        {
            std::lock_guard lock(resultMutex_);
            result_ = ended;
        }
        // The end comes last, after the result: the window that reads it
        // finds the reason waiting.
        progress.ended(ended);
        hold.release();
    });
}

}  // namespace cv1::firmware
