#include "edid/edid_build.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "converter/model_description.h"
#include "edid/edid_build_blocks.h"
#include "edid/edid_checksums.h"
#include "edid/edid_image.h"
#include "edid/report/edid_report.h"
#include "vocabulary/input_error.h"

namespace cv1::edid {

namespace {

using namespace build_blocks;

constexpr int MaximumSizeMm = 2550;  // the base block gives the size in whole centimetres, at most 255
constexpr std::size_t TextLength = 13;
// HDMI 2.0's TMDS clock; beyond it HDMI needs fixed-rate links the EDID
// would have to describe in full.
constexpr std::int64_t HdmiMaximumClockHz = 600'000'000;
constexpr std::int64_t HdmiSingleLinkClockHz = 340'000'000;

// Blocks 0 to 3 as they are laid out: the base block, then a CTA-861 block
// when one is needed, then a DisplayID block when one is needed.
struct Layout {
    std::vector<std::size_t> baseTimings;     // indexes into the request's timings
    std::vector<std::size_t> ctaTimings;      // detailed timings in the CTA-861 block
    std::vector<std::size_t> displayIdTimings;
    std::vector<std::uint8_t> vics;           // in order; the first timing's first
    bool preferredOutsideBase = false;  // in the DisplayID block, or a VIC only
    bool preferredVicOnly = false;
};

void requireText(const std::string& what, const std::string& text) {
    if (text.size() > TextLength) {
        throw InputError(what + " \"" + text + "\" has " + std::to_string(text.size()) +
                         " characters; an EDID holds at most 13");
    }
    for (char c : text) {
        if (c < 0x20 || c > 0x7E) {
            throw InputError(what + " \"" + text + "\" may hold only plain ASCII letters, digits, blanks and signs");
        }
    }
}

void requireSoundRequest(const EdidBuildRequest& r) {
    if (r.timings.empty()) throw BuildRefusal("", BuildFix::GiveATiming);
    requireText("The name", r.name);
    requireText("The serial", r.serial);
    if ((r.widthMm == 0) != (r.heightMm == 0) || r.widthMm < 0 || r.heightMm < 0 || r.widthMm > MaximumSizeMm ||
        r.heightMm > MaximumSizeMm) {
        throw BuildRefusal("", BuildFix::SizeInRange);
    }
    const int bits = r.bitsPerColour;
    if (bits != 0 && bits != 6 && bits != 8 && bits != 10 && bits != 12) {
        throw InputError("--bits takes 6, 8, 10 or 12");
    }
    if (r.videoInterface == VideoInterface::Hdmi && bits == 6) {
        throw BuildRefusal("HDMI sends at least 8 bits a colour", BuildFix::MoreBitsOrDisplayPort);
    }
    if (r.hdr && bits != 0 && bits < 10) {
        throw BuildRefusal("HDR needs at least 10 bits a colour", BuildFix::MoreBitsOrNoHdr);
    }
}

int bitsOf(const EdidBuildRequest& r) { return r.bitsPerColour != 0 ? r.bitsPerColour : (r.hdr ? 10 : 8); }

bool needsCta(const EdidBuildRequest& r) {
    return r.videoInterface == VideoInterface::Hdmi || r.audio || r.hdr ||
           std::any_of(r.timings.begin(), r.timings.end(),
                       [](const TimingRequest& t) { return t.method == TimingMethod::Vic; });
}

// The limits every timing of the EDID lies in, 640x480 at 60 Hz included.
RangeLimits rangeOf(const std::vector<BuiltTiming>& timings) {
    double minV = 59.94, maxV = 59.94, minH = 31.469, maxH = 31.469, maxClock = 25.175;
    for (const BuiltTiming& t : timings) {
        minV = std::min(minV, t.refreshHz());
        maxV = std::max(maxV, t.refreshHz());
        minH = std::min(minH, t.lineRateKHz());
        maxH = std::max(maxH, t.lineRateKHz());
        maxClock = std::max(maxClock, static_cast<double>(ClockUnits(t)) / 100.0);
    }
    RangeLimits r;
    r.minVerticalHz = std::max(1, static_cast<int>(std::floor(minV)));
    r.maxVerticalHz = static_cast<int>(std::ceil(maxV));
    r.minHorizontalKHz = std::max(1, static_cast<int>(std::floor(minH)));
    r.maxHorizontalKHz = static_cast<int>(std::ceil(maxH));
    r.maxClockMHz = static_cast<int>(std::ceil(maxClock / 10.0)) * 10;
    return r;
}

std::vector<std::uint8_t> ctaDataBlocks(const EdidBuildRequest& r, const std::vector<BuiltTiming>& timings,
                                        const Layout& layout) {
    std::vector<std::uint8_t> d;
    if (!layout.vics.empty()) {
        d.push_back(static_cast<std::uint8_t>(0x40 | layout.vics.size()));
        for (const std::uint8_t vic : layout.vics) {
            // Not marked native: the block's count of native detailed
            // timings already names the preferred one.
            d.push_back(vic);
        }
    }
    if (layout.preferredVicOnly) {
        // The preferred format, said outright, since no detailed timing holds it.
        d.insert(d.end(), {0xE2, 0x0D, timings.front().vic});
    }
    if (r.audio) {
        // Two-channel LPCM at 32, 44.1 and 48 kHz in 16, 20 and 24 bits, and its speakers.
        d.insert(d.end(), {0x23, 0x09, 0x07, 0x07});
        d.insert(d.end(), {0x83, 0x01, 0x00, 0x00});
    }
    if (r.videoInterface == VideoInterface::Hdmi) {
        const int bits = bitsOf(r);
        std::uint8_t deepColour = 0;
        if (bits >= 10) deepColour |= 0x10;
        if (bits >= 12) deepColour |= 0x20;
        if (deepColour && !r.rgbOnly) deepColour |= 0x08;
        d.insert(d.end(), {0x67, 0x03, 0x0C, 0x00, 0x10, 0x00, deepColour, 340 / 5});
        const bool beyondSingleLink = std::any_of(timings.begin(), timings.end(), [](const BuiltTiming& t) {
            return t.pixelClockHz > HdmiSingleLinkClockHz;
        });
        if (beyondSingleLink) {
            // HDMI Forum data: 600 MHz and status and control data channel.
            d.insert(d.end(), {0x67, 0xD8, 0x5D, 0xC4, 0x01, 600 / 5, 0x80, 0x00});
        }
    }
    // Video capability: the RGB quantization range can be chosen, and so can
    // the YCbCr one where YCbCr is offered; IT and CE formats are shown
    // underscanned.
    d.insert(d.end(), {0xE2, 0x00, static_cast<std::uint8_t>(r.rgbOnly ? 0x4A : 0xCA)});
    if (r.hdr) {
        // BT.2020 colorimetry, and the static metadata of SDR, PQ and HLG.
        d.insert(d.end(), {0xE3, 0x05, static_cast<std::uint8_t>(r.rgbOnly ? 0x80 : 0xC0), 0x00});
        d.insert(d.end(), {0xE3, 0x06, 0x0D, 0x01});
    }
    return d;
}

// HDMI sources know the CTA-861 formats: a timing given without a method is
// that table's where it has one.
TimingRequest hdmiFormat(const TimingRequest& asked, bool hdmi) {
    if (!hdmi || asked.method != TimingMethod::Standard) return asked;
    TimingRequest vic = asked;
    vic.method = TimingMethod::Vic;
    try {
        ComputeTiming(vic);
        return vic;
    } catch (const InputError&) {
        return asked;
    }
}

}  // namespace

void ParseSizeWord(const std::string& text, EdidBuildRequest& request) {
    const InputError refusal("Size \"" + text + "\" is not WxH in millimetres, for example 597x336");
    const std::size_t x = text.find('x');
    if (x == std::string::npos) throw refusal;
    const auto number = [&](const std::string& part) {
        if (part.empty() || part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos) throw refusal;
        return std::stoi(part);
    };
    request.widthMm = number(text.substr(0, x));
    request.heightMm = number(text.substr(x + 1));
}

std::string PlacementText(const TimingPlacement& p) {
    char text[160];
    std::snprintf(text, sizeof text, " (%dx%d %.3f Hz, %.3f MHz, %s)", p.timing.hActive, p.timing.vActive,
                  p.timing.refreshHz(), static_cast<double>(p.timing.pixelClockHz) / 1e6, p.timing.origin.c_str());
    return p.asked + ": " + p.where + text;
}

BuiltEdidBlocks BuildEdidFromRequest(const EdidBuildRequest& r) {
    requireSoundRequest(r);
    const bool hdmi = r.videoInterface == VideoInterface::Hdmi;
    const bool edid14 = !hdmi;  // HDMI's own rules want EDID 1.3
    const bool cta = needsCta(r);

    std::vector<BuiltTiming> timings;
    for (const TimingRequest& asked : r.timings) {
        BuiltTiming t = ComputeTiming(hdmiFormat(asked, hdmi));
        for (std::size_t i = 0; i < timings.size(); ++i) {
            if (timings[i].hActive == t.hActive && timings[i].vActive == t.vActive &&
                ClockUnits(timings[i]) == ClockUnits(t) && timings[i].hTotal() == t.hTotal() &&
                timings[i].vTotal() == t.vTotal()) {
                throw InputError("Timing " + TimingWordText(asked) + " is the same timing as " +
                                 TimingWordText(r.timings[i]) + "; give each timing once");
            }
        }
        if (hdmi && t.pixelClockHz > HdmiMaximumClockHz) {
            throw BuildRefusal("Timing " + TimingWordText(asked) + " needs " +
                                   std::to_string(t.pixelClockHz / 1'000'000) + " MHz, beyond HDMI's 600 MHz",
                               BuildFix::DisplayPortOrSlowerTiming);
        }
        timings.push_back(std::move(t));
    }

    // Where each timing goes.
    Layout layout;
    // Name, range limits and serial text; the range limits keep their slot
    // even when they cannot be given.
    const std::size_t textSlots = 2 + (r.serial.empty() ? 0 : 1);
    const std::size_t baseRoom = EdidDescriptorCount - textSlots;
    for (std::size_t i = 0; i < timings.size(); ++i) {
        const BuiltTiming& t = timings[i];
        const bool asVic = cta && t.vic != 0;
        if (asVic) layout.vics.push_back(t.vic);
        if (i == 0) {
            if (FitsDetailedTiming(t)) {
                layout.baseTimings.push_back(i);
                continue;
            }
            layout.preferredOutsideBase = true;
            if (asVic) {
                layout.preferredVicOnly = true;
            } else {
                layout.displayIdTimings.push_back(i);
            }
            continue;
        }
        if (asVic) continue;
        if (FitsDetailedTiming(t) && layout.baseTimings.size() < baseRoom) {
            layout.baseTimings.push_back(i);
        } else if (FitsDetailedTiming(t) && cta) {
            layout.ctaTimings.push_back(i);
        } else {
            layout.displayIdTimings.push_back(i);
        }
    }

    // The first descriptor of the base block is a detailed timing, whatever
    // else the EDID holds; when none fits there, a common timing stands in
    // for sources that read only the base block.
    std::optional<BuiltTiming> standIn;
    if (layout.baseTimings.empty()) {
        const BuiltTiming& preferred = timings.front();
        const bool large = preferred.hActive >= 1920 && preferred.vActive >= 1080;
        standIn = ComputeTiming({large ? 1920 : 640, large ? 1080 : 480, 60, TimingMethod::Dmt});
        layout.baseTimings.push_back(timings.size());
        timings.push_back(*standIn);
    }

    const RangeLimits range = rangeOf(timings);
    const bool withRange = RangeFits(range, edid14);
    if (!withRange && !edid14) {
        throw BuildRefusal("HDMI's EDID 1.3 states rates up to 255 Hz and 255 kHz only",
                           BuildFix::SlowerRateOrDisplayPort);
    }

    // The CTA-861 block: data blocks, then detailed timings as far as they fit;
    // the rest go to the DisplayID block.
    std::vector<std::uint8_t> ctaData;
    if (cta) {
        ctaData = ctaDataBlocks(r, timings, layout);
        const std::size_t room = (EdidBlockSize - 1 - 4 - ctaData.size()) / 18;
        while (layout.ctaTimings.size() > room) {
            layout.displayIdTimings.push_back(layout.ctaTimings.back());
            layout.ctaTimings.pop_back();
        }
    }
    std::sort(layout.displayIdTimings.begin(), layout.displayIdTimings.end());
    for (std::size_t i : layout.displayIdTimings) {
        if (!FitsDisplayIdTiming(timings[i])) {
            throw InputError("Timing " + TimingWordText(r.timings[i]) + " needs " +
                             std::to_string(timings[i].pixelClockHz / 1'000'000) +
                             " MHz, beyond the 167772 MHz a DisplayID timing holds; lower the size or rate");
        }
    }
    if (layout.displayIdTimings.size() > DisplayIdTimingsPerBlock) {
        throw BuildRefusal("Too many timings: " + std::to_string(layout.displayIdTimings.size()) +
                               " do not fit the EDID's descriptors, and a DisplayID block holds " +
                               std::to_string(DisplayIdTimingsPerBlock),
                           BuildFix::FewerTimings);
    }

    if (hdmi && !layout.displayIdTimings.empty()) {
        const std::size_t i = layout.displayIdTimings.front();
        throw BuildRefusal("Timing " + TimingWordText(r.timings[i]) + " is no CTA-861 format and " +
                               WhyNoDetailedTiming(timings[i]) +
                               "; over HDMI the EDID (1.3) takes no DisplayID block for it.",
                           BuildFix::DisplayPortOrAnotherTiming);
    }
    const std::size_t blocks = 1 + (cta ? 1 : 0) + (layout.displayIdTimings.empty() ? 0 : 1);
    const std::size_t areaBytes = Describe(r.model).edidAreaBytes;
    if (blocks * EdidBlockSize > areaBytes) {
        // Every EDID built here fits the largest area, so a roomier model is there.
        const Model roomier = *std::find_if(AllModels.begin(), AllModels.end(), [&](Model model) {
            return Describe(model).edidAreaBytes >= blocks * EdidBlockSize;
        });
        throw BuildRefusal(std::string("The ") + modelName(r.model) + " holds " + std::to_string(areaBytes) +
                               " bytes of EDID (" + std::to_string(areaBytes / EdidBlockSize) +
                               " blocks), and this EDID needs " + std::to_string(blocks) +
                               ": a base block, a CTA-861 block (for HDMI, audio, HDR or VICs) and a DisplayID block " +
                               "(for timings beyond a detailed timing)",
                           BuildFix::FewerBlocksOrRoomierModel, roomier);
    }

    std::vector<std::uint8_t> image(blocks * EdidBlockSize, 0);
    // Base block.
    std::copy(EdidHeader.begin(), EdidHeader.end(), image.begin());
    image[8] = 0x47;  // "QZR", as every EDID of the tool
    image[9] = 0x52;
    image[10] = 0x12;
    image[11] = 0x12;
    image[16] = 0x08;  // week 8 of 2018
    image[17] = 0x1C;
    image[18] = 0x01;
    image[EdidByte::Revision] = edid14 ? 0x04 : 0x03;
    if (edid14) {
        const int bits = bitsOf(r);
        const std::uint8_t depthCode = static_cast<std::uint8_t>((bits - 4) / 2);  // 6 -> 1 ... 12 -> 4
        image[EdidByte::VideoInput] = static_cast<std::uint8_t>(0x80 | (depthCode << 4) | 0x05);  // DisplayPort
    } else {
        image[EdidByte::VideoInput] = 0x80;
    }
    if (r.widthMm > 0) {
        image[21] = static_cast<std::uint8_t>((r.widthMm + 9) / 10);
        image[22] = static_cast<std::uint8_t>((r.heightMm + 9) / 10);
    }
    image[23] = 0x78;  // gamma 2.2
    std::uint8_t features = 0x04;  // sRGB
    if (edid14) {
        if (!r.rgbOnly) features |= 0x18;  // RGB, YCbCr 4:4:4 and 4:2:2
    } else {
        features |= 0x08;  // an RGB colour display
    }
    // The first detailed timing is the preferred one with its native format
    // unless the preferred timing went to the DisplayID block.
    if (!layout.preferredOutsideBase || !edid14) features |= 0x02;
    image[EdidByte::Features] = features;
    // Chromaticities of sRGB, as the sRGB flag promises.
    constexpr std::uint8_t srgb[] = {0xEE, 0x91, 0xA3, 0x54, 0x4C, 0x99, 0x26, 0x0F, 0x50, 0x54};
    std::copy(std::begin(srgb), std::end(srgb), image.begin() + 25);
    image[35] = 0x20;  // 640x480 at 60 Hz, which every source falls back to
    std::fill(image.begin() + 38, image.begin() + 54, 0x01);

    std::vector<Descriptor> descriptors;
    for (std::size_t i : layout.baseTimings) descriptors.push_back(DetailedTiming(timings[i], r.widthMm, r.heightMm));
    if (withRange) descriptors.push_back(RangeDescriptor(range, edid14));
    descriptors.push_back(TextDescriptor(0xFC, r.name.empty() ? modelName(r.model) : r.name));
    if (!r.serial.empty()) descriptors.push_back(TextDescriptor(0xFF, r.serial));
    while (descriptors.size() < EdidDescriptorCount) descriptors.push_back(DummyDescriptor());
    for (std::size_t s = 0; s < EdidDescriptorCount; ++s) {
        std::copy(descriptors[s].begin(), descriptors[s].end(),
                  image.begin() + static_cast<std::ptrdiff_t>(EdidByte::FirstDescriptor + EdidDescriptorSize * s));
    }
    image[EdidByte::ExtensionCount] = static_cast<std::uint8_t>(blocks - 1);

    std::size_t next = EdidBlockSize;
    if (cta) {
        std::uint8_t* b = image.data() + next;
        b[0] = CtaExtensionTag;
        b[1] = 0x03;
        b[2] = static_cast<std::uint8_t>(4 + ctaData.size());
        std::uint8_t flags = 0x80;  // underscanned
        if (r.audio) flags |= 0x40;
        if (!r.rgbOnly) flags |= 0x30;
        if (!layout.preferredOutsideBase) flags |= 0x01;  // one native detailed timing: the first
        b[3] = flags;
        std::copy(ctaData.begin(), ctaData.end(), b + 4);
        std::size_t at = 4 + ctaData.size();
        for (std::size_t i : layout.ctaTimings) {
            const Descriptor d = DetailedTiming(timings[i], r.widthMm, r.heightMm);
            std::copy(d.begin(), d.end(), b + at);
            at += d.size();
        }
        next += EdidBlockSize;
    }
    if (!layout.displayIdTimings.empty()) {
        std::vector<BuiltTiming> ids;
        for (std::size_t i : layout.displayIdTimings) ids.push_back(timings[i]);
        const auto block = DisplayIdBlock(ids);
        std::copy(block.begin(), block.end(), image.begin() + static_cast<std::ptrdiff_t>(next));
    }
    // Checksums of every block, a DisplayID section's first.
    for (std::size_t start = 0; start < image.size(); start += EdidBlockSize) {
        std::uint8_t* b = image.data() + start;
        if (start > 0 && b[0] == DisplayIdExtensionTag) {
            b[126] = static_cast<std::uint8_t>(0x100 - EdidByteSum(std::span<const std::uint8_t>(b + 1, 125)));
        }
        b[127] = static_cast<std::uint8_t>(0x100 - EdidByteSum(std::span<const std::uint8_t>(b, 127)));
    }

    BuiltEdidBlocks built;
    built.bytes = std::move(image);
    for (std::size_t i = 0; i < r.timings.size(); ++i) {
        TimingPlacement p;
        p.asked = TimingWordText(r.timings[i]);
        p.timing = timings[i];
        const auto in = [i](const std::vector<std::size_t>& list) {
            return std::find(list.begin(), list.end(), i) - list.begin();
        };
        std::string where;
        if (std::size_t k = static_cast<std::size_t>(in(layout.baseTimings)); k < layout.baseTimings.size()) {
            where = "DTD " + std::to_string(k + 1);
        } else if (std::size_t c = static_cast<std::size_t>(in(layout.ctaTimings)); c < layout.ctaTimings.size()) {
            where = "DTD " + std::to_string(layout.baseTimings.size() + c + 1) + " (CTA-861 block)";
        } else if (std::find(layout.displayIdTimings.begin(), layout.displayIdTimings.end(), i) !=
                   layout.displayIdTimings.end()) {
            where = i == 0 ? "DisplayID, preferred" : "DisplayID";
        }
        if (cta && timings[i].vic != 0) where += (where.empty() ? "" : " and ") + std::string("VIC ") + std::to_string(timings[i].vic);
        if (i == 0 && layout.preferredVicOnly) where += ", preferred";
        p.where = where;
        built.placements.push_back(std::move(p));
    }
    if (standIn) built.placements.push_back({"stand-in for sources that read only the base block", *standIn, "DTD 1"});

    // What is built is held to the tool's own report: an EDID with a failure
    // is never handed out.
    const EdidReport report = BuildEdidReport(built.bytes);
    for (const EdidFinding& f : report.findings) {
        if (f.level == FindingLevel::Failure) {
            throw InputError("These choices make an EDID that fails its check (" + f.text +
                             "); leave out one of them");
        }
    }
    return built;
}

}  // namespace cv1::edid
