#include "edid/edid_preset_names.h"

#include <algorithm>

namespace cv1::edid {

const std::array<std::string_view, 41> EdidPresetNames = {
    "Default",       "Customize",     "7680x4320@30",  "7680x2160@60",  "7680x2160@30",  "7680x1200@60",
    "7680x1080@60",  "7680x1080@30",  "5760x1200@60",  "5760x1080@60",  "4096x2160@60",  "3840x2160@120",
    "3840x2160@60",  "3840x2160@50",  "3840x2160@30",  "3840x1080@120", "3840x1080@60",  "2560x1600@120",
    "2560x1600@60",  "2560x1440@120", "2560x1440@60",  "2560x1200@60",  "2560x1080@60",  "2048x1536@60",
    "2048x1152@60",  "2048x2048@60",  "1920x4320@60",  "1920x3840@60",  "1920x3240@60",  "1920x2160@60",
    "1920x1600@60",  "1920x1440@60",  "1920x1200@60",  "1920x1080@120", "1920x1080@60",  "1680x1200@60",
    "1680x1080@60",  "1536x1536@60",  "1280x1080@60",  "1280x1024@60",  " 1280x720@60",
};

namespace {

int sortRank(unsigned char c) {
    if (c == ' ') return 0;
    if (c >= '0' && c <= '9') return 0x200 + (c - '0');
    if (c >= 'a' && c <= 'z') return 0x300 + (c - 'a');
    if (c >= 'A' && c <= 'Z') return 0x300 + (c - 'A');
    if (c >= 0x80) return 0x400 + c;
    return 0x100 + c;  // other signs
}

}  // namespace

bool ListTextLess(std::string_view left, std::string_view right) {
    const bool less = std::lexicographical_compare(
        left.begin(), left.end(), right.begin(), right.end(),
        [](char a, char b) { return sortRank(static_cast<unsigned char>(a)) < sortRank(static_cast<unsigned char>(b)); });
    if (less) return true;
    const bool greater = std::lexicographical_compare(
        right.begin(), right.end(), left.begin(), left.end(),
        [](char a, char b) { return sortRank(static_cast<unsigned char>(a)) < sortRank(static_cast<unsigned char>(b)); });
    if (greater) return false;
    // Texts equal but for letter case still need a fixed order.
    return left < right;
}

std::vector<std::string> SortedEdidPresetNames() {
    std::vector<std::string> names(EdidPresetNames.begin(), EdidPresetNames.end());
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return ListTextLess(a, b); });
    return names;
}

}  // namespace cv1::edid
