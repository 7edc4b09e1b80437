#include "firmware/update_worker.h"

#include <stdexcept>
#include <utility>

namespace cv1::firmware {

UpdateWorker::~UpdateWorker() { wait(); }

void UpdateWorker::wait() {
    if (thread_.joinable()) thread_.join();
}

void UpdateWorker::start(ConverterBus& bus, Model model, FirmwareImage image) {
    if (running()) throw std::logic_error("a firmware update is already running");
    wait();
    running_.store(true);
    thread_ = std::thread([this, &bus, model, image = std::move(image)] {
        StateCellsReport report(bus.cells());
        try {
            RunFirmwareUpdate(bus, model, image, report);
        } catch (...) {
            // Whatever went wrong, the update did not succeed, and the GUI
            // learns it from the cell it polls.
            report.reportProgress(UpdateEnd::Failed);
        }
        running_.store(false);
    });
}

}  // namespace cv1::firmware
