#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "cli/line_display.h"
#include "operator/operator.h"
#include "platform/terminal.h"

namespace cv1::cli {

// The meter of one converter's long device operation (an update's, a flash
// read's) on standard error: on a terminal one line that redraws in place
// ("Upgrade by  42% [########            ]"), elsewhere a plain line at every
// tenth of the way ("Upgrade by 40%"). A new caption starts a meter of its
// own; a caption alone (a share below 0) shows nothing yet, and above 100 the
// meter ends, as the window hides.
//
// It is drawn on the worker's own thread, so a terminal's meter is redrawn at
// most once a RedrawInterval: a new caption and the end of the way at once,
// the shares between only when the interval has passed; the share last
// given is drawn before the meter ends. It is cut to the terminal's width,
// so that the redraw stays on its one line.
class ProgressMeter final : public ProgressDisplay {
public:
    using Now = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds RedrawInterval{100};

    explicit ProgressMeter(std::FILE* out);
    // `terminal`, its width and the time as given, for the tests.
    ProgressMeter(std::FILE* out, bool terminal, ColumnsNow columns, Now now);
    ~ProgressMeter() override;

    void ShowProgress(const std::string& caption, std::int32_t percent) override;
    // Ends the meter so that what follows starts on a line of its own.
    void finish();

private:
    void draw(std::int32_t percent);

    std::FILE* out_;
    bool terminal_;
    ColumnsNow columns_;
    Now now_;
    platform::TerminalRows rows_;
    bool showing_ = false;
    std::string caption_;
    std::int32_t shown_ = -1;
    std::optional<std::int32_t> waiting_;  // a share not drawn yet
    std::chrono::steady_clock::time_point drawnAt_{};
};

}  // namespace cv1::cli
