#include "converter/converter_arbiter.h"

#include <algorithm>
#include <utility>

namespace cv1 {

namespace {

constexpr char UpdateRunningText[] = "A firmware update is already running. Wait until it has ended.";
constexpr char OperationRunningText[] =
    "Another operation is still using the converter. Wait for it to end, then try again.";

std::string WaitForUpdateText(const std::string& what) {
    return what + " has to wait: the converter's firmware is being updated. Try again when the update has ended.";
}

// Work that may begin while an update runs: an update leaves the window live,
// and these talk to no converter (a removal only changes what is shown).
bool MayRunBesideUpdate(ConverterWork work) {
    return work == ConverterWork::ConnectionRemoval || work == ConverterWork::HubToolRun;
}

}  // namespace

ConverterHold::ConverterHold(ConverterHold&& other) noexcept
    : arbiter_(std::exchange(other.arbiter_, nullptr)), work_(other.work_) {}

ConverterHold& ConverterHold::operator=(ConverterHold&& other) noexcept {
    if (this != &other) {
        release();
        arbiter_ = std::exchange(other.arbiter_, nullptr);
        work_ = other.work_;
    }
    return *this;
}

ConverterHold::~ConverterHold() { release(); }

void ConverterHold::release() {
    if (ConverterArbiter* arbiter = std::exchange(arbiter_, nullptr)) arbiter->end(work_);
}

ConverterGrant ConverterArbiter::tryBegin(ConverterWork work, const std::string& what) {
    std::lock_guard lock(mutex_);
    for (ConverterWork holder : holders_) {
        if (holder != ConverterWork::FirmwareUpdate) return {std::nullopt, OperationRunningText};
        if (MayRunBesideUpdate(work)) continue;
        if (work == ConverterWork::FirmwareUpdate) return {std::nullopt, UpdateRunningText};
        return {std::nullopt, WaitForUpdateText(what)};
    }
    holders_.push_back(work);
    return {ConverterHold(this, work), {}};
}

bool ConverterArbiter::holding(ConverterWork work) const {
    std::lock_guard lock(mutex_);
    return std::find(holders_.begin(), holders_.end(), work) != holders_.end();
}

bool ConverterArbiter::busy() const {
    std::lock_guard lock(mutex_);
    return !holders_.empty();
}

void ConverterArbiter::end(ConverterWork work) {
    std::lock_guard lock(mutex_);
    if (const auto held = std::find(holders_.begin(), holders_.end(), work); held != holders_.end()) holders_.erase(held);
}

}  // namespace cv1
