/*
 * Turns an EDID list choice into the 256 bytes of blocks 0 and 1. The default choice gives a blank
 * image; other choices become a width, height and rate, with the width multiplied by the model's
 * side-by-side outputs before anything is compared or computed. A timing within the limits goes
 * into block 0 as a detailed timing, a larger one into a DisplayID block, and one that neither can
 * hold is refused. The model's recipe supplies blanking and sync values, and checksums come last,
 * once the other bytes are final.
 */
#include "edid/edid_generation.h"

#include <algorithm>
#include <stdexcept>

#include "converter/model_description.h"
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

// The wording of the too-large refusal says "doubled".
static_assert(std::ranges::all_of(AllModels, [](Model m) { return Describe(m).edidTiming.sideBySideOutputs <= 2; }));

struct Timing {
    std::int64_t width;  // already the outputs side by side
    std::int64_t height;
    std::int64_t rate;
};

// The match is exact, letter case and spaces included. "Customize" has to pass here too, so its
// text must stay in EdidPresetNames.
bool isListEntry(std::string_view text) {
    return std::find(EdidPresetNames.begin(), EdidPresetNames.end(), text) != EdidPresetNames.end();
}

std::string describe(const Timing& t) {
    return std::to_string(t.width) + "x" + std::to_string(t.height) + "@" + std::to_string(t.rate);
}

// One output's horizontal blanking: the "Down" choice trims it except for
// narrow modes. The width compared is the timing's, outputs side by side.
std::int64_t oneOutputHBlank(std::int64_t width, bool down) {
    if (!down) return 560;
    // Two outputs of 960 make a width of 1920, so with "Down" set each gets 240 and the timing
    // 480; a single output of 960 gets 640.
    return width < 1920 ? 640 : 240;
}

// The 160 and 62 belong to this test alone; the blanking that is stored differs, so a pass does
// not prove that the clock fits. 2560x1440@144 on one output gives 2720 * 1502 * 144 = 588,303,360
// and passes, yet with "Down" off its real total is 3120 * 1530 * 144 = 687,398,400 Hz, above the
// 655.35 MHz that 16 bits of 10 kHz units hold.
bool passesLimitTest(const Timing& t) {
    return t.width < 4096 && t.height < 4096 && t.rate < 150 &&
           (t.width + 160) * (t.height + 62) * t.rate < 650'000'000;
}

std::int64_t dtdHBlank(const Timing& t, const EdidTimingRecipe& recipe, bool down) {
    return recipe.sideBySideOutputs * oneOutputHBlank(t.width, down);
}

// The 90 must equal the vertical blanking writeDetailedTiming stores, or clock and totals give
// another refresh rate. The division drops any fraction of a unit.
std::int64_t dtdPixelClock(const Timing& t, const EdidTimingRecipe& recipe, bool down) {
    return (t.width + dtdHBlank(t, recipe, down)) * (t.height + 90) * t.rate / PixelClockDivisor;
}

void writeDetailedTiming(std::array<std::uint8_t, 256>& image, const Timing& t, const EdidTimingRecipe& recipe,
                         bool down) {
    PutDetailedTiming(image, {dtdPixelClock(t, recipe, down), t.width, dtdHBlank(t, recipe, down), t.height,
                              /*vBlank=*/90, recipe.detailedHFront, recipe.detailedHSync, /*vFront=*/3,
                              /*vSync=*/10});
    // Byte 71 is the last of the 18 in the first descriptor, which starts at byte 54.
    image[71] = 0x18;  // digital separate sync, both polarities negative
}

struct DisplayIdTiming {
    std::int64_t hBlank;
    std::int64_t vBlank;
    std::int64_t pixelClock;
};

// Callers bound width and height to 16 bits first; the rate may still be
// anything up to 2^31, so the product is formed unsigned, where it fits.
std::int64_t pixelClockOf(std::int64_t hTotal, std::int64_t vTotal, std::int64_t rate) {
    const std::uint64_t p = static_cast<std::uint64_t>(hTotal) * static_cast<std::uint64_t>(vTotal) *
                            static_cast<std::uint64_t>(rate) / PixelClockDivisor;
    // An excessive clock comes back as one above the maximum, which is enough for the caller's
    // comparison to refuse it.
    return p > static_cast<std::uint64_t>(DisplayIdPixelClockMax) ? DisplayIdPixelClockMax + 1
                                                                    : static_cast<std::int64_t>(p);
}

