#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "edid/edid_checksums.h"
#include "edid/edid_fields.h"
#include "edid/edid_generation.h"
#include "edid/edid_preset_names.h"
#include "edid/edid_templates.h"
#include "worked_examples.h"
#include "edid_list_order.h"

namespace cv1::edid {
namespace {

EdidChoice choice(std::string text, Model model = Model::Emulator, bool down = true) {
    return EdidChoice{std::move(text), "", "", "", model, down};
}

EdidChoice custom(std::string w, std::string h, std::string f, Model model = Model::Emulator, bool down = true) {
    return EdidChoice{"Customize", std::move(w), std::move(h), std::move(f), model, down};
}

TEST(BuildEdidImage, WorkedExamplesByteForByte) {
    for (const test::WorkedExample& example : test::WorkedExamples()) {
        SCOPED_TRACE("\"" + example.choice + "\" " + modelName(example.model) + (example.down ? " down" : " no down"));
        const BuiltEdid built = BuildEdidImage(choice(example.choice, example.model, example.down));
        EXPECT_EQ(built.form, example.displayId ? EdidForm::DisplayId : EdidForm::DetailedTiming);
        const std::vector<std::uint8_t> written(built.bytes.begin() + example.offset,
                                                built.bytes.begin() + example.offset + example.bytes.size());
        EXPECT_EQ(written, example.bytes);
        for (auto [at, value] : example.checksums) EXPECT_EQ(built.bytes[at], value) << "byte " << at;
        EXPECT_EQ(ValidateEdid(built.bytes), EdidValidity::Good);
        if (example.displayId) {
            // The base block keeps the template's own timing next to the new one.
            EXPECT_TRUE(std::equal(built.bytes.begin(), built.bytes.begin() + 128, EdidTemplate.begin()));
        } else {
            EXPECT_TRUE(std::equal(built.bytes.begin() + 66, built.bytes.begin() + 71, EdidTemplate.begin() + 66));
            EXPECT_TRUE(std::equal(built.bytes.begin() + 128, built.bytes.end(), EdidTemplate.begin() + 128));
        }
    }
}

TEST(BuildEdidImage, DefaultIsBlank) {
    const BuiltEdid built = BuildEdidImage(choice("Default", Model::Split, false));
    EXPECT_EQ(built.form, EdidForm::Blank);
    EXPECT_TRUE(std::all_of(built.bytes.begin(), built.bytes.end(), [](std::uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(ValidateEdid(built.bytes), EdidValidity::HeaderWrong);
}

TEST(BuildEdidImage, CustomizeTakesTheBoxesLikeAPreset) {
    // Boxes read as leading decimal numbers, blanks skipped.
    EXPECT_EQ(BuildEdidImage(custom(" 1920", "1080", "60abc")).bytes, BuildEdidImage(choice("1920x1080@60")).bytes);
    EXPECT_EQ(BuildEdidImage(custom("3840", "2160", "60", Model::Split)).bytes,
              BuildEdidImage(choice("3840x2160@60", Model::Split)).bytes);
}

TEST(BuildEdidImage, SplitProductsBeyond32BitsDoNotWrap) {
    const BuiltEdid built = BuildEdidImage(choice("3840x2160@120", Model::Split, true));
    ASSERT_EQ(built.form, EdidForm::DisplayId);
    const std::uint32_t p = built.bytes[136] | (built.bytes[137] << 8) | (built.bytes[138] << 16);
    EXPECT_EQ(p, 220471u);  // (7680 + 480 + 2) x (2160 + 89 + 2) x 120 / 10000
}

// A detailed timing descriptor has 16 bits of pixel clock; these timings pass
// the size limits but need more, so they go to the DisplayID block.
TEST(BuildEdidImage, ClockBeyond16BitsTakesTheDisplayIdForm) {
    for (const char* name : {"1920x2160@60", "1920x1080@120"}) {
        SCOPED_TRACE(name);
        const BuiltEdid built = BuildEdidImage(choice(name, Model::Split, false));
        EXPECT_EQ(built.form, EdidForm::DisplayId);
        EXPECT_EQ(ValidateEdid(built.bytes), EdidValidity::Good);
        const EdidFields fields = DecodeEdidFields(built.bytes);
        EXPECT_EQ(fields.HActive, 3839);  // stored minus one
        EXPECT_GT(fields.PixelClock, 0xFFFF);
    }
    // The same presets with "Down" checked still fit a descriptor.
    EXPECT_EQ(BuildEdidImage(choice("1920x1080@120", Model::Split, true)).form, EdidForm::DetailedTiming);
}

TEST(BuildEdidImage, FormOfEveryPresetFollowsTheLimitTest) {
    for (std::string_view name : EdidPresetNames) {
        if (name == DefaultChoice || name == CustomizeChoice) continue;
        const std::string text(name);
        const int w = std::stoi(text);
        const int h = std::stoi(text.substr(text.find('x') + 1));
        const bool emulatorDtd = w <= 3840 && h <= 3840 && text != "3840x2160@120";
        const bool splitDtd = w <= 1920 && text != "1920x4320@60" && text != "1920x3840@60" && text != "1920x3240@60";
        SCOPED_TRACE(text);
        for (Model model : {Model::Emulator, Model::Split}) {
            const BuiltEdid built = BuildEdidImage(choice(text, model, true));
            const bool dtd = model == Model::Emulator ? emulatorDtd : splitDtd;
            EXPECT_EQ(built.form, dtd ? EdidForm::DetailedTiming : EdidForm::DisplayId) << modelName(model);
            EXPECT_EQ(ValidateEdid(built.bytes), EdidValidity::Good);
        }
    }
}

TEST(BuildEdidImage, RefusesChoicesNoEdidCanCarry) {
    const struct {
        EdidChoice choice;
        const char* expected;
    } cases[] = {
        {custom("", "", ""), "above 0"},
        {custom("1920", "0", "60"), "above 0"},
        {custom("-1920", "1080", "60"), "above 0"},
        {custom("1920", "1080", "x"), "above 0"},
        {custom("65537", "1080", "60"), "timing 65537x1080@60 is too large"},
        // The refusal shows the timing as built: the Split's outputs side by side.
        {custom("32769", "1080", "60", Model::Split), "timing 65538x1080@60 (width doubled for DP Split) is too large"},
        {custom("1920", "70000", "60"), "too large"},
        {custom("7680", "4320", "99999999999"), "too large"},
        {custom("65536", "65536", "2147483647", Model::Split), "too large"},
        {choice("1920x1080@61"), "not an entry"},
        {choice("default"), "not an entry"},
        {choice(""), "not an entry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.choice.listText + "\" " + c.choice.widthText + "/" + c.choice.heightText + "/" +
                     c.choice.rateText);
        try {
            BuildEdidImage(c.choice);
            ADD_FAILURE() << "no refusal";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
        }
    }
    // The largest timing that still fits is built, not refused.
    EXPECT_EQ(BuildEdidImage(custom("65536", "65536", "1")).form, EdidForm::DisplayId);
}

TEST(EdidPresetNames, SortedAsTheOperatorSeesThem) {
    EXPECT_EQ(SortedEdidPresetNames(), test::EdidListOperatorOrder());
}

TEST(ListTextLess, BlankBeforeSignsBeforeDigitsBeforeLettersAnyCase) {
    EXPECT_TRUE(ListTextLess(" 20KHz", "100KHz"));
    EXPECT_TRUE(ListTextLess("@", "0"));
    EXPECT_TRUE(ListTextLess("9", "a"));
    EXPECT_TRUE(ListTextLess("apple", "Banana"));
    EXPECT_TRUE(ListTextLess("Out1", "out2"));
    EXPECT_TRUE(ListTextLess("ab", "abc"));
    EXPECT_FALSE(ListTextLess("Default", "Default"));
    // Same text but for case: still a strict order, one way only.
    EXPECT_NE(ListTextLess("DEFAULT", "default"), ListTextLess("default", "DEFAULT"));
}

}  // namespace
}  // namespace cv1::edid
