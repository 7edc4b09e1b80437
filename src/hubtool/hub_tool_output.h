#pragma once

#include <string>
#include <string_view>

namespace cv1::hubtool {

// What the USB 3.0 window's status line (1057) and bar (1016) show after a
// line of the hub tool was recognised.
struct HubToolStatus {
    std::string text;
    int barPosition = 0;
    bool shown = false;
};

// Whoever shows a hub tool run: the USB 3.0 window, or cv1 on a terminal.
// Calls come from the thread that runs the tool, in the order of the output.
class HubToolObserver {
public:
    virtual ~HubToolObserver() = default;
    virtual void showStatus(const HubToolStatus& status) = 0;
    // The run has ended: the progress window gets `progressText` and a bar
    // position of 102, and is hidden.
    virtual void endRun(const std::string& progressText) = 0;
};

// A piece as read from the pipe without its leading carriage returns, then
// its leading line feeds (in that order: "\r\n\r\n" keeps "\r\n").
std::string_view TrimChunk(std::string_view piece);

// Follows the output of one run piece by piece: collects it in order and
// turns the lines the tool is known to print into status updates. The phase
// and the step start afresh with every reader.
class HubToolOutputReader {
public:
    // Without an observer the reader only collects.
    explicit HubToolOutputReader(HubToolObserver* observer) : observer_(observer) {}

    void addPiece(std::string_view piece);

    const std::string& output() const { return output_; }
    const std::string& chunk() const { return chunk_; }
    const std::string& phase() const { return phase_; }
    int step() const { return step_; }

private:
    void recognise();

    HubToolObserver* observer_;
    std::string output_;
    std::string chunk_;
    std::string phase_;
    int step_ = 0;
};

}  // namespace cv1::hubtool
