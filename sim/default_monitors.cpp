#include "default_monitors.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "edid/edid_checksums.h"

namespace cv1::sim {

namespace {

constexpr std::size_t Block = 128;

struct Timing {
    std::uint32_t pixelClock10kHz;
    std::uint16_t hActive, hBlank, hFront, hSync;
    std::uint16_t vActive, vBlank, vFront, vSync;
    std::uint16_t widthMm, heightMm;
    std::uint8_t flags;
};

// An 18-byte detailed timing descriptor.
void putTiming(std::uint8_t* d, const Timing& t) {
    d[0] = static_cast<std::uint8_t>(t.pixelClock10kHz);
    d[1] = static_cast<std::uint8_t>(t.pixelClock10kHz >> 8);
    d[2] = static_cast<std::uint8_t>(t.hActive);
    d[3] = static_cast<std::uint8_t>(t.hBlank);
    d[4] = static_cast<std::uint8_t>(((t.hActive >> 8) << 4) | (t.hBlank >> 8));
    d[5] = static_cast<std::uint8_t>(t.vActive);
    d[6] = static_cast<std::uint8_t>(t.vBlank);
    d[7] = static_cast<std::uint8_t>(((t.vActive >> 8) << 4) | (t.vBlank >> 8));
    d[8] = static_cast<std::uint8_t>(t.hFront);
    d[9] = static_cast<std::uint8_t>(t.hSync);
    d[10] = static_cast<std::uint8_t>(((t.vFront & 0x0F) << 4) | (t.vSync & 0x0F));
    d[11] = static_cast<std::uint8_t>(((t.hFront >> 8) << 6) | ((t.hSync >> 8) << 4) | ((t.vFront >> 4) << 2) |
                                      (t.vSync >> 4));
    d[12] = static_cast<std::uint8_t>(t.widthMm);
    d[13] = static_cast<std::uint8_t>(t.heightMm);
    d[14] = static_cast<std::uint8_t>(((t.widthMm >> 8) << 4) | (t.heightMm >> 8));
    d[15] = 0;
    d[16] = 0;
    d[17] = t.flags;
}

// A display descriptor with a text of up to 13 characters, ended by a line
// feed and padded with blanks.
void putText(std::uint8_t* d, std::uint8_t tag, std::string_view text) {
    std::fill(d, d + 18, 0);
    d[3] = tag;
    std::fill(d + 5, d + 18, ' ');
    std::copy(text.begin(), text.end(), d + 5);
    if (text.size() < 13) d[5 + text.size()] = '\n';
}

struct Monitor {
    char maker[3];
    std::uint16_t product;
    std::uint8_t yearSince1990;
    Timing preferred;
    std::array<std::uint8_t, 6> range;  // vertical min/max Hz, horizontal min/max kHz, max pixel clock / 10 MHz, 0
    std::string_view name;
    std::string_view serial;
};

std::vector<std::uint8_t> baseBlock(const Monitor& m, std::uint8_t extensions) {
    std::vector<std::uint8_t> e(Block, 0);
    const std::uint8_t header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::copy(std::begin(header), std::end(header), e.begin());
    const auto letter = [](char c) { return static_cast<std::uint16_t>(c - 'A' + 1); };
    const std::uint16_t maker = static_cast<std::uint16_t>((letter(m.maker[0]) << 10) | (letter(m.maker[1]) << 5) | letter(m.maker[2]));
    e[8] = static_cast<std::uint8_t>(maker >> 8);
    e[9] = static_cast<std::uint8_t>(maker);
    e[10] = static_cast<std::uint8_t>(m.product);
    e[11] = static_cast<std::uint8_t>(m.product >> 8);
    e[16] = 12;  // week
    e[17] = m.yearSince1990;
    e[18] = 1;
    e[19] = 4;
    e[20] = 0xA5;  // digital, 8 bits per colour, DisplayPort
    e[21] = static_cast<std::uint8_t>(m.preferred.widthMm / 10);
    e[22] = static_cast<std::uint8_t>(m.preferred.heightMm / 10);
    e[23] = 0x78;  // gamma 2.2
    e[24] = 0x06;  // sRGB default colour space, preferred timing is native
    const std::uint8_t chromaticity[] = {0xEE, 0x91, 0xA3, 0x54, 0x4C, 0x99, 0x26, 0x0F, 0x50, 0x54};
    std::copy(std::begin(chromaticity), std::end(chromaticity), e.begin() + 25);
    e[35] = 0x21;  // 640 x 480 and 800 x 600 at 60 Hz
    e[36] = 0x08;  // 1024 x 768 at 60 Hz
    for (std::size_t i = 38; i < 54; ++i) e[i] = 0x01;  // no standard timings
    putTiming(&e[54], m.preferred);
    std::fill(&e[72], &e[90], 0);
    e[75] = 0xFD;
    std::copy(m.range.begin(), m.range.end(), &e[77]);
    e[83] = 0x0A;
    std::fill(&e[84], &e[90], ' ');
    putText(&e[90], 0xFC, m.name);
    putText(&e[108], 0xFF, m.serial);
    e[126] = extensions;
    return e;
}

// CTA-861 block: 1080p and 720p video, two-channel audio, one 720p timing.
std::vector<std::uint8_t> ctaBlock(std::uint16_t widthMm, std::uint16_t heightMm) {
    std::vector<std::uint8_t> c(Block, 0);
    const std::uint8_t dataBlocks[] = {
        0x42, 0x90, 0x04,        // video: VIC 16 (native), VIC 4
        0x23, 0x09, 0x07, 0x07,  // audio: LPCM, 2 channels, 32/44.1/48 kHz, 16/20/24 bits
        0x83, 0x01, 0x00, 0x00,  // speakers: front left and right
    };
    c[0] = 0x02;
    c[1] = 0x03;
    c[2] = static_cast<std::uint8_t>(4 + sizeof dataBlocks);
    c[3] = 0x41;  // basic audio, one native timing
    std::copy(std::begin(dataBlocks), std::end(dataBlocks), c.begin() + 4);
    putTiming(&c[c[2]], Timing{7425, 1280, 370, 110, 40, 720, 30, 5, 5, widthMm, heightMm, 0x1E});
    return c;
}

}  // namespace

std::vector<std::uint8_t> DefaultMonitorEdid(std::size_t output) {
    std::vector<std::uint8_t> edid;
    if (output == 0) {
        const Monitor wide{{'Z', 'S', 'M'}, 0x0A01, 34,
                           Timing{14850, 1920, 280, 88, 44, 1080, 45, 4, 5, 600, 340, 0x1E},
                           {56, 76, 30, 83, 17, 0}, "ZSM Wide 24", "SIM00001"};
        edid = baseBlock(wide, 1);
        const std::vector<std::uint8_t> cta = ctaBlock(600, 340);
        edid.insert(edid.end(), cta.begin(), cta.end());
    } else {
        const Monitor sharp{{'Z', 'S', 'M'}, 0x0B02, 35,
                            Timing{24150, 2560, 160, 48, 32, 1440, 41, 3, 5, 597, 336, 0x1A},
                            {48, 75, 30, 90, 25, 0}, "ZSM QHD 27", "SIM00002"};
        edid = baseBlock(sharp, 0);
    }
    // The checksum routine works on two blocks; a single block gets zeros
    // after it for the computation only.
    const std::size_t length = edid.size();
    edid.resize(2 * Block, 0);
    edid::FixEdidChecksums(edid);
    edid.resize(length);
    return edid;
}

}  // namespace cv1::sim
