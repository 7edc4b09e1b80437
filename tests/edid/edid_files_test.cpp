#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#if !defined(_WIN32)
#include <sys/resource.h>

#include <csignal>
#endif

#include "edid/edid_files.h"
#include "edid/edid_templates.h"
#include "edid/edid_text.h"
#include "file_contents.h"
#include "scratch_folder.h"
#include "edid_test_bytes.h"

namespace cv1::edid {
namespace {

namespace fs = std::filesystem;

// Runs the import and returns the refusal's message and caption.
std::pair<std::string, std::string> refusalOf(const std::vector<std::uint8_t>& file, std::string_view name) {
    try {
        ImportEdidBytes(file, name);
    } catch (const EdidFileError& error) {
        return {error.message(), error.caption()};
    }
    return {"accepted", ""};
}

TEST(IsBinaryEdidFileName, LastThreeLettersAnyCase) {
    for (const char* name : {"cabin", "edid.BIN", "x.Bin", "bin", "/tmp/dir.txt/abin"}) EXPECT_TRUE(IsBinaryEdidFileName(name)) << name;
    for (const char* name : {"edid.txt", "edid.bin.txt", "in", "", "edid.bi", "/tmp/bin/edid"}) EXPECT_FALSE(IsBinaryEdidFileName(name)) << name;
}

TEST(ImportEdidBytes, TextAndBinaryFiles) {
    const std::string text = ShowEdidText(EdidTemplate, false);
    EXPECT_EQ(ImportEdidBytes(bytesOf(text), "edid.txt"), templateBytes());
    EXPECT_EQ(ImportEdidBytes(bytesOf(ShowEdidText(EdidTemplate, true)), "edid"), templateBytes());
    EXPECT_EQ(ImportEdidBytes(templateBytes(), "cabin"), templateBytes());

    // Text ends at the first zero byte.
    const std::vector<std::uint8_t> block0(EdidTemplate.begin(), EdidTemplate.begin() + 128);
    std::vector<std::uint8_t> withZero = bytesOf(ShowEdidText(block0, false));
    withZero.push_back(0);
    for (char c : std::string("34 56")) withZero.push_back(static_cast<std::uint8_t>(c));
    EXPECT_EQ(ImportEdidBytes(withZero, "edid.txt"), block0);

    // One block of text gives 128 bytes, and the image decodes with zeros after them.
    const std::vector<std::uint8_t> imported = ImportEdidBytes(bytesOf(ShowEdidText(block0, false)), "b0.txt");
    EXPECT_EQ(imported, block0);
    const EdidBuffer work = EdidWorkImage(imported);
    EXPECT_TRUE(std::equal(block0.begin(), block0.end(), work.begin()));
    EXPECT_TRUE(std::all_of(work.begin() + 128, work.end(), [](std::uint8_t b) { return b == 0; }));

}

// Raw bytes that start with the EDID header are an EDID whatever the name
// says; no hex text starts so. Anything else keeps the name's rule.
TEST(ImportEdidBytes, ABinaryEdidIsTakenWhateverItsName) {
    std::vector<std::uint8_t> damagedHeader = templateBytes();
    damagedHeader[1] = 0x00;  // two header bytes wrong are still an EDID's
    damagedHeader[2] = 0x00;
    for (const char* name : {"edid.txt", "edid", "edid.bin"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(IsBinaryEdidFile(templateBytes(), name));
        EXPECT_EQ(ImportEdidBytes(templateBytes(), name), templateBytes());
        EXPECT_EQ(ImportEdidBytes(damagedHeader, name), damagedHeader);
    }
    EXPECT_FALSE(IsBinaryEdidFile(bytesOf(ShowEdidText(EdidTemplate, false)), "edid.txt"));
    EXPECT_FALSE(IsBinaryEdidFile(std::vector<std::uint8_t>(256, 0x00), "edid.txt"));
}

TEST(ImportEdidBytes, Refusals) {
    const std::string fileErr(EdidFileErrMessage);
    const std::string dataErr(EdidDataErrMessage);
    const std::string caption(ImportCaption);
    EXPECT_EQ(fileErr, "Edid file err!!!");
    EXPECT_EQ(dataErr, "Edid data err!!!");
    EXPECT_EQ(caption, "Inport Edid");

    std::vector<std::uint8_t> atLimit(4096, 0x00);
    std::vector<std::uint8_t> overLimit(4097, 0x00);
    const struct {
        const char* what;
        std::vector<std::uint8_t> file;
        const char* name;
        std::string expected;
    } cases[] = {
        {"4097 bytes", overLimit, "edid.txt", fileErr},
        {"4097 bytes binary", overLimit, "edid.bin", fileErr},
        {"starts with a blank", bytesOf(" 00 FF"), "edid.txt", dataErr},
        {"starts with 0xFF", {0xFF, 0x00}, "edid.bin", dataErr},
        {"starts with the letter O", bytesOf("O0 FF"), "edid.txt", dataErr},
        // The image holds four blocks; more is refused whole, not cut.
        {"513 bytes binary", std::vector<std::uint8_t>(513, 0x00), "edid.bin", fileErr},
        {"4096 bytes binary", atLimit, "edid.bin", fileErr},
        {"513 pairs of text", bytesOf("00" + std::string(1024, 'A')), "edid.txt", fileErr},
        // The editor holds whole blocks; nothing else could be written.
        {"empty text", {}, "empty.txt", dataErr},
        {"empty binary", {}, "empty.bin", dataErr},
        {"100 bytes binary", std::vector<std::uint8_t>(100, 0x00), "edid.bin", dataErr},
        {"three pairs of text", bytesOf("00 FF 12"), "edid.txt", dataErr},
        {"a zero byte first, not the header", std::vector<std::uint8_t>(256, 0x00), "edid.txt", dataErr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refusalOf(c.file, c.name), std::make_pair(c.expected, caption)) << c.what;
    }

    // Beside the import's own words, the box says why.
    const struct {
        std::vector<std::uint8_t> file;
        const char* reason;
    } reasons[] = {
        {{}, "the file is empty: it holds no EDID bytes"},
        {std::vector<std::uint8_t>(100, 0x00), "the file holds 100 EDID bytes; an EDID is one to four whole blocks"},
        {std::vector<std::uint8_t>(256, 0x00), "the file holds no EDID bytes; an EDID is one to four whole blocks"},
        {overLimit, "the file holds 4097 bytes; an EDID file may hold at most 4096"},
    };
    for (const auto& r : reasons) {
        try {
            ImportEdidBytes(r.file, r.file.size() == 100 ? "edid.bin" : "edid.txt");
            ADD_FAILURE() << r.reason;
        } catch (const EdidFileError& error) {
            EXPECT_EQ(error.boxText().rfind(error.message() + "\n" + r.reason, 0), 0u) << error.boxText();
        }
    }
    EXPECT_EQ(ImportEdidBytes(std::vector<std::uint8_t>(512, 0x00), "edid.bin").size(), 512u);
}

TEST(EdidSaveBytes, BinaryIs256BytesOrOneBlockAndTextIsVerbatim) {
    const std::string text = ShowEdidText(EdidTemplate, true);
    EXPECT_EQ(EdidSaveBytes(text, "out.BIN"), templateBytes());
    EXPECT_EQ(EdidSaveBytes(text, "out.txt"), bytesOf(text));

    std::vector<std::uint8_t> fourBlocks(512, 0x11);
    const std::vector<std::uint8_t> cut = EdidSaveBytes(ShowEdidText(fourBlocks, false), "out.bin");
    EXPECT_EQ(cut, std::vector<std::uint8_t>(256, 0x11));

    // A one-block EDID keeps its size: no made-up second block follows it.
    const std::vector<std::uint8_t> block0(EdidTemplate.begin(), EdidTemplate.begin() + 128);
    EXPECT_EQ(EdidSaveBytes(ShowEdidText(block0, false), "one.bin"), block0);

    std::vector<std::uint8_t> short3 = EdidSaveBytes("00 FF 12", "cabin");
    ASSERT_EQ(short3.size(), 256u);
    EXPECT_EQ(short3[1], 0xFF);
    EXPECT_TRUE(std::all_of(short3.begin() + 3, short3.end(), [](std::uint8_t b) { return b == 0; }));

    const std::string longText(5000, '0');
    EXPECT_EQ(EdidSaveBytes(longText, "long.txt").size(), 5000u);
}

TEST(CompleteSaveFileName, AddsTheSelectedTypesExtensionOnlyWhenThereIsNone) {
    EXPECT_EQ(CompleteSaveFileName("/tmp/edid", true), "/tmp/edid.bin");
    EXPECT_EQ(CompleteSaveFileName("/tmp/edid", false), "/tmp/edid.txt");
    EXPECT_EQ(CompleteSaveFileName("/tmp/edid.dat", true), "/tmp/edid.dat");
}

class EdidFileIo : public ::testing::Test {
protected:
    void write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    test::ScratchFolder folder;
    const fs::path& dir_ = folder.path();
};

TEST_F(EdidFileIo, SaveThenImportGivesTheSameBytes) {
    for (bool prefix : {false, true}) {
        const std::string text = ShowEdidText(EdidTemplate, prefix);
        for (const char* name : {"edid.txt", "edid.bin"}) {
            const fs::path path = dir_ / name;
            WriteEdidFile(path, EdidSaveBytes(text, path.string()));
            EXPECT_EQ(ImportEdidFile(path), templateBytes()) << name << " " << prefix;
        }
        EXPECT_EQ(fs::file_size(dir_ / "edid.bin"), 256u);
    }
}

TEST_F(EdidFileIo, SaveReplacesTheWholeFileAndLeavesNothingBeside) {
    write(dir_ / "edid.txt", std::vector<std::uint8_t>(1000, 'x'));
    WriteEdidFile(dir_ / "edid.txt", bytesOf("00 FF"));
    EXPECT_EQ(test::readFileBytes(dir_ / "edid.txt"), bytesOf("00 FF"));

    // Through a link the linked file gets the bytes; the link stays a link.
    std::error_code noLinks;
    fs::create_symlink("edid.txt", dir_ / "link.txt", noLinks);
    if (!noLinks) {
        WriteEdidFile(dir_ / "link.txt", bytesOf("00 11"));
        EXPECT_TRUE(fs::is_symlink(dir_ / "link.txt"));
        EXPECT_EQ(test::readFileBytes(dir_ / "edid.txt"), bytesOf("00 11"));
        fs::remove(dir_ / "link.txt");
    }

    // A save that cannot take the name's place fails with its cause and
    // leaves no partly written file behind.
    fs::create_directory(dir_ / "taken.bin");
    try {
        WriteEdidFile(dir_ / "taken.bin", templateBytes());
        ADD_FAILURE() << "saved over a folder";
    } catch (const EdidFileError& error) {
        EXPECT_EQ(error.message().rfind("File could not be opend ", 0), 0u);
        EXPECT_TRUE(error.openFailed());
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"edid.txt", "taken.bin"}));
}

#if !defined(_WIN32)
// A save that fails while writing (here: the file size limit of the process
// is reached) leaves the old file whole.
TEST_F(EdidFileIo, SaveThatFailsMidwayKeepsTheOldFile) {
    const std::vector<std::uint8_t> old(200, '0');
    write(dir_ / "edid.txt", old);
    const std::string text = ShowEdidText(EdidTemplate, false);

    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit lowered{100, limit.rlim_max};
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    bool refused = false;
    try {
        WriteEdidFile(dir_ / "edid.txt", bytesOf(text));
    } catch (const EdidFileError& error) {
        refused = error.openFailed();
    }
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(refused);
    EXPECT_EQ(test::readFileBytes(dir_ / "edid.txt"), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}
#endif

TEST_F(EdidFileIo, UnreadableOrOversizedFilesAreRefusedWithTheirCause) {
    try {
        ImportEdidFile(dir_ / "missing.txt");
        ADD_FAILURE() << "missing file accepted";
    } catch (const EdidFileError& error) {
        EXPECT_EQ(error.message(), "File could not be opend 2\r\n");
        EXPECT_EQ(error.caption(), "");
        EXPECT_NE(error.detail().find("missing.txt"), std::string::npos);
    }
    EXPECT_THROW(ImportEdidFile(dir_), EdidFileError);
    EXPECT_THROW(WriteEdidFile(dir_ / "no" / "such" / "dir.bin", templateBytes()), EdidFileError);

    write(dir_ / "big.txt", std::vector<std::uint8_t>(4097, '0'));
    try {
        ImportEdidFile(dir_ / "big.txt");
        ADD_FAILURE() << "oversized file accepted";
    } catch (const EdidFileError& error) {
        EXPECT_EQ(error.message(), "Edid file err!!!");
        EXPECT_EQ(error.caption(), "Inport Edid");
    }
}

}  // namespace
}  // namespace cv1::edid
