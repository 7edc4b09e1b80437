#include <gtest/gtest.h>

#include <stdexcept>

#include "sim_options.h"

namespace cv1::sim {
namespace {

TEST(SimOptions, ReadsEveryWord) {
    const SimOptions options = parseSimOptions("split,flash=/tmp/f.bin,state=/tmp/s.bin,busy=7,unplug-after=12,flip=0x3FC00:3,flip=5:0");
    EXPECT_EQ(options.model, Model::Split);
    EXPECT_EQ(options.flashFile, "/tmp/f.bin");
    EXPECT_EQ(options.eraseBusyMs, 7u);
    EXPECT_EQ(options.stateFile, "/tmp/s.bin");
    EXPECT_EQ(options.unplugAfter, 12u);
    ASSERT_EQ(options.flippedBits.size(), 2u);
    EXPECT_EQ(options.flippedBits[0].address, 0x3FC00u);
    EXPECT_EQ(options.flippedBits[0].bit, 3);
    EXPECT_FALSE(options.absent);
    EXPECT_EQ(parseSimOptions("emulator,absent").absent, true);
    EXPECT_TRUE(parseSimOptions("split,silent").silent);
    EXPECT_FALSE(options.silent);
    EXPECT_EQ(parseSimOptions("").model, Model::Emulator);
}

TEST(SimOptions, RefusesWhatItDoesNotKnow) {
    for (const char* words : {"splitter", "emulator,flash=", "state=", "busy=x", "busy=0x100000000", "busy=-1", "flip=0x80000:1", "flip=4:8",
                              "flip=12", "unplug-after=", "split=1", "absent=yes", "silent=1"}) {
        EXPECT_THROW(parseSimOptions(words), std::invalid_argument) << words;
    }
}

}  // namespace
}  // namespace cv1::sim
