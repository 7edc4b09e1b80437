#pragma once

#include <stop_token>
#include <thread>

namespace cv1::cli {

// While it lives, Ctrl-C asks `source` to stop instead of ending the program,
// so that a line of converters can end cleanly: no update is cut between erase
// and program. The signal only sets a flag; a thread of its own passes it on.
class InterruptWatch {
public:
    explicit InterruptWatch(std::stop_source source);
    ~InterruptWatch();

    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

private:
    void (*previous_)(int);
    std::jthread watcher_;
};

}  // namespace cv1::cli
