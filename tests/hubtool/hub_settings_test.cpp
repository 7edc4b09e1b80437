// Setting.ini: the profile-file rules for one key, and the file on disk kept
// whole whatever goes wrong.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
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

TEST(ProfileValue, ReadsTheKeyAsWindowsProfileReadingFindsIt) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> value;
    };
    const std::vector<Case> cases = {
        {"names in any case, blanks dropped", "[config]\r\n  hub1bin =  C:\\fw\\hub.bin \r\n", "C:\\fw\\hub.bin"},
        {"one pair of quotes dropped", "[Config]\nHub1Bin=\"C:\\a b\\hub.bin\"\n", "C:\\a b\\hub.bin"},
        {"a lone quote stays", "[Config]\nHub1Bin=\"hub.bin\n", "\"hub.bin"},
        {"empty value", "[Config]\r\nHub1Bin=\r\n", ""},
        {"only the first of twin sections", "[Config]\r\nPD1Bin=a\r\n[Config]\r\nHub1Bin=b\r\n", std::nullopt},
        {"another section's key", "[Other]\r\nHub1Bin=x\r\n[Config]\r\n", std::nullopt},
        {"a commented key", "[Config]\r\n;Hub1Bin=old\r\n", std::nullopt},
        {"after a byte order mark", "\xEF\xBB\xBF[Config]\r\nHub1Bin=hub.bin", "hub.bin"},
        {"no file", "", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(hubtool::ProfileValue(c.text, "Config", "Hub1Bin"), c.value) << c.name;
    // What one writes the other reads.
    const std::string written = hubtool::SetProfileValue("[Config]\r\nPD1Bin=pd\r\n", "Config", "Hub1Bin", "C:\\hub.bin");
    EXPECT_EQ(hubtool::ProfileValue(written, "Config", "Hub1Bin"), "C:\\hub.bin");
    EXPECT_EQ(hubtool::ProfileValue(written, "Config", "PD1Bin"), "pd");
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

TEST_F(SettingsFile, AnUpdateNeedsAtLeastOneRecordedFileAndEveryRecordedOneReadable) {
    const std::string hub = (folder / "hub.bin").string();
    const std::string pd = (folder / "pd.bin").string();
    writeFile(hub, "hub");
    writeFile(pd, "pd");
    const auto problem = [&] {
        return hubtool::UnusableHubFiles(hubtool::ReadRecordedHubFiles(folder.path()), "load them").value_or("");
    };

    // No settings file, a section without the keys, keys without values.
    EXPECT_NE(problem().find("names no hub or PD firmware file"), std::string::npos) << problem();
    EXPECT_TRUE(problem().ends_with("; load them")) << problem();
    EXPECT_NE(problem().find(settings().string()), std::string::npos) << problem();
    for (const char* text : {"[Config]\r\n", "[Config]\r\nHub1Bin=\r\nPD1Bin=\r\n", "[Other]\r\nHub1Bin=x\r\n"}) {
        writeFile(settings(), text);
        EXPECT_NE(problem().find("names no hub or PD firmware file"), std::string::npos) << text;
    }

    hubtool::RememberHubFile(folder.path(), HubFile::Pd, pd);
    EXPECT_EQ(problem(), "");
    const hubtool::RecordedHubFiles recorded = hubtool::ReadRecordedHubFiles(folder.path());
    EXPECT_EQ(recorded.hub, "");
    EXPECT_EQ(recorded.pd, pd);
    EXPECT_EQ(recorded.settings, settings());

    hubtool::RememberHubFile(folder.path(), HubFile::Hub, hub);
    EXPECT_EQ(problem(), "");
    fs::remove(hub);
    EXPECT_NE(problem().find(hub + " (Hub1Bin in " + settings().string() + ") cannot be read"), std::string::npos)
        << problem();

    fs::remove(settings());
    fs::create_directory(settings());
    EXPECT_THROW(hubtool::ReadRecordedHubFiles(folder.path()), SettingsError);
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
