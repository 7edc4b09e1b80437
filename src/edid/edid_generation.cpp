/*
 * Turns one list choice into a finished 256-byte image. The default choice yields nothing but 0xFF
 * bytes; any other is parsed into a width, height and rate, and the base template is copied in.
 * The timing then goes into the detailed timing descriptor if it is small enough and into the
 * DisplayID block otherwise. The width is doubled once, during parsing, so every later step for
 * the Split model works on the doubled value. Checksums come last because they depend on the bytes
 * written before them.
 */
#include "edid/edid_generation.h"

#include <algorithm>
#include <stdexcept>

#include "edid/decimal_text.h"
#include "edid/edid_checksums.h"
#include "edid/edid_fields.h"
#include "edid/edid_image.h"
#include "edid/edid_preset_names.h"
#include "edid/edid_templates.h"
#include "edid/timing_layout.h"
#include "vocabulary/input_error.h"

namespace cv1::edid {

namespace {

constexpr std::int64_t DtdPixelClockMax = 0xFFFF;

struct Timing {
    std::int64_t width;   // already doubled for "DP Split"
    std::int64_t height;
    std::int64_t rate;
};

bool isListEntry(std::string_view text) {
    return std::find(EdidPresetNames.begin(), EdidPresetNames.end(), text) != EdidPresetNames.end();
}

std::string describe(const Timing& t) {
    return std::to_string(t.width) + "x" + std::to_string(t.height) + "@" + std::to_string(t.rate);
}

// The "Down" choice trims the horizontal blanking except for narrow modes.
std::int64_t emulatorHBlank(std::int64_t width, bool down) {
    // For Split the width arrives already doubled, so the 1920 threshold is met from a typed 960:
    // with Down on, 960 becomes 1920 and gets 240, while 959 becomes 1918 and gets 640.
    if (!down) return 560;
    return width < 1920 ? 640 : 240;
}

// The product uses smaller blanking than the descriptor gets, so passing here does not prove that
// the clock fits. Split 1280x1440@120 without Down passes with 2720 * 1502 * 120 = 490,252,800,
// yet its descriptor clock is 3680 * 1530 * 120 = 675,648,000 Hz, too much for 16 bits. The size
// and rate checks come first and keep the product small.
bool passesLimitTest(const Timing& t) {
    return t.width < 4096 && t.height < 4096 && t.rate < 150 &&
           (t.width + 160) * (t.height + 62) * t.rate < 650'000'000;
}

std::int64_t dtdHBlank(const Timing& t, Model model, bool down) {
    const std::int64_t hb = emulatorHBlank(t.width, down);
    return model == Model::Split ? 2 * hb : hb;
}

std::int64_t dtdPixelClock(const Timing& t, Model model, bool down) {
    return (t.width + dtdHBlank(t, model, down)) * (t.height + 90) * t.rate / PixelClockDivisor;
}

void writeDetailedTiming(std::array<std::uint8_t, 256>& image, const Timing& t, Model model, bool down) {
    const bool split = model == Model::Split;
    // Split doubles the horizontal front porch and sync along with the blanking; the vertical
    // numbers stay the same.
    PutDetailedTiming(image, {dtdPixelClock(t, model, down), t.width, dtdHBlank(t, model, down), t.height,
                              /*vBlank=*/90, /*hFront=*/split ? 96 : 48, /*hSync=*/split ? 64 : 32, /*vFront=*/3,
                              /*vSync=*/10});
    image[71] = 0x18;  // digital separate sync, both polarities negative
}

struct DisplayIdTiming {
    std::int64_t hBlank;
    std::int64_t vBlank;
    std::int64_t hFront;
    std::int64_t hSync;
    // DisplayIdPixelClockMax + 1 here means "too large" and must not be written to an image.
    std::int64_t pixelClock;
};

// Callers bound width and height to 16 bits first; the rate may still be
// anything up to 2^31, so the product is formed unsigned, where it fits.
std::int64_t pixelClockOf(std::int64_t hTotal, std::int64_t vTotal, std::int64_t rate) {
    const std::uint64_t p = static_cast<std::uint64_t>(hTotal) * static_cast<std::uint64_t>(vTotal) *
                            static_cast<std::uint64_t>(rate) / PixelClockDivisor;
    return p > static_cast<std::uint64_t>(DisplayIdPixelClockMax) ? DisplayIdPixelClockMax + 1
                                                                    : static_cast<std::int64_t>(p);
}

DisplayIdTiming displayIdTiming(const Timing& t, Model model, bool down) {
    const std::int64_t vb = t.height > 3840 ? 122 : 61;
    if (model == Model::Split) {
        const std::int64_t hb = 2 * emulatorHBlank(t.width, down);
        const std::int64_t vbSplit = vb + 28;
        return {hb, vbSplit, 0x80BC, 0x007C, pixelClockOf(t.width + hb + 2, t.height + vbSplit + 2, t.rate)};
    }
    // Blanking is stored one below its real size, so the totals add 160 and vb + 1: 3840x2160@144
    // gives 4000 * 2222 * 144, about 1279.87 MHz. Down has no effect on this path.
    return {159, vb, 0x802F, 0x001F, pixelClockOf(t.width + 160, t.height + vb + 1, t.rate)};
}

void writeDisplayIdTiming(std::array<std::uint8_t, 256>& image, const Timing& t, const DisplayIdTiming& d) {
    // The template has to go in before the timing, which it would otherwise overwrite.
    std::copy(DisplayIdTemplate.begin(), DisplayIdTemplate.end(), image.begin() + 128);
    // The H front field carries bit 15 (positive horizontal sync); V front 2
    // and V sync 9 are stored values.
    PutDisplayIdTiming(image, {d.pixelClock, t.width - 1, d.hBlank, d.hFront, d.hSync, t.height - 1, d.vBlank,
                               /*vFront=*/0x0002, /*vSync=*/0x0009});
}

Timing timingOf(const EdidChoice& choice) {
    std::int64_t w = 0, h = 0, f = 0;
    if (choice.listText == CustomizeChoice) {
        w = LeadingInteger(choice.widthText);
        h = LeadingInteger(choice.heightText);
        f = LeadingInteger(choice.rateText);
        if (w <= 0 || h <= 0 || f <= 0) {
            throw InputError("Customize needs a width, height and refresh rate above 0 (got W " +
                                        std::to_string(w) + ", H " + std::to_string(h) + ", F " +
                                        std::to_string(f) + ")");
        }
    } else {
        // "1920x1080@60" splits into 1920, 1080 and 60. Presets skip the above-zero check made for
        // Customize, so a new one must have this form with positive numbers.
        const std::string& text = choice.listText;
        const std::size_t x = text.find('x');
        const std::size_t at = x == std::string::npos ? std::string::npos : text.find('@', x + 1);
        w = LeadingInteger(std::string_view(text).substr(0, x));
        h = LeadingInteger(std::string_view(text).substr(x + 1, at - x - 1));
        f = LeadingInteger(std::string_view(text).substr(at + 1));
    }
    // Doubling after the check keeps the typed width in the Customize error message.
    if (choice.model == Model::Split) w *= 2;
    return {w, h, f};
}

}  // namespace

BuiltEdid BuildEdidImage(const EdidChoice& choice) {
    BuiltEdid built;
    // Returns before the list check and the checksums; form keeps its initial Blank.
    if (choice.listText == DefaultChoice) {
        built.bytes.fill(0xFF);
        return built;
    }
    // Customize has to be in EdidPresetNames as well, since this check runs before its boxes are
    // read.
    if (!isListEntry(choice.listText)) {
        throw InputError("\"" + choice.listText + "\" is not an entry of the EDID list");
    }
    const Timing t = timingOf(choice);
    std::copy(EdidTemplate.begin(), EdidTemplate.end(), built.bytes.begin());

    // A detailed timing descriptor holds the pixel clock in 16 bits; a timing
    // that passes the limit test but needs more goes to the DisplayID block
    // rather than be stored with a wrong clock.
    if (passesLimitTest(t) && dtdPixelClock(t, choice.model, choice.down) <= DtdPixelClockMax) {
        writeDetailedTiming(built.bytes, t, choice.model, choice.down);
        built.form = EdidForm::DetailedTiming;
    } else {
        // Width and height are tested first because pixelClockOf relies on them being bounded.
        const bool fits = t.width <= DisplayIdFieldMax && t.height <= DisplayIdFieldMax &&
                          displayIdTiming(t, choice.model, choice.down).pixelClock <= DisplayIdPixelClockMax;
        if (!fits) {
            throw InputError("the timing " + describe(t) +
                                        (choice.model == Model::Split ? " (width doubled for DP Split)" : "") +
                                        " is too large for an EDID: width and height may be at most 65536 and "
                                        "the pixel clock at most 167772.15 MHz");
        }
        writeDisplayIdTiming(built.bytes, t, displayIdTiming(t, choice.model, choice.down));
        built.form = EdidForm::DisplayId;
    }
    FixEdidChecksums(built.bytes);
    return built;
}

}  // namespace cv1::edid
