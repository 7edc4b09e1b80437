#include <gtest/gtest.h>

#include <algorithm>

#include "edid/edid_templates.h"
#include "edid/edid_text.h"
#include "edid_test_bytes.h"

namespace cv1::edid {
namespace {

TEST(ShowEdidText, SixteenPerLineAndAnEmptyLineAfterEachBlock) {
    const std::string text = ShowEdidText(EdidTemplate, false);
    EXPECT_EQ(text.substr(0, 50), "00 FF FF FF FF FF FF 00 47 52 12 12 00 00 00 00 \r\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 18);
    EXPECT_NE(text.find("01 4E \r\n\r\n02 03 13 F0"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 7), "3C \r\n\r\n");
    EXPECT_EQ(text.size(), 256u * 3 + 18 * 2);

    const std::string prefixed = ShowEdidText(EdidTemplate, true);
    EXPECT_EQ(prefixed.substr(0, 20), "0x00 0xFF 0xFF 0xFF ");
    EXPECT_EQ(prefixed.size(), 256u * 5 + 18 * 2);
}

TEST(ShowEdidText, PartialLastLineHasNoBreak) {
    const std::uint8_t bytes[18] = {0xAB};
    EXPECT_EQ(ShowEdidText(std::span(bytes, 18), false),
              "AB 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \r\n00 00 ");
    EXPECT_EQ(ShowEdidText({}, true), "");
}

TEST(ParseEdidText, AcceptedForms) {
    const struct {
        const char* text;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"00 FF 12", {0x00, 0xFF, 0x12}},
        {"0x00 0xFF 0x12", {0x00, 0xFF, 0x12}},
        {"0X00,0Xff,0x12", {0x00, 0xFF, 0x12}},
        {"00FF12", {0x00, 0xFF, 0x12}},
        {"\t00\r\n0a ,", {0x00, 0x0A}},
        // Single digits after "0x" do not make bytes of their own: the text
        // packs to 0x10x2, read as "0x", "10", "x2".
        {"0x1 0x2", {0x10, 0xF2}},
        // A bad second character lowers the first digit by one.
        {"ABC", {0xAB, 0xBF}},
        {"G1", {0xF1}},
        {"1G", {0x0F}},  // 0x10 + 0xFF, modulo 256
        {"\xC3\xA9", {0xEF}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseEdidText(c.text), c.bytes) << "\"" << c.text << "\"";
    }
}

TEST(EdidTextFault, NamesWhatParsingWouldPassOverQuietly) {
    EXPECT_EQ(EdidTextFault(ShowEdidText(EdidTemplate, true)), std::nullopt);
    EXPECT_EQ(EdidTextFault("0X00,0Xff,0x12"), std::nullopt);
    EXPECT_EQ(EdidTextFault(""), std::nullopt);
    EXPECT_EQ(EdidTextFault("00 FF G1"), "byte 3 holds \"G\", which is not a hexadecimal digit");
    EXPECT_EQ(EdidTextFault("0x1 0x2"), "byte 2 holds \"x\", which is not a hexadecimal digit");
    EXPECT_EQ(EdidTextFault("00\xC3\xA9"), "byte 2 holds 0xC3, which is not a hexadecimal digit");
    EXPECT_EQ(EdidTextFault("ABC"), "the text holds an odd number of hexadecimal digits (3): its last byte has only one");
}

TEST(ParseEdidText, ReadsBackWhatShowEdidTextWrote) {
    std::vector<std::uint8_t> bytes(512);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    for (bool prefix : {false, true}) {
        EXPECT_EQ(ParseEdidText(ShowEdidText(bytes, prefix)), bytes) << prefix;
        EXPECT_EQ(ParseEdidText(ShowEdidText(templateBytes(), prefix)), templateBytes()) << prefix;
    }
    // "0x" clicked twice gives the text back exactly.
    const std::string text = ShowEdidText(EdidTemplate, false);
    EXPECT_EQ(ShowEdidText(ParseEdidText(ShowEdidText(ParseEdidText(text), true)), false), text);
}

}  // namespace
}  // namespace cv1::edid
