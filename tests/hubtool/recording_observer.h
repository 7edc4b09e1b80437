#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "hubtool/hub_tool_output.h"

namespace cv1::hubtool {
inline bool operator==(const HubToolStatus& a, const HubToolStatus& b) {
    return a.text == b.text && a.barPosition == b.barPosition && a.shown == b.shown;
}
inline void PrintTo(const HubToolStatus& status, std::ostream* out) {
    *out << "{" << testing::PrintToString(status.text) << ", " << status.barPosition << ", "
         << (status.shown ? "shown" : "hidden") << "}";
}
}  // namespace cv1::hubtool

namespace cv1::test {

// Keeps everything a run showed, in order.
class RecordingObserver final : public hubtool::HubToolObserver {
public:
    void showStatus(const hubtool::HubToolStatus& status) override { statuses.push_back(status); }
    void endRun(const std::string& progressText) override { endings.push_back(progressText); }

    std::vector<hubtool::HubToolStatus> statuses;
    std::vector<std::string> endings;
};

}  // namespace cv1::test
