// Who may use the converter: which work the arbiter grants beside which, the
// refusal it words, and when a hold ends.

#include <gtest/gtest.h>

#include <optional>

#include "converter/converter_arbiter.h"

namespace cv1::test {
namespace {

constexpr char UpdateRunning[] = "A firmware update is already running. Wait until it has ended.";
constexpr char OperationRunning[] = "Another operation is still using the converter. Wait for it to end, then try again.";
constexpr char ResetWaits[] =
    "The reset has to wait: the converter's firmware is being updated. Try again when the update has ended.";

TEST(ConverterArbiter, GrantsOrRefusesByWhatHoldsTheConverter) {
    struct Case {
        std::optional<ConverterWork> holder;
        ConverterWork wanted;
        const char* refusal;  // null: granted
    };
    const Case cases[] = {
        {std::nullopt, ConverterWork::FirmwareUpdate, nullptr},
        {std::nullopt, ConverterWork::ConnectionArrival, nullptr},
        {ConverterWork::FirmwareUpdate, ConverterWork::FirmwareUpdate, UpdateRunning},
        {ConverterWork::FirmwareUpdate, ConverterWork::Operation, ResetWaits},
        {ConverterWork::FirmwareUpdate, ConverterWork::ConnectionArrival, ResetWaits},
        {ConverterWork::FirmwareUpdate, ConverterWork::SpeedChange, ResetWaits},
        // An update leaves the window live: a removal is shown, the hub tool runs.
        {ConverterWork::FirmwareUpdate, ConverterWork::ConnectionRemoval, nullptr},
        {ConverterWork::FirmwareUpdate, ConverterWork::HubToolRun, nullptr},
        // The window's work keeps everything else waiting, a removal included.
        {ConverterWork::Operation, ConverterWork::ConnectionRemoval, OperationRunning},
        {ConverterWork::Operation, ConverterWork::FirmwareUpdate, OperationRunning},
        {ConverterWork::HubToolRun, ConverterWork::ConnectionArrival, OperationRunning},
        {ConverterWork::HubToolRun, ConverterWork::Operation, OperationRunning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.wanted));
        ConverterArbiter arbiter;
        std::optional<ConverterGrant> held;
        if (c.holder) held = arbiter.tryBegin(*c.holder);
        const ConverterGrant grant = arbiter.tryBegin(c.wanted, "The reset");
        EXPECT_EQ(static_cast<bool>(grant), c.refusal == nullptr);
        EXPECT_EQ(grant.refusal, c.refusal ? c.refusal : "");
    }
}

TEST(ConverterArbiter, AHoldEndsWithItsScopeOrItsRelease) {
    ConverterArbiter arbiter;
    {
        ConverterGrant update = arbiter.tryBegin(ConverterWork::FirmwareUpdate);
        ConverterGrant hub = arbiter.tryBegin(ConverterWork::HubToolRun);
        ASSERT_TRUE(update && hub);
        ConverterHold moved = std::move(*update.hold);
        update.hold.reset();  // the moved-from hold gives nothing back
        EXPECT_TRUE(arbiter.holding(ConverterWork::FirmwareUpdate));
        moved.release();
        EXPECT_FALSE(arbiter.holding(ConverterWork::FirmwareUpdate));
        EXPECT_TRUE(arbiter.holding(ConverterWork::HubToolRun));
    }
    EXPECT_FALSE(arbiter.busy());
}

}  // namespace
}  // namespace cv1::test
