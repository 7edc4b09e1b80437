// Any existing Setting.ini updated with any file path that is not refused.
// The path ends up as the key's value; every other line stays as it was, in
// its place; a second update with the same path changes nothing; reading the
// key gives the path back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "hubtool/hub_settings.h"

namespace {

std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t feed = text.find('\n');
        std::string_view line = text.substr(0, feed);
        text.remove_prefix(feed == std::string_view::npos ? text.size() : feed + 1);
        if (feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
    }
    return lines;
}

// Length of the longest common subsequence of two line lists.
std::size_t commonLines(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
    std::vector<std::size_t> row(b.size() + 1, 0);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = 0;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = a[i - 1] == b[j - 1] ? diagonal + 1 : std::max(row[j], row[j - 1]);
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks the key and how long the path is; the path follows,
    // the rest is the old file.
    if (size == 0 || size > 4096) return 0;
    const auto file = (data[0] & 1) != 0 ? cv1::hubtool::HubFile::Hub : cv1::hubtool::HubFile::Pd;
    const std::size_t pathLength = std::min<std::size_t>(data[0] >> 1, size - 1);
    const std::string path(reinterpret_cast<const char*>(data + 1), pathLength);
    const std::string_view old(reinterpret_cast<const char*>(data + 1 + pathLength), size - 1 - pathLength);
    if (cv1::hubtool::RefusedSettingPath(path)) {
        FUZZ_CHECK(path.find_first_of("\r\n") != std::string::npos);
        return 0;
    }
    const std::string_view key = cv1::hubtool::SettingKey(file);
    const std::string entry = std::string(key) + "=" + path;
    const std::string updated =
        cv1::hubtool::SetProfileValue(old, cv1::hubtool::SettingsSection, key, path);

    const auto oldLines = linesOf(old);
    const auto newLines = linesOf(updated);
    FUZZ_CHECK(std::find(newLines.begin(), newLines.end(), std::string_view(entry)) != newLines.end());
    // At most the key's own line is replaced; at most a header and the entry
    // are added.
    const std::size_t kept = commonLines(oldLines, newLines);
    FUZZ_CHECK(kept + 1 >= oldLines.size());
    FUZZ_CHECK(newLines.size() - kept <= 2);
    FUZZ_CHECK(cv1::hubtool::SetProfileValue(updated, cv1::hubtool::SettingsSection, key, path) == updated);
    // Read back as Windows reads it: without the blanks around it and one
    // pair of quotes around that.
    std::string_view value = path;
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    FUZZ_CHECK(cv1::hubtool::ProfileValue(updated, cv1::hubtool::SettingsSection, key) == value);
    return 0;
}
