// Setting.ini: the profile-file rules for one key, and the file on disk kept
// whole whatever goes wrong.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hubtool/hub_settings.h"
#include "file_contents.h"
#include "scratch_folder.h"

namespace cv1::test {
namespace {

namespace fs = std::filesystem;
using hubtool::HubFile;
using hubtool::SettingsError;

void writeFile(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

TEST(ProfileValue, OneKeyChangesAndEveryOtherLineStays) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    const std::vector<Case> cases = {
        {"new file", "", "[Config]\r\nHub1Bin=C:\\fw\\hub.bin\r\n"},
        {"value replaced, names in any case",
         "; firmware\r\n[config]\r\n  hub1bin = old.bin\r\nPD1Bin=pd.bin\r\n",
         "; firmware\r\n[config]\r\nHub1Bin=C:\\fw\\hub.bin\r\nPD1Bin=pd.bin\r\n"},
        {"key added after the section's last entry, before its blank lines",
         "[Config]\r\nPD1Bin=pd.bin\r\n\r\n[Other]\r\nHub1Bin=keep\r\n",
         "[Config]\r\nPD1Bin=pd.bin\r\nHub1Bin=C:\\fw\\hub.bin\r\n\r\n[Other]\r\nHub1Bin=keep\r\n"},
        {"a commented key is no key", "[Config]\r\n;Hub1Bin=old\r\n",
         "[Config]\r\n;Hub1Bin=old\r\nHub1Bin=C:\\fw\\hub.bin\r\n"},
        {"section added at the end of a file without a final line break", "[Other]\nx=1",
         "[Other]\nx=1\r\n[Config]\r\nHub1Bin=C:\\fw\\hub.bin\r\n"},
        {"line feeds kept", "[Config]\nHub1Bin=old\nPD1Bin=pd\n", "[Config]\nHub1Bin=C:\\fw\\hub.bin\nPD1Bin=pd\n"},
        {"only the first of twin sections", "[Config]\r\nHub1Bin=a\r\n[Config]\r\nHub1Bin=b\r\n",
         "[Config]\r\nHub1Bin=C:\\fw\\hub.bin\r\n[Config]\r\nHub1Bin=b\r\n"},
        {"empty section", "\xEF\xBB\xBF[Config]\r\n[Next]\r\n",
         "\xEF\xBB\xBF[Config]\r\nHub1Bin=C:\\fw\\hub.bin\r\n[Next]\r\n"},
        // A carriage return alone ends no line: the section must not be glued
        // behind it, or the next update would not find it and add another.
        {"a final lone carriage return stays part of its line", "[Other]\r\nx=1\r",
         "[Other]\r\nx=1\r\r\n[Config]\r\nHub1Bin=C:\\fw\\hub.bin\r\n"},
        {"a section header ending in a lone carriage return", "[Config]\r",
         "[Config]\r\r\nHub1Bin=C:\\fw\\hub.bin"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hubtool::SetProfileValue(c.before, "Config", "Hub1Bin", "C:\\fw\\hub.bin"), c.after) << c.name;
        EXPECT_EQ(hubtool::SetProfileValue(c.after, "Config", "Hub1Bin", "C:\\fw\\hub.bin"), c.after)
            << c.name << ": a second update with the same value changes nothing";
    }
}

class SettingsFile : public ::testing::Test {
protected:
    fs::path settings() const { return folder / "Setting.ini"; }

    ScratchFolder folder;
};

TEST_F(SettingsFile, LoadsFillTheirKeysAndKeepWhatWasThere) {
    writeFile(settings(), "; kept\r\n[Tool]\r\nPort=3\r\n");
    hubtool::RememberHubFile(folder.path(), HubFile::Hub, "/fw/hub.bin");
    hubtool::RememberHubFile(folder.path(), HubFile::Pd, "/fw/pd.bin");
    hubtool::RememberHubFile(folder.path(), HubFile::Hub, "/fw/hub2.bin");
    EXPECT_EQ(readFile(settings()), "; kept\r\n[Tool]\r\nPort=3\r\n[Config]\r\nHub1Bin=/fw/hub2.bin\r\nPD1Bin=/fw/pd.bin\r\n");
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST_F(SettingsFile, RefusalsLeaveTheFileAsItWas) {
    const std::string before = "[Config]\r\nHub1Bin=/fw/old.bin\r\n";
    writeFile(settings(), before);
    for (const char* path : {"/fw/a\nPD1Bin=/evil.bin", "/fw/a\rb.bin", "/fw/a\r\n[Config]"}) {
        EXPECT_THROW(hubtool::RememberHubFile(folder.path(), HubFile::Hub, path), SettingsError) << path;
        EXPECT_EQ(readFile(settings()), before);
    }

    fs::permissions(settings(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    try {
        hubtool::RememberHubFile(folder.path(), HubFile::Pd, "/fw/pd.bin");
        ADD_FAILURE() << "a read-only file was changed";
    } catch (const SettingsError& error) {
        EXPECT_NE(std::string(error.what()).find("read-only"), std::string::npos) << error.what();
    }
    EXPECT_EQ(readFile(settings()), before);
}

TEST_F(SettingsFile, AFolderInItsPlaceIsLeftAlone) {
    fs::create_directory(settings());
    EXPECT_THROW(hubtool::RememberHubFile(folder.path(), HubFile::Hub, "/fw/hub.bin"), SettingsError);
    EXPECT_TRUE(fs::is_directory(settings()));
}

TEST_F(SettingsFile, GoesToTheCurrentFolderHoweverLongItsName) {
    fs::path deep = folder.path();
    while (deep.string().size() < 150) deep /= "a-rather-long-folder-name";
    fs::create_directories(deep);
    const fs::path before = fs::current_path();
    fs::current_path(deep);
    hubtool::RememberHubFile(HubFile::Pd, "/fw/pd.bin");
    fs::current_path(before);
    EXPECT_EQ(readFile(deep / "Setting.ini"), "[Config]\r\nPD1Bin=/fw/pd.bin\r\n");
}

}  // namespace
}  // namespace cv1::test
