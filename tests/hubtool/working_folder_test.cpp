// Where the window program keeps Setting.ini: the folder it was started in,
// unless that is its own installation folder or one it cannot write in.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/working_folder.h"
#include "scratch_folder.h"

namespace cv1::test {
namespace {

namespace fs = std::filesystem;

TEST(WorkingFolder, TheProgramsOwnFolderGivesWayToTheOperatorsMadeAtTheFirstStart) {
    ScratchFolder scratch;
    const fs::path program = scratch / "Program Files" / "ZorvanC_V1";
    const fs::path started = scratch / "work";
    const fs::path own = scratch / "Documents" / "ZorvanC_V1";
    fs::create_directories(program);
    fs::create_directories(started);

    struct Case {
        const char* name;
        fs::path current;
        fs::path chosen;
    };
    const std::vector<Case> cases = {
        {"a folder of the operator's", started, started},
        {"the installation folder", program, own},
        // Spelled another way, the same folder.
        {"the installation folder through its subfolder", program / "simulator" / "..", own},
    };
    fs::create_directories(program / "simulator");
    for (const Case& c : cases) {
        const platform::WorkingFolder working = platform::ChooseWorkingFolder(c.current, program, own);
        EXPECT_EQ(working.folder, c.chosen) << c.name;
        EXPECT_EQ(working.problem, "") << c.name;
    }
    EXPECT_TRUE(fs::is_directory(own));
    // Made once, kept: what the operator left there stays.
    std::ofstream(own / "Setting.ini") << "[Config]\r\n";
    EXPECT_EQ(platform::ChooseWorkingFolder(program, program, own).folder, own);
    EXPECT_TRUE(fs::exists(own / "Setting.ini"));
    // Nothing is left behind by the check that a folder can be written.
    EXPECT_EQ(std::distance(fs::directory_iterator(own), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::is_empty(started));
}

TEST(WorkingFolder, WithoutAFolderOfItsOwnTheProgramStaysAndSaysWhy) {
    ScratchFolder scratch;
    const fs::path program = scratch / "program";
    fs::create_directories(program);
    const fs::path blocked = scratch / "Documents";
    std::ofstream(blocked) << "a file where the folder would go";
    const platform::WorkingFolder working = platform::ChooseWorkingFolder(program, program, blocked / "ZorvanC_V1");
    EXPECT_EQ(working.folder, program);
    EXPECT_NE(working.problem.find((blocked / "ZorvanC_V1").string()), std::string::npos) << working.problem;
}

}  // namespace
}  // namespace cv1::test
