// How long a line's units wait for their progress rows: the same changes
// (three units reporting every share of an update, 3 x 300 changes) shown
// straight on a display that takes DRAW_MS a redraw, as a Windows console
// takes milliseconds a line, and through the drawing thread cv1 uses. Prints
// the time the units spent in their calls and how many redraws were made.
//
//   line_display_bench [--draw-ms MS] [--changes N]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cli/line_display.h"

using namespace cv1;

namespace {

// A display that takes its time for every redraw.
class ConsoleLikeDisplay final : public cli::LineDisplay {
public:
    ConsoleLikeDisplay(std::chrono::microseconds drawTime, int& redraws) : drawTime_(drawTime), redraws_(redraws) {}
    void show(const std::vector<cli::UnitRecord>&, std::size_t) override {
        std::this_thread::sleep_for(drawTime_);
        ++redraws_;
    }

private:
    std::chrono::microseconds drawTime_;
    int& redraws_;
};

// The units' time in their calls, in seconds.
double feed(cli::LineDisplay& display, int changes) {
    std::vector<cli::UnitRecord> records(3);
    const auto start = std::chrono::steady_clock::now();
    for (int change = 0; change < changes; ++change) {
        const std::size_t unit = static_cast<std::size_t>(change) % records.size();
        records[unit].percent = change * 100 / changes;
        display.show(records, unit);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    double drawMs = 5;
    int changes = 900;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--draw-ms") drawMs = std::atof(argv[i + 1]);
        else if (option == "--changes") changes = std::atoi(argv[i + 1]);
    }
    const auto drawTime = std::chrono::microseconds(static_cast<long>(drawMs * 1000));

    int straightRedraws = 0;
    ConsoleLikeDisplay straight(drawTime, straightRedraws);
    const double straightSeconds = feed(straight, changes);

    int threadRedraws = 0;
    double threadSeconds = 0;
    {
        cli::DrawingThread thread(std::make_unique<ConsoleLikeDisplay>(drawTime, threadRedraws),
                                  cli::DrawingThread::Redraw::Latest, cli::TerminalRedrawInterval);
        threadSeconds = feed(thread, changes);
    }
    std::printf("%d changes, %.1f ms a redraw\n", changes, drawMs);
    std::printf("straight:           units waited %8.3f s, %d redraws\n", straightSeconds, straightRedraws);
    std::printf("on a drawing thread: units waited %8.3f s, %d redraws\n", threadSeconds, threadRedraws);
    return 0;
}
