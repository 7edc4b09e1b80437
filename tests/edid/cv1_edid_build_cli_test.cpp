// cv1 edid build and mend as the operator runs them, and a built EDID through
// the simulated converter.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cv1_program.h"
#include "file_contents.h"
#include "scratch_folder.h"

namespace cv1::test {
namespace {

// Runs the edid build, mend, generate, write and export commands and judges them by exit code,
// printed text and the files left in a scratch folder. An EDID made by one command is fed to the
// next, so edid info acts as the judge: exit 0 for a sound EDID, 1 for one with failures. Refused
// arguments end with exit 2 and no output file. The round trip to the simulated converter takes
// two runs, which share their state through a flash file.
TEST(Cv1EdidBuild, WritesTheFileAndSaysWhereEachTimingWent) {
    ScratchFolder scratch;
    const auto file = scratch / "studio.bin";
    const CommandResult r = cv1("edid build --timing 2560x1440@144:rb2 --timing 1920x1080@60 --name Studio --size "
                                   "597x336 -o " + quoted(file.string()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("2560x1440@144:rb2: DisplayID, preferred"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1920x1080@60: DTD 1"), std::string::npos) << r.out;
    // Two blocks of 128 bytes: the base block with the 1920x1080 timing as DTD 1, and one
    // extension for the DisplayID timing.
    EXPECT_EQ(readFile(file).size(), 256u);
    EXPECT_EQ(cv1("edid info " + quoted(file.string())).exitCode, 0);
}

TEST(Cv1EdidBuild, RefusesWithOneLineAndWritesNothing) {
    ScratchFolder scratch;
    const auto file = scratch / "none.bin";
    // One bad set of arguments for each kind of refusal: a timing without its refresh rate, a
    // timing too fast for HDMI, a timing with audio that the split model does not take, and a size
    // without its height.
    for (const char* words : {"--timing 1920x1080", "--timing 7680x4320@60:rb2 --interface hdmi",
                              "--timing 7680x4320@60:rb2 --audio --model split", "--timing 1920x1080@60 --size 500"}) {
        const CommandResult r = cv1(std::string("edid build ") + words + " -o " + quoted(file.string()));
        EXPECT_EQ(r.exitCode, 2) << words;
        EXPECT_TRUE(isOneLine(r.err)) << words << ": " << r.err;
        EXPECT_FALSE(std::filesystem::exists(file)) << words;
    }
}

// What to change is said with cv1's options.
TEST(Cv1EdidBuild, NamesTheOptionsToChange) {
    ScratchFolder scratch;
    const std::string out = " -o " + quoted((scratch / "none.bin").string());
    // Each pair holds the options and the exact message they must bring. The last is refused on
    // pixel rate: 7680 x 4320 x 60 is already about 1991 MHz before blanking, far over 600.
    const std::pair<const char*, const char*> cases[] = {
        {"--timing 1920x1080@60 --size 3000x100",
         "--size takes a width and a height from 1 to 2550 mm, for example --size 597x336"},
        {"--timing 1920x1080@60 --interface hdmi --bits 6",
         "HDMI sends at least 8 bits a colour; use --bits 8, 10 or 12, or --interface dp"},
        {"--timing 1920x1080@60 --hdr --bits 8",
         "HDR needs at least 10 bits a colour; use --bits 10 or 12, or leave out --hdr"},
        {"--timing 7680x4320@60:rb2 --interface hdmi",
         "Timing 7680x4320@60:rb2 needs 2068 MHz, beyond HDMI's 600 MHz; use --interface dp, or a lower rate or :rb2"},
    };
    for (const auto& [words, said] : cases) {
        const CommandResult r = cv1(std::string("edid build ") + words + out);
        // The whole of standard error is compared, prefix and newline included, so a second line
        // or a reworded hint fails here.
        EXPECT_EQ(r.err, std::string("cv1: ") + said + "\n") << words;
    }
}

TEST(Cv1EdidMend, ListsEveryChangeAndTheMendedFilePasses) {
    ScratchFolder scratch;
    const auto preset = scratch / "preset.bin";
    const auto mended = scratch / "mended.txt";
    ASSERT_EQ(cv1("edid generate 1920x1080@60 -o " + quoted(preset.string())).exitCode, 0);
    // The preset has to fail first, or a mend that changed nothing would pass the last check as
    // well.
    ASSERT_EQ(cv1("edid info " + quoted(preset.string())).exitCode, 1);
    const CommandResult r = cv1("edid mend " + quoted(preset.string()) + " -o " + quoted(mended.string()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // F6 claims a digital input with a reserved colour depth (bits 6-4 = 111) and a reserved
    // interface (bits 3-0 = 0110). 80 keeps the digital bit and leaves both undefined.
    EXPECT_NE(r.out.find("byte 20 (block 0, offset 20): F6 -> 80"), std::string::npos) << r.out;
    // A changed byte upsets the sum of its block, so the list has to mention the checksums too.
    EXPECT_NE(r.out.find("checksums"), std::string::npos) << r.out;
    EXPECT_EQ(cv1("edid info " + quoted(mended.string())).exitCode, 0);
    // A sound EDID has nothing to mend.
    const CommandResult again = cv1("edid mend " + quoted(mended.string()) + " -o " + quoted((scratch / "2.txt").string()));
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_NE(again.out.find("nothing to mend"), std::string::npos) << again.out;
}

TEST(Cv1EdidMend, ExitsOneNamingWhatItCouldNotMend) {
    ScratchFolder scratch;
    // A base block whose only descriptors are dummies: no timing a source can send.
    std::string text = "00 FF FF FF FF FF FF 00 47 52 12 12 00 00 00 00 08 1C 01 04 80 00 00 78 02";
    // The string above gives bytes 0 to 24. This fills 25 to 53 with zeros, four descriptors of 18
    // bytes take 54 to 125, and the last two zeros are the extension count and the checksum, which
    // makes 128.
    for (int i = 25; i < 54; ++i) text += " 00";
    for (int d = 0; d < 4; ++d) text += " 00 00 00 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
    text += " 00 00";
    const auto in = scratch / "bare.txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before cv1
    // opens it.
    std::ofstream(in) << text;
    const CommandResult r = cv1("edid mend " + quoted(in.string()) + " -o " + quoted((scratch / "out.txt").string()));
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("failure"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(scratch / "out.txt"));
}

TEST(Cv1EdidBuild, ABuiltEdidWrittenIntoTheConverterReadsBackTheSame) {
    ScratchFolder scratch;
    const auto built = scratch / "8k.txt";
    const auto back = scratch / "back.txt";
    // Both bridge commands name the same flash file, so the export finds what the write stored.
    // The quotes go round the whole option value because the folder's path may hold spaces.
    const std::string bridge = "--bridge " + quoted("sim:emulator,flash=" + (scratch / "flash.bin").string());
    ASSERT_EQ(cv1("edid build --timing 7680x4320@60:rb2 --audio --hdr -o " + quoted(built.string())).exitCode, 0);
    const CommandResult write = cv1(bridge + " edid write " + quoted(built.string()));
    ASSERT_EQ(write.exitCode, 0) << write.err;
    ASSERT_EQ(cv1(bridge + " edid export -o " + quoted(back.string())).exitCode, 0);
    // The export reads the whole area; the built EDID's 384 bytes lead it.
    const std::string sent = readFile(built);
    // Compared as text, so the export must lay the bytes out as the build does. A shorter export
    // fails too, since substr then returns less than was sent.
    EXPECT_EQ(readFile(back).substr(0, sent.size()), sent);
}

TEST(Cv1EdidMend, MendFlagWritesTheMendedPresetAndLeavesThePresetAloneWithout) {
    ScratchFolder scratch;
    const auto plain = scratch / "plain.bin";
    const auto mended = scratch / "mended.bin";
    ASSERT_EQ(cv1("edid generate 3840x2160@60 -o " + quoted(plain.string())).exitCode, 0);
    const CommandResult r = cv1("edid generate 3840x2160@60 --mend -o " + quoted(mended.string()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(readFile(plain), readFile(mended));
    EXPECT_EQ(cv1("edid info " + quoted(mended.string())).exitCode, 0);
    // The preset without --mend must keep its failures.
    EXPECT_EQ(cv1("edid info " + quoted(plain.string())).exitCode, 1);
    // --strict refuses an EDID with failures, so exit 0 here means the mend was applied before
    // that check.
    const CommandResult set = cv1("--bridge sim:split edid set 1920x1080@60 --mend --strict");
    EXPECT_EQ(set.exitCode, 0) << set.err;
}

}  // namespace
}  // namespace cv1::test
