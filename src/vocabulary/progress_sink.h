#pragma once

#include <atomic>
#include <cstdint>

namespace cv1 {

// Where a long device operation reports how far it has come, in percent of the
// current phase (0 to 100).
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void reportProgress(std::int32_t percent) = 0;
};

// Reports into a shared cell such as `ProgressValue`, which the GUI polls.
class ProgressCellSink final : public ProgressSink {
public:
    explicit ProgressCellSink(std::atomic<std::int32_t>& cell) : cell_(cell) {}
    void reportProgress(std::int32_t percent) override { cell_.store(percent); }

private:
    std::atomic<std::int32_t>& cell_;
};

// For callers that do not show progress.
class NoProgress final : public ProgressSink {
public:
    void reportProgress(std::int32_t) override {}
};

}  // namespace cv1
