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
    EXPECT_EQ(parseSimOptions("power-cut-after=1").powerCutAfter, 1u);
    // A clone of the CH341 for the USB bridge, and the chip as it is without one.
    const SimOptions clone = parseSimOptions("chip-version=0x14,endpoints=0x01:0x81:64");
    EXPECT_EQ(clone.chipVersion, 0x14);
    EXPECT_EQ(clone.endpoints, (std::vector<usb::UsbEndpoint>{{0x01, 64, true}, {0x81, 64, true}}));
    EXPECT_TRUE(clone.presentsClone());
    EXPECT_FALSE(options.presentsClone());
    EXPECT_FALSE(parseSimOptions("chip-version=0x30,endpoints=0x02:0x82:32").presentsClone());
}

TEST(SimOptions, RefusesWhatItDoesNotKnow) {
    for (const char* words : {"splitter", "emulator,flash=", "state=", "busy=x", "busy=0x100000000", "busy=-1", "flip=0x80000:1", "flip=4:8",
                              "flip=12", "unplug-after=", "split=1", "absent=yes", "silent=1",
                              // Power cut before the first transaction is no-converter's word.
                              "power-cut-after=0", "chip-version=0x10000", "endpoints=2:0x82", "endpoints=0x102:0x82:32",
                              "endpoints=2:0x82:0x10000"}) {
        EXPECT_THROW(parseSimOptions(words), std::invalid_argument) << words;
    }
}

}  // namespace
}  // namespace cv1::sim
