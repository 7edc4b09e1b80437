// The session that owns the converter: connection rounds, the speed, cv1's
// connection and several sessions in one process.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "converter/converter_session.h"
#include "sim_bridge.h"
#include "virtual_clock.h"

namespace cv1::test {
namespace {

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
