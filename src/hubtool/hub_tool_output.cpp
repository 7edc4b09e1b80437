#include "hubtool/hub_tool_output.h"

#include <array>

namespace cv1::hubtool {
namespace {

enum class PhaseRule {
    SetAfterShowing,  // the chunk is shown alone, then becomes the phase
    Keep,
    SetBefore,
};

struct KnownLine {
    std::string_view prefix;
    PhaseRule rule;
    std::string_view phase;
};

// In the order they are tried; the first prefix that starts the chunk decides.
constexpr std::array<KnownLine, 7> CountedLines{{
    {"Hub[1]_FW_Update_Start...", PhaseRule::SetAfterShowing, "Hub[1]_FW_Update_Start..."},
    {"    erasing...", PhaseRule::Keep, {}},
    {"    Writing...", PhaseRule::Keep, {}},
    {"    Checking..", PhaseRule::Keep, {}},
    {"PD_FW_Update_Start...", PhaseRule::SetBefore, "PD_FW_Update_Start..."},
    {"    Write_FW_to_30000 ...", PhaseRule::SetBefore, "PD_FW_Update_Start block 1..."},
    {"    Write_FW_to_20000 ...", PhaseRule::SetBefore, "PD_FW_Update_Start block 2..."},
}};

constexpr std::string_view PassLine = "Return_Value = 0x1";
constexpr std::string_view PassPhase = "Update PASS  ";
// Past the end of the bar: the status line and bar go away.
constexpr int PassBarPosition = 101;
// The bar stops at 100; counted lines beyond it hide the status line and bar.
constexpr int LastShownStep = 100;

}  // namespace

std::string_view TrimChunk(std::string_view piece) {
    while (!piece.empty() && piece.front() == '\r') piece.remove_prefix(1);
    while (!piece.empty() && piece.front() == '\n') piece.remove_prefix(1);
    return piece;
}

void HubToolOutputReader::addPiece(std::string_view piece) {
    output_.append(piece);
    chunk_ = TrimChunk(piece);
    if (observer_ != nullptr) recognise();
}

void HubToolOutputReader::recognise() {
    for (const KnownLine& line : CountedLines) {
        if (!chunk_.starts_with(line.prefix)) continue;
        if (line.rule == PhaseRule::SetBefore) phase_ = line.phase;
        ++step_;
        const std::string text = line.rule == PhaseRule::SetAfterShowing ? chunk_ : phase_ + chunk_;
        observer_->showStatus({text, step_, step_ <= LastShownStep});
        if (line.rule == PhaseRule::SetAfterShowing) phase_ = line.phase;
        return;
    }
    if (chunk_.starts_with(PassLine)) {
        phase_ = PassPhase;
        observer_->showStatus({phase_ + chunk_, PassBarPosition, false});
    }
}

}  // namespace cv1::hubtool
