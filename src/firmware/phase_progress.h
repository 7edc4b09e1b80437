#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "operator/operator.h"
#include "vocabulary/progress_mark.h"
#include "vocabulary/progress_sink.h"

namespace cv1::firmware {

// One phase of an update or a flash read as the flash loops see it: they
// report a bare share, and the operator reads it under the phase's caption
// ("Upgrade by 42%"). The last share shown is kept, so that a reason can say
// how far the phase had come when it stopped.
class PhaseProgress final : public ProgressSink {
public:
    PhaseProgress(ProgressDisplay& display, std::string caption) : display_(display), caption_(std::move(caption)) {}

    void reportProgress(std::int32_t percent) override {
        if (percent >= 0 && percent <= ProgressMark::Full) last_ = percent;
        display_.ShowProgress(caption_, percent);
    }
    std::int32_t last() const { return last_; }

private:
    ProgressDisplay& display_;
    std::string caption_;
    std::int32_t last_ = 0;
};

}  // namespace cv1::firmware
