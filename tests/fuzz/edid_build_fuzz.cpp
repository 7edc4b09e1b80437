// Any words to `edid build` and any bytes to `edid mend`: the result passes
// the tool's check, or it is refused with one line; never anything else.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "converter/model_description.h"
#include "edid/edid_build.h"
#include "edid/edid_input_bytes.h"
#include "edid/edid_mend.h"
#include "edid/report/edid_report.h"
#include "fuzz_check.h"
#include "vocabulary/input_error.h"

namespace {

using namespace cv1::edid;

// One word a line: "t" and a timing, "n" a name, "s" a serial, "w"/"h" and
// digits a size, "b" and digits the bits; "i" HDMI, "r" RGB only, "a"
// audio, "d" HDR, "m" the DP Split.
void build(const std::string& text) {
    EdidBuildRequest r;
    try {
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            start = end + 1;
            if (line.empty()) continue;
            const std::string rest = line.substr(1);
            const int number = rest.size() <= 5 && !rest.empty() && rest.find_first_not_of("0123456789") == std::string::npos
                                   ? std::stoi(rest)
                                   : -1;
            switch (line[0]) {
            case 't': r.timings.push_back(ParseTimingWord(rest)); break;
            case 'n': r.name = rest; break;
            case 's': r.serial = rest; break;
            case 'w': r.widthMm = number; break;
            case 'h': r.heightMm = number; break;
            case 'b': r.bitsPerColour = number; break;
            case 'i': r.videoInterface = VideoInterface::Hdmi; break;
            case 'r': r.rgbOnly = true; break;
            case 'a': r.audio = true; break;
            case 'd': r.hdr = true; break;
            case 'm': r.model = cv1::Model::Split; break;
            default: break;
            }
        }
        const BuiltEdidBlocks built = BuildEdidFromRequest(r);
        FUZZ_CHECK(!built.bytes.empty() && built.bytes.size() % 128 == 0);
        FUZZ_CHECK(built.bytes.size() <= Describe(r.model).edidAreaBytes);
        FUZZ_CHECK(built.placements.size() >= r.timings.size());
        FUZZ_CHECK(!BuildEdidReport(built.bytes).hasFailures());
    } catch (const BuildRefusal& refused) {
        // What is wrong, up to where each front end's words for the choice to
        // change go on: one line, and said unless those words are all there
        // is to say.
        const std::string why = refused.what();
        const bool fixSaysAll = refused.fix() == BuildFix::GiveATiming || refused.fix() == BuildFix::SizeInRange;
        FUZZ_CHECK((fixSaysAll || !why.empty()) && why.find('\n') == std::string::npos);
    } catch (const cv1::InputError& refused) {
        const std::string why = refused.what();
        FUZZ_CHECK(!why.empty() && why.find('\n') == std::string::npos);
    }
}

void mend(std::span<const std::uint8_t> data) {
    const std::vector<std::uint8_t> bytes(data.begin(), data.end());
    MendedEdid mended;
    try {
        mended = MendEdid(bytes);
    } catch (const NotAnEdid& refused) {
        FUZZ_CHECK(std::string(refused.what()).find('\n') == std::string::npos);
        return;
    }
    if (mended.sound()) {
        FUZZ_CHECK(!BuildEdidReport(mended.bytes).hasFailures());
    } else {
        for (const EdidFinding& f : mended.remaining) FUZZ_CHECK(f.level == FindingLevel::Failure && !f.text.empty());
    }
    // Every change listed is one the mended bytes hold.
    for (const MendStep& step : mended.steps) {
        FUZZ_CHECK(!step.what.empty());
        for (const ByteChange& c : step.bytes) {
            FUZZ_CHECK(c.offset < mended.bytes.size());
            FUZZ_CHECK(c.before != c.after);
        }
    }
    if (mended.steps.empty() && mended.sound()) FUZZ_CHECK(mended.bytes == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 4096) return 0;
    if (data[0] & 1) {
        mend(std::span(data + 1, size - 1));
    } else {
        build(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    }
    return 0;
}