DisplayIdTiming displayIdTiming(const Timing& t, const EdidTimingRecipe& recipe, bool down) {
    // A blanking given by the recipe is taken as it is, not multiplied by the outputs.
    const std::int64_t hb = recipe.displayIdHBlank.value_or(dtdHBlank(t, recipe, down));
    const std::int64_t vb = (t.height > 3840 ? 122 : 61) + recipe.displayIdExtraVBlank;
    // The extra enters both totals for the clock only; the stored blanking does not include it.
    const std::int64_t extra = recipe.displayIdClockExtra;
    return {hb, vb, pixelClockOf(t.width + hb + extra, t.height + vb + extra, t.rate)};
}

void writeDisplayIdTiming(std::array<std::uint8_t, 256>& image, const Timing& t, const EdidTimingRecipe& recipe,
                          const DisplayIdTiming& d) {
    // The template goes in first, or it would overwrite the timing. Width and height are then
    // stored less one, so 65536 still fits in 16 bits.
    std::copy(DisplayIdTemplate.begin(), DisplayIdTemplate.end(), image.begin() + 128);
    // V front 2 and V sync 9 are stored values.
    PutDisplayIdTiming(image, {d.pixelClock, t.width - 1, d.hBlank, recipe.displayIdHFront, recipe.displayIdHSync,
                               t.height - 1, d.vBlank, /*vFront=*/0x0002, /*vSync=*/0x0009});
}

Timing timingOf(const EdidChoice& choice, const EdidTimingRecipe& recipe) {
    std::int64_t w = 0, h = 0, f = 0;
    if (choice.listText == CustomizeChoice) {
        w = LeadingInteger(choice.widthText);
        h = LeadingInteger(choice.heightText);
        f = LeadingInteger(choice.rateText);
        // Checked before the width is multiplied, so the message shows the numbers as they were
        // read from the boxes.
        if (w <= 0 || h <= 0 || f <= 0) {
            throw InputError("Customize needs a width, height and refresh rate above 0 (got W " +
                                        std::to_string(w) + ", H " + std::to_string(h) + ", F " +
                                        std::to_string(f) + ")");
        }
    } else {
        const std::string& text = choice.listText;
        const std::size_t x = text.find('x');
        const std::size_t at = x == std::string::npos ? std::string::npos : text.find('@', x + 1);
        // For "1920x1080@60", x is 4 and at is 9, so the pieces are "1920", the four characters
        // from 5, and "60".
        w = LeadingInteger(std::string_view(text).substr(0, x));
        h = LeadingInteger(std::string_view(text).substr(x + 1, at - x - 1));
        f = LeadingInteger(std::string_view(text).substr(at + 1));
    }
    return {w * recipe.sideBySideOutputs, h, f};
}

}  // namespace

BuiltEdid BuildEdidImage(const EdidChoice& choice) {
    BuiltEdid built;
    if (choice.listText == DefaultChoice) {
        // Returns before the checksum step, so the checksum bytes stay 0xFF as well, and form
        // keeps its initial Blank.
        built.bytes.fill(0xFF);
        return built;
    }
    if (!isListEntry(choice.listText)) {
        throw InputError("\"" + choice.listText + "\" is not an entry of the EDID list");
    }
    const EdidTimingRecipe& recipe = Describe(choice.model).edidTiming;
    const Timing t = timingOf(choice, recipe);
    std::copy(EdidTemplate.begin(), EdidTemplate.end(), built.bytes.begin());

    // A detailed timing descriptor holds the pixel clock in 16 bits; a timing
    // that passes the limit test but needs more goes to the DisplayID block
    // rather than be stored with a wrong clock.
    if (passesLimitTest(t) && dtdPixelClock(t, recipe, choice.down) <= DtdPixelClockMax) {
        writeDetailedTiming(built.bytes, t, recipe, choice.down);
        built.form = EdidForm::DetailedTiming;
    } else {
        // The size comparisons must stay ahead of the clock: they stop evaluation early and keep
        // the product in pixelClockOf within 64 bits.
        const bool fits = t.width <= DisplayIdFieldMax && t.height <= DisplayIdFieldMax &&
                          displayIdTiming(t, recipe, choice.down).pixelClock <= DisplayIdPixelClockMax;
        if (!fits) {
            throw InputError("the timing " + describe(t) +
                                        (recipe.sideBySideOutputs > 1
                                             ? std::string(" (width doubled for ") + modelName(choice.model) + ")"
                                             : "") +
                                        " is too large for an EDID: width and height may be at most 65536 and "
                                        "the pixel clock at most 167772.15 MHz");
        }
        writeDisplayIdTiming(built.bytes, t, recipe, displayIdTiming(t, recipe, choice.down));
        built.form = EdidForm::DisplayId;
    }
    FixEdidChecksums(built.bytes);
    return built;
}

}  // namespace cv1::edid
