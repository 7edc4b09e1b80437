#include "backends/tracing_bridge.h"

#include <cstdio>
#include <stdexcept>

#include "platform/utf8_path.h"

namespace cv1 {

namespace {

std::string hex(std::span<const std::uint8_t> bytes) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        text += Digits[byte >> 4];
        text += Digits[byte & 15];
    }
    return text;
}

std::string word(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

const char* outcome(bool ok) { return ok ? "ok" : "failed"; }

}  // namespace

TracingBridge::TracingBridge(std::unique_ptr<Bridge> inner, const std::string& traceFile)
    : ForwardingBridge(*inner),
      owned_(std::move(inner)),
      file_(platform::pathFromUtf8(traceFile)),
      start_(std::chrono::steady_clock::now()) {
    if (!file_) throw std::runtime_error("cannot write the trace file " + traceFile);
    if (const std::string problem = loadProblem(); !problem.empty()) line("load problem: " + problem);
}

void TracingBridge::line(const std::string& text) {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%lld.%06lld ", static_cast<long long>(elapsed / 1'000'000),
                  static_cast<long long>(elapsed % 1'000'000));
    std::lock_guard lock(mutex_);
    file_ << stamp << text << '\n';
    file_.flush();
}

bool TracingBridge::CH341SetDeviceNotify(std::uint32_t index, DeviceNotifyRoutine routine) {
    DeviceNotifyRoutine traced;
    if (routine)
        traced = [this, routine = std::move(routine)](std::uint32_t event) {
            line("notify event=" + std::to_string(event));
            routine(event);
        };
    const bool ok = inner().CH341SetDeviceNotify(index, std::move(traced));
    line("CH341SetDeviceNotify index=" + std::to_string(index) + " -> " + outcome(ok));
    return ok;
}

bool TracingBridge::CH341OpenDevice(std::uint32_t index) {
    const bool ok = inner().CH341OpenDevice(index);
    std::string text = "CH341OpenDevice index=" + std::to_string(index) + " -> " + outcome(ok);
    if (!ok) text += " (" + inner().loadProblem() + ")";
    line(text);
    return ok;
}

void TracingBridge::CH341CloseDevice(std::uint32_t index) {
    inner().CH341CloseDevice(index);
    line("CH341CloseDevice index=" + std::to_string(index));
}

std::uint32_t TracingBridge::CH341GetVerIC(std::uint32_t index) {
    const std::uint32_t version = inner().CH341GetVerIC(index);
    line("CH341GetVerIC index=" + std::to_string(index) + " -> " + word(version));
    return version;
}

bool TracingBridge::CH341SetStream(std::uint32_t index, std::uint32_t mode) {
    const bool ok = inner().CH341SetStream(index, mode);
    line("CH341SetStream index=" + std::to_string(index) + " mode=" + word(mode) + " -> " + outcome(ok));
    return ok;
}

bool TracingBridge::CH341StreamI2C(std::uint32_t index, std::span<const std::uint8_t> write,
                                   std::span<std::uint8_t> read) {
    const bool ok = inner().CH341StreamI2C(index, write, read);
    std::string text = "CH341StreamI2C index=" + std::to_string(index) + " write=" + hex(write) +
                       " read=" + std::to_string(read.size()) + " -> " + outcome(ok);
    if (ok && !read.empty()) text += " " + hex(read);
    line(text);
    return ok;
}

bool TracingBridge::CH341GetInput(std::uint32_t index, std::uint32_t& pinStates) {
    const bool ok = inner().CH341GetInput(index, pinStates);
    line("CH341GetInput index=" + std::to_string(index) + " -> " + outcome(ok) + " pins=" + word(pinStates));
    return ok;
}

bool TracingBridge::CH341SetOutput(std::uint32_t index, std::uint32_t enable, std::uint32_t directionMask,
                                   std::uint32_t data) {
    const bool ok = inner().CH341SetOutput(index, enable, directionMask, data);
    line("CH341SetOutput index=" + std::to_string(index) + " enable=" + word(enable) + " direction=" +
         word(directionMask) + " data=" + word(data) + " -> " + outcome(ok));
    return ok;
}

void TracingBridge::reload() {
    inner().reload();
    line("reload");
}

void TracingBridge::beginBatch() {
    inner().beginBatch();
    line("beginBatch");
}

void TracingBridge::endBatch() {
    inner().endBatch();
    line("endBatch");
}

void TracingBridge::flush() {
    inner().flush();
    line("flush");
}

void TracingBridge::pauseStream(std::uint32_t microseconds) {
    inner().pauseStream(microseconds);
    line("pauseStream us=" + std::to_string(microseconds));
}

bool TracingBridge::queueStreamI2C(std::uint32_t index, std::span<const std::uint8_t> write,
                                   std::span<std::uint8_t> read) {
    const bool queued = inner().queueStreamI2C(index, write, read);
    // The answer may arrive only with the next flush, so it is not shown here.
    line("queueStreamI2C index=" + std::to_string(index) + " write=" + hex(write) +
         " read=" + std::to_string(read.size()));
    return queued;
}

std::uint64_t TracingBridge::takeUnansweredQueued() {
    const std::uint64_t unanswered = inner().takeUnansweredQueued();
    // Only a count that says something is worth a line.
    if (unanswered != 0) line("unanswered queued transactions: " + std::to_string(unanswered));
    return unanswered;
}

void TracingBridge::useCombined(bool use) {
    inner().useCombined(use);
    line(std::string("useCombined ") + (use ? "on" : "off") + " -> " +
         (inner().combinesAccesses() ? "combined" : "one call per access"));
}

void TracingBridge::note(const std::string& text) { line("note " + text); }

}  // namespace cv1
