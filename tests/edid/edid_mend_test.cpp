// Mending: a sound EDID with one fault put in mends back to itself, with only
// the bytes of that fault (and the checksums) changed.

#include <gtest/gtest.h>

#include <functional>

#include "edid/edid_build.h"
#include "edid/edid_checksums.h"
#include "edid/edid_mend.h"
#include "edid/report/edid_report.h"

namespace cv1::edid {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The two timings take the first two descriptors, the range limits and the name the other two; the
// fault offsets below rely on this. With HDMI and audio a CTA-861 block follows at byte 128.
Bytes built(bool hdmiWithAudio) {
    EdidBuildRequest r;
    r.timings.push_back(ParseTimingWord("1920x1080@60"));
    r.timings.push_back(ParseTimingWord("1280x1024@60"));
    r.name = "Mend";
    if (hdmiWithAudio) {
        r.videoInterface = VideoInterface::Hdmi;
        r.audio = true;
    }
    return BuildEdidFromRequest(r).bytes;
}

void fixChecksums(Bytes& b) {
    for (std::size_t s = 0; s < b.size(); s += 128) {
        // Makes each block of 128 bytes sum to 0 modulo 256. A sum of 0 gives 0x100, which the
        // cast turns into 0. The size must be a multiple of 128.
        b[s + 127] = static_cast<std::uint8_t>(0x100 - EdidByteSum(std::span<const std::uint8_t>(b.data() + s, 127)));
    }
}

TEST(EdidMend, OneFaultInASoundEdidMendsBackToItself) {
    struct Case {
        const char* fault;
        bool hdmi;
        std::function<void(Bytes&)> put;
    };
    // Each fault writes to fixed offsets: 54 + 2 * 18 + 10 is byte 10 of the third descriptor, and
    // 0xBF clears bit 6, the basic audio flag, in byte 3 of the extension.
    const Case cases[] = {
        {"a damaged header byte", false, [](Bytes& b) { b[3] = 0x7F; }},
        {"a wrong checksum", false, [](Bytes& b) { b[127] ^= 0x55; }},
        {"GTF in the range limits", false, [](Bytes& b) { b[54 + 2 * 18 + 10] = 0x00; }},
        {"an unused standard timing as 00 00", false, [](Bytes& b) { b[40] = b[41] = 0x00; }},
        {"the range limits and name before the detailed timings", false,
         [](Bytes& b) { std::swap_ranges(b.begin() + 54, b.begin() + 90, b.begin() + 90); }},
        {"audio without its basic audio flag", true, [](Bytes& b) { b[131] &= 0xBF; }},
        {"bytes after the CTA-861 detailed timings", true, [](Bytes& b) { b[128 + 125] = 0x33; }},
    };
    for (const Case& c : cases) {
        const Bytes sound = built(c.hdmi);
        ASSERT_FALSE(BuildEdidReport(sound).hasFailures());
        Bytes faulty = sound;
        c.put(faulty);
        // The other faults get valid checksums, so the mending has to find the fault itself. Here
        // that would undo the first fault and change a second byte for the other.
        if (std::string(c.fault) != "a wrong checksum" && std::string(c.fault) != "a damaged header byte") fixChecksums(faulty);
        // A fault that happened to write the value already there would test nothing.
        ASSERT_NE(faulty, sound) << c.fault;
        const MendedEdid mended = MendEdid(faulty);
        EXPECT_TRUE(mended.sound()) << c.fault;
        EXPECT_EQ(mended.bytes, sound) << c.fault;
        // The fewest changes: the bytes the fault changed, no others.
        std::size_t faultBytes = 0;
        // Counts the corrected checksum bytes too, since the fault changed them as well.
        for (std::size_t i = 0; i < sound.size(); ++i) faultBytes += faulty[i] != sound[i];
        EXPECT_EQ(mended.changedBytes(), faultBytes) << c.fault;
        EXPECT_FALSE(mended.steps.empty()) << c.fault;
    }
}

TEST(EdidMend, LeavesASoundEdidAloneAndNamesWhatItCannotMend) {
    const Bytes sound = built(false);
    const MendedEdid untouched = MendEdid(sound);
    EXPECT_TRUE(untouched.sound());
    EXPECT_TRUE(untouched.steps.empty());
    EXPECT_EQ(untouched.bytes, sound);
    EXPECT_EQ(MendSummary(untouched), "The EDID passes its check; nothing to mend.");

    // No detailed timing anywhere in the base block: nothing to put first.
    Bytes bare = sound;
    // Turns all four descriptors, at 54, 72, 90 and 108, into dummies: zeros with the tag 0x10 in
    // byte 3.
    for (std::size_t at = 54; at < 126; at += 18) {
        std::fill(bare.begin() + static_cast<long>(at), bare.begin() + static_cast<long>(at + 18), 0);
        bare[at + 3] = 0x10;
    }
    fixChecksums(bare);
    const MendedEdid left = MendEdid(bare);
    EXPECT_FALSE(left.sound());
    EXPECT_NE(MendSummary(left).find("could not be mended"), std::string::npos);
    // Bytes without any trace of the header are refused by an exception, not returned as an
    // unsound result.
    EXPECT_THROW(MendEdid(Bytes(128, 0x55)), NotAnEdid);
}

}  // namespace
}  // namespace cv1::edid
