/*
 * Passes Ctrl-C on in two steps: the signal handler sets a flag, and a polling thread turns it
 * into one stop request and one message. The flag is shared by the whole process, so watches
 * should not overlap.
 */
#include "cli/interrupt_watch.h"

#include <chrono>
#include <csignal>
#include <cstdio>

namespace cv1::cli {

namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void noteInterrupt(int) { interrupted = 1; }

// How often the flag is looked at: quick enough for a hand on Ctrl-C.
constexpr auto PollInterval = std::chrono::milliseconds(50);

}  // namespace

InterruptWatch::InterruptWatch(std::stop_source source) : previous_(std::signal(SIGINT, noteInterrupt)) {
    // Forgets a Ctrl-C noted during an earlier watch.
    interrupted = 0;
    watcher_ = std::jthread([source](std::stop_token ended) mutable {
        while (!ended.stop_requested()) {
            if (interrupted && !source.stop_requested()) {
                std::fputs("Stopping: units not yet started are left alone; an update that has begun runs to its "
                           "end.\n",
                           stderr);
                source.request_stop();
            }
            std::this_thread::sleep_for(PollInterval);
        }
    });
}

InterruptWatch::~InterruptWatch() {
    // The thread has ended before the previous handler is restored.
    watcher_.request_stop();
    watcher_.join();
    std::signal(SIGINT, previous_);
}

}  // namespace cv1::cli
