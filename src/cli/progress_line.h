#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "operator/operator.h"

namespace cv1::cli {

// Shows the phases of a long device operation (an update's, a flash read's)
// on standard error: on a terminal one line that redraws in place ("Upgrade
// by  42% [########            ]"), elsewhere a plain line at every tenth of
// the way ("Upgrade by 40%"). A new caption starts a line of its own; a
// caption alone (a share below 0) shows nothing yet, and above 100 the line
// ends, as the window hides.
class ProgressLine final : public ProgressDisplay {
public:
    explicit ProgressLine(std::FILE* out);
    ~ProgressLine() override;

    void ShowProgress(const std::string& caption, std::int32_t percent) override;
    // Ends the redrawn line so that what follows starts on a line of its own.
    void finish();

private:
    std::FILE* out_;
    bool terminal_;
    bool lineOpen_ = false;
    std::string caption_;
    std::int32_t shown_ = -1;
};

}  // namespace cv1::cli
