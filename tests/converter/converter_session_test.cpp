// Who may use the converter, and the session that owns it: connection rounds,
// the speed, cv1's connection and several sessions in one process.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "converter/converter_session.h"
#include "sim_bridge.h"
#include "virtual_clock.h"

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

class ConverterSessionTest : public ::testing::Test {
protected:
    std::unique_ptr<ConverterSession> open(const std::string& words) {
        auto clock = std::make_unique<VirtualClock>();
        auto bridge = std::make_unique<sim::SimBridge>(sim::parseSimOptions(words), *clock);
        sims.push_back(bridge.get());
        return std::make_unique<ConverterSession>(std::move(clock), std::move(bridge));
    }
    std::vector<sim::SimBridge*> sims;
};

TEST_F(ConverterSessionTest, ConnectionRoundsWaitForTheWorkHoldingTheConverter) {
    const auto session = open("emulator");
    session->start(BaseCaptionText);
    {
        ConverterGrant operation = session->arbiter().tryBegin(ConverterWork::Operation);
        EXPECT_FALSE(session->connectionRound(1).acted) << "the arrival reached the converter during an operation";
        EXPECT_FALSE(session->applySpeed(3));
    }
    EXPECT_EQ(session->connectionRound(1).caption, "Zorvan USB V2.10   <V01.02.0A.00.00.>");
    EXPECT_EQ(session->lastNotifyState(), DeviceEvent::Arrived);
    // What the version showed stays what the converter reports, whatever
    // model the operator chooses to work by.
    session->cells().ModelFlag.store(Model::Split);
    EXPECT_FALSE(session->connectionRound(1).acted);
    EXPECT_EQ(session->cells().ReportedModel.load(), Model::Emulator);

    // During an update a removal is shown at once, a new arrival waits.
    ConverterGrant update = session->arbiter().tryBegin(ConverterWork::FirmwareUpdate);
    sims[0]->unplug();
    const ConnectionChange removal = session->connectionRound(1);
    ASSERT_TRUE(removal.indicator);
    EXPECT_EQ(removal.indicator->caption, "Connect...");
    EXPECT_EQ(session->cells().ReportedModel.load(), std::nullopt);  // nothing reports a model now
    sims[0]->plug();
    EXPECT_FALSE(session->connectionRound(1).acted);
    update.hold.reset();
    EXPECT_TRUE(session->connectionRound(1).acted);
    EXPECT_TRUE(session->applySpeed(3));
    EXPECT_EQ(sims[0]->streamMode() & 3, 3u);
}

TEST_F(ConverterSessionTest, ConnectTakesTheModelOrSaysNoBridgeAnswers) {
    const auto split = open("split");
    const ConnectionChange change = split->connect(1);
    EXPECT_EQ(change.model, Model::Split);
    EXPECT_EQ(split->cells().ModelFlag.load(), Model::Split);
    EXPECT_EQ(split->cells().ReportedModel.load(), Model::Split);

    EXPECT_THROW(open("emulator,absent")->connect(1), NoBridgeError);
    // A bridge that goes away during the connection counts as absent.
    EXPECT_THROW(open("emulator,unplug-after=2")->connect(1), NoBridgeError);
}

// The reset is work like any other: without the converter held for it,
// nothing reaches the reset line.
TEST_F(ConverterSessionTest, AResetNobodyHoldsTheConverterForSendsNothing) {
    const auto session = open("emulator");
    session->connect(1);
    sims[0]->clearTrace();
    EXPECT_THROW(session->reset(), std::logic_error);
    EXPECT_TRUE(sims[0]->trace().empty());
    ConverterGrant update = session->arbiter().tryBegin(ConverterWork::FirmwareUpdate);
    EXPECT_THROW(session->reset(), std::logic_error);
    EXPECT_TRUE(sims[0]->trace().empty());
}

TEST_F(ConverterSessionTest, SessionsInOneProcessShareNothing) {
    const auto first = open("split");
    const auto second = open("emulator");
    first->connect(1);
    second->connect(1);
    sims[0]->unplug();
    EXPECT_EQ(first->cells().DeviceNotifyState.load(), DeviceEvent::Removed);
    EXPECT_EQ(second->cells().DeviceNotifyState.load(), DeviceEvent::Arrived);
    ConverterGrant busy = first->arbiter().tryBegin(ConverterWork::Operation);
    ConverterGrant own = second->arbiter().tryBegin(ConverterWork::Operation);
    ASSERT_TRUE(own);
    EXPECT_TRUE(second->reset().succeeded());
    EXPECT_EQ(second->cells().ModelFlag.load(), Model::Emulator);
}

}  // namespace
}  // namespace cv1::test
