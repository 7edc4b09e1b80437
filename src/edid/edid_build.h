#pragma once

// `edid build`: an EDID made from an operator's words (timings, name, size,
// interface, colour depth, RGB only, audio, HDR) that is sound by
// construction, sized for the converter it is meant for. A combination that
// cannot be made sound is refused with the reason before anything is made.

#include <cstdint>
#include <string>
#include <vector>

#include "edid/edid_build_timing.h"
#include "vocabulary/input_error.h"
#include "vocabulary/model.h"

namespace cv1::edid {

enum class VideoInterface { DisplayPort, Hdmi };

struct EdidBuildRequest {
    std::vector<TimingRequest> timings;  // the first is the preferred one
    std::string name;                    // empty: the model's name
    std::string serial;                  // empty: no serial number text
    int widthMm = 0, heightMm = 0;       // 0 x 0: no size given
    VideoInterface videoInterface = VideoInterface::DisplayPort;
    int bitsPerColour = 0;  // 0: 8, or 10 with HDR
    bool rgbOnly = false;
    bool audio = false;
    bool hdr = false;
    Model model = Model::Emulator;
};

// Where one asked timing went.
struct TimingPlacement {
    std::string asked;  // "2560x1440@144:rb2"
    BuiltTiming timing;
    std::string where;  // "DTD 1", "VIC 4", "DTD 1 and VIC 16", "DisplayID"
};

struct BuiltEdidBlocks {
    std::vector<std::uint8_t> bytes;  // whole blocks, checksums right
    std::vector<TimingPlacement> placements;
};

// "597x336": the picture size in millimetres into the request; throws
// InputError for anything else.
void ParseSizeWord(const std::string& text, EdidBuildRequest& request);

// "2560x1440@144:rb2: DisplayID, preferred (2560x1440 144.000 Hz, 586.586
// MHz, CVT-RB2)"
std::string PlacementText(const TimingPlacement& placement);

// A choice of the operator's that has to change for a refused build to be
// made. cv1 makes the choices with options, the "EDID build" window with its
// boxes, so each front end words the change.
enum class BuildFix : std::uint8_t {
    GiveATiming,                 // no timing was given
    SizeInRange,                 // the picture size is given in one direction or beyond 2550 mm
    MoreBitsOrDisplayPort,       // HDMI at 6 bits a colour
    MoreBitsOrNoHdr,             // HDR at fewer than 10 bits a colour
    DisplayPortOrSlowerTiming,   // a timing beyond HDMI's clock
    SlowerRateOrDisplayPort,     // rates beyond what HDMI's EDID 1.3 states
    FewerTimings,                // more timings than the blocks hold
    DisplayPortOrAnotherTiming,  // over HDMI, a timing that needs a DisplayID block
    FewerBlocksOrRoomierModel,   // more blocks than the model's EDID area holds; roomier() has room
};

// A build refused for a choice to change: what() says what is wrong, up to
// where the fix's words go on (the rest of its last sentence, or a new one;
// for GiveATiming and SizeInRange the fix is all there is to say).
class BuildRefusal : public InputError {
public:
    BuildRefusal(const std::string& problem, BuildFix fix, Model roomier = {})
        : InputError(problem), fix_(fix), roomier_(roomier) {}
    BuildFix fix() const { return fix_; }
    // For FewerBlocksOrRoomierModel: a model whose EDID area holds the blocks.
    Model roomier() const { return roomier_; }

private:
    BuildFix fix_;
    Model roomier_;
};

// Throws InputError naming the reason when the request cannot be made sound,
// a BuildRefusal where a choice has to change.
BuiltEdidBlocks BuildEdidFromRequest(const EdidBuildRequest& request);

}  // namespace cv1::edid
