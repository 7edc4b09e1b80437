#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "firmware/firmware_update.h"

namespace cv1::cli {

// Shows a long device operation's progress on standard error: on a terminal
// one line that redraws in place ("Upgrade by  42% [########            ]"),
// elsewhere a plain line at every tenth of the way ("Upgrade by 40%").
// Values above 100 (an update's end) are not shown.
class ProgressLine final : public firmware::UpdateReport {
public:
    explicit ProgressLine(std::FILE* out, std::string caption = {});
    ~ProgressLine() override;

    void setCaption(const std::string& caption) override;
    void reportProgress(std::int32_t percent) override;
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
