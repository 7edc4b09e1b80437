#include "hubtool/hub_tool_verdict.h"

namespace cv1::hubtool {
namespace {

constexpr std::string_view HubMarker = "Hub[1] FW Version is ";
constexpr std::string_view PdMarker = "PD FW Version is ";
constexpr std::size_t HubPartLength = 25;
constexpr std::size_t PdPartLength = 28;
constexpr std::string_view NoVersion = "VER...";
constexpr std::string_view PassEnding = "Return_Value = 0x1\r\n";

// The first `count` characters of UTF-8 `text`, never cutting one in half.
std::string_view leadingCharacters(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    while (end < text.size() && count > 0) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        --count;
    }
    return text.substr(0, end);
}

}  // namespace

VersionLine ScanVersionLine(std::string_view output) {
    const std::size_t hub = output.find(HubMarker);
    if (hub == std::string_view::npos) return {std::string(NoVersion), false};
    const std::size_t pd = output.find(PdMarker);
    const std::string_view pdPart = leadingCharacters(pd == std::string_view::npos ? output : output.substr(pd), PdPartLength);
    std::string line(leadingCharacters(output.substr(hub), HubPartLength));
    line += " , ";
    line += pdPart;
    return {line, true};
}

bool UpdatePassed(std::string_view output) { return output.ends_with(PassEnding); }

std::string UpdateFailureReason(const HubToolRun& run) {
    if (!run.problem.empty()) return run.problem;
    if (run.output.empty())
        return "the hub tool ended without a word (exit code " + std::to_string(run.exitCode) +
               "); the hub and PD firmware were not updated";
    return "the hub tool's output did not end with \"Return_Value = 0x1\" (exit code " +
           std::to_string(run.exitCode) + "); the hub or PD firmware was not updated";
}

std::string ScanFailureReason(const HubToolRun& run) {
    if (!run.problem.empty()) return run.problem;
    return "the hub tool printed no \"Hub[1] FW Version is \"; check that the converter's USB 3.0 hub is "
           "connected, then scan again";
}

}  // namespace cv1::hubtool
