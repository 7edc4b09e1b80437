#pragma once

#include <string>
#include <vector>

namespace cv1::test {

// The EDID list exactly as the operator sees it: a blank before digits before
// letters, whatever the toolkit's own sorting would do.
inline const std::vector<std::string>& EdidListOperatorOrder() {
    static const std::vector<std::string> order = {
        " 1280x720@60",  "1280x1024@60",  "1280x1080@60",  "1536x1536@60",  "1680x1080@60",  "1680x1200@60",
        "1920x1080@120", "1920x1080@60",  "1920x1200@60",  "1920x1440@60",  "1920x1600@60",  "1920x2160@60",
        "1920x3240@60",  "1920x3840@60",  "1920x4320@60",  "2048x1152@60",  "2048x1536@60",  "2048x2048@60",
        "2560x1080@60",  "2560x1200@60",  "2560x1440@120", "2560x1440@60",  "2560x1600@120", "2560x1600@60",
        "3840x1080@120", "3840x1080@60",  "3840x2160@120", "3840x2160@30",  "3840x2160@50",  "3840x2160@60",
        "4096x2160@60",  "5760x1080@60",  "5760x1200@60",  "7680x1080@30",  "7680x1080@60",  "7680x1200@60",
        "7680x2160@30",  "7680x2160@60",  "7680x4320@30",  "Customize",     "Default"};
    return order;
}

}  // namespace cv1::test
