// Reading Intel HEX records: every line end, and one clear refusal per fault,
// a file cut short included.

#include <gtest/gtest.h>

#include "firmware/hex_records.h"
#include "hex_writer.h"

namespace cv1::test {
namespace {

using firmware::HexFileError;
using firmware::ReadHexRecords;

TEST(HexRecords, EveryLineEndGivesTheSameRecordsWithTheirLineNumbers) {
    for (const char* lineEnd : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(lineEnd)));
        HexWriter hex(lineEnd);
        hex.data(0x0010, {0x01, 0x02}).line("").linear(0x0003).data(0x0000, {0xAB}).end().data(0x0020, {0xEE});
        const auto records = ReadHexRecords(hex.text());
        ASSERT_EQ(records.size(), 3u) << "the end-of-file record ends the reading";
        EXPECT_EQ(records[0].address, 0x0010);
        EXPECT_EQ(records[0].data, (std::vector<std::uint8_t>{0x01, 0x02}));
        EXPECT_EQ(records[1].type, 0x04);
        EXPECT_EQ(records[2].data, (std::vector<std::uint8_t>{0xAB}));
        EXPECT_EQ(records[2].line, 4u);
    }
}

TEST(HexRecords, LowerCaseDigitsAndBlanksAreAccepted) {
    const auto records = ReadHexRecords("  :0300300002337a1e \t\n:0100000041BE\n :00000001ff");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].data, (std::vector<std::uint8_t>{0x02, 0x33, 0x7A}));
    EXPECT_EQ(records[1].data, (std::vector<std::uint8_t>{0x41}));
}

TEST(HexRecords, EachFaultRefusesTheFileNamingLineAndFault) {
    const std::string good = HexWriter("").data(0x0000, {0x11, 0x22}).text();  // ":020000001122CB"
    const std::string longRecord = HexWriter("").data(0, std::vector<std::uint8_t>(252, 0)).text();
    // `line` as the second line of a file that is whole otherwise.
    const auto inFile = [&](const std::string& line) { return good + "\r\n" + line + "\r\n:00000001FF\r\n"; };
    struct Case {
        const char* name;
        std::string text;
        const char* fault;
    };
    const Case cases[] = {
        {"checksum", inFile(":020000001122CC"), "line 2: the checksum is 0xCC, should be 0xCB"},
        {"non-hex digit", inFile(":02000000112G CB"), "line 2: 'G' is not a hexadecimal digit"},
        {"odd digit count", inFile(":020000001122C"), "line 2: the record has an odd number of hexadecimal digits"},
        {"length disagrees", inFile(":03000000112209"), "line 2: the length field says 3 data bytes but the line holds 2"},
        {"too many data bytes", inFile(longRecord), "line 2: the record carries 252 data bytes, more than 251"},
        {"too short", inFile(":0000"), "line 2: the record is too short"},
        {"no colon", inFile("020000001122CB"), "line 2: this is not an Intel HEX record"},
        {"binary", inFile(std::string("\x7F" "ELF\x02\x01", 6)), "line 2: this is not an Intel HEX record"},
        {"address record length", inFile(":0100000400FB"), "line 2: an address record (type 0x04) must carry 2 data bytes"},
        // A copy that stopped half way ends at a line boundary, every record
        // in it good: only the missing end-of-file record gives it away.
        {"cut after a record", good + "\r\n:0100000041BE\r\n",
         "line 2: the file ends after this line without its end-of-file record (type 0x01), so it was cut short"},
        {"blank lines after the cut", good + "\n\n  \n", "line 1: the file ends after this line"},
        {"no record at all", "\r\n \r\n", "the file holds no Intel HEX records, not even the end-of-file record"},
        {"empty", "", "the file holds no Intel HEX records"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReadHexRecords(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const HexFileError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.fault, 0), 0u) << error.what();
        }
    }
}

}  // namespace
}  // namespace cv1::test
