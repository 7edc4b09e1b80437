#include "firmware/update_worker.h"

#include <exception>
#include <utility>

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
    StateCells& cells = bus.cells();
    cells.ProgressCaption.set(ProgrammingCaption);
    cells.ProgressValue.store(0);
    {
        std::lock_guard lock(resultMutex_);
        result_.reset();
    }
    thread_ = std::thread([this, &bus, model, image = std::move(image), hold = std::move(hold)]() mutable {
        StateCellsReport report(bus.cells());
        DeviceResult ended;
        try {
            ended = RunFirmwareUpdate(bus, model, image, report);
        } catch (const std::exception& error) {
            // Whatever went wrong, the update did not succeed, and the GUI
            // learns it from the cell it polls.
            ended = DeviceResult::failure(error.what());
            report.reportEnd(UpdateEnd::Failed);
        } catch (...) {
            ended = DeviceResult::failure(FailedText);
            report.reportEnd(UpdateEnd::Failed);
        }
        {
            std::lock_guard lock(resultMutex_);
            result_ = std::move(ended);
        }
        hold.release();
    });
}

}  // namespace cv1::firmware
