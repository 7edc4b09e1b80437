#include <gtest/gtest.h>

#include "bus_fixture.h"
#include "converter/model_description.h"
#include "firmware/flash_backup.h"

namespace cv1::test {
namespace {

sim::SimOptions splitWith(bool noConverter) {
    sim::SimOptions options;
    options.model = Model::Split;
    options.noConverter = noConverter;
    return options;
}

class AnsweringSplit : public BusFixture {
protected:
    AnsweringSplit() : BusFixture(splitWith(false)) { cells.ModelFlag = Model::Split; }
};

class SilentSplit : public BusFixture {
protected:
    SilentSplit() : BusFixture(splitWith(true)) { cells.ModelFlag = Model::Split; }
};

// A backup holds what the flash holds, every byte, the first piece included.
TEST_F(AnsweringSplit, ABackupHoldsTheWholeFlash) {
    cells.DeviceNotifyState = DeviceEvent::Arrived;
    RecordingProgress progress;
    const DeviceResult read = firmware::ReadFlashBackup(bus, std::nullopt, progress);
    ASSERT_TRUE(read.succeeded()) << read.text;
    ASSERT_EQ(read.data.size(), SplitDescription.flashBytes);
    for (std::uint32_t address = 0; address < SplitDescription.flashBytes; ++address)
        ASSERT_EQ(read.data[address], bridge.converter().flash().read(address)) << "address " << address;
    ASSERT_FALSE(progress.values.empty());
    EXPECT_EQ(progress.values.back(), 100);
}

// A converter that acknowledges nothing is refused after the first piece of
// its flash, not after every chunk of it.
TEST_F(SilentSplit, ABackupOfAConverterThatAnswersNothingStopsAfterItsFirstPiece) {
    cells.DeviceNotifyState = DeviceEvent::Arrived;
    RecordingProgress progress;
    const DeviceResult read = firmware::ReadFlashBackup(bus, std::nullopt, progress);
    EXPECT_FALSE(read.succeeded());
    EXPECT_EQ(read.text, firmware::BackupUnansweredText);
    EXPECT_TRUE(read.data.empty());
    // A whole read of the "DP Split" flash is 8,192 chunks; the first one
    // with its flash opening is a handful of transactions.
    EXPECT_LT(bridge.i2cTrace().size(), 40u);
    EXPECT_TRUE(progress.values.empty());
}

}  // namespace
}  // namespace cv1::test
