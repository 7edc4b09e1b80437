#pragma once

#include <cstdint>
#include <string>

#include "converter/state_cells.h"
#include "operator/operator.h"
#include "vocabulary/device_result.h"
#include "vocabulary/progress_mark.h"

namespace cv1::firmware {

// An update's progress into `ProgressCaption` and `ProgressValue`, which the
// window's timer 2 polls. The caption is set before the value, so that a
// share is never read under the caption of the phase before. The value above
// a share is the update's end, and only its result says which end: shares
// above 100 are not taken for one.
class StateCellsProgress final : public ProgressDisplay {
public:
    explicit StateCellsProgress(StateCells& cells) : cells_(cells) {}

    void ShowProgress(const std::string& text, std::int32_t percent) override {
        if (percent > ProgressMark::Full) return;
        cells_.ProgressCaption.set(text);
        cells_.ProgressValue.store(percent);
    }
    // The end the window shows: verified, or failed whatever the reason. The
    // caption stays, as the window shows it at 100 once more.
    void ended(const DeviceResult& result) {
        cells_.ProgressValue.store(result.succeeded() ? ProgressMark::Verified : ProgressMark::Failed);
    }

private:
    StateCells& cells_;
};

}  // namespace cv1::firmware
