#pragma once

#include <string>

#include "operator/operator.h"

namespace cv1::transfer {

// Hides the progress window when the scope ends, however it ends, so that no
// failed transfer leaves the window standing over the main window.
class ProgressHider {
public:
    ProgressHider(ProgressDisplay& progress, std::string text, std::int32_t percent)
        : progress_(progress), text_(std::move(text)), percent_(percent) {}
    ~ProgressHider() { progress_.ShowProgress(text_, percent_); }

    ProgressHider(const ProgressHider&) = delete;
    ProgressHider& operator=(const ProgressHider&) = delete;

private:
    ProgressDisplay& progress_;
    std::string text_;
    std::int32_t percent_;
};

}  // namespace cv1::transfer
