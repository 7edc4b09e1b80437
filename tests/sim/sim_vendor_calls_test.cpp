#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <vector>

#include "ch341/ch341_command_stream.h"
#include "sim_vendor_calls.h"
#include "virtual_clock.h"

namespace cv1::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using vendor::ULong;

// The simulator's raw stream calls, in process, as the simulator's library
// exports them.
class SimVendorCallsTest : public ::testing::Test {
protected:
    explicit SimVendorCallsTest(sim::RawStreamAnswers answers = sim::RawStreamAnswers::Right) {
        sim::serveVendorCalls({&bridge}, answers);
        entry.openDevice(0);
    }
    ~SimVendorCallsTest() override { sim::serveVendorCalls({}, sim::RawStreamAnswers::Right); }

    // Register 0x89 (the first version byte) read in one raw stream.
    bool readVersionByte(Bytes& answer, ULong extraReads = 0) {
        Ch341CommandStream stream;
        const std::array<std::uint8_t, 2> frame{0x9E, 0x89};
        stream.transaction(frame, 1);
        answer.assign(stream.answerLength() + 32 * extraReads, 0);
        const auto times = static_cast<ULong>(stream.answerPackets() + extraReads);
        Bytes out = stream.take();
        ULong got = 0;
        const bool ok = entry.writeRead(0, static_cast<ULong>(out.size()), out.data(), 32, times, &got, answer.data());
        answer.resize(got);
        return ok;
    }

    VirtualClock clock;
    sim::SimBridge bridge{sim::SimOptions{}, clock};
    const vendor::EntryPoints& entry = sim::simVendorEntryPoints();
};

TEST_F(SimVendorCallsTest, WriteReadAnswersAcknowledgeAndBytesThroughTheChipsDecoder) {
    Bytes answer;
    ASSERT_TRUE(readVersionByte(answer));
    EXPECT_EQ(answer, (Bytes{0x00, 0x01}));  // acknowledged, version byte 0x01
}

TEST_F(SimVendorCallsTest, WriteReadOfMorePacketsThanTheStreamAnswersFails) {
    Bytes answer;
    EXPECT_FALSE(readVersionByte(answer, 1));
    EXPECT_TRUE(answer.empty());
}

// Streams the chip would not take, each refused rather than half done.
struct MalformedCase {
    const char* name;
    Bytes stream;
    bool reachesConverter = false;  // the chip works through it before the call can fail
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class SimVendorMalformedStream : public SimVendorCallsTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(SimVendorMalformedStream, WriteDataRefusesIt) {
    Bytes stream = GetParam().stream;
    ULong length = static_cast<ULong>(stream.size());
    EXPECT_FALSE(entry.writeData(0, stream.data(), &length));
    EXPECT_EQ(bridge.i2cTrace().empty(), !GetParam().reachesConverter);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, SimVendorMalformedStream,
    ::testing::Values(MalformedCase{"DataOutsideATransaction", {0xAA, 0x82, 0x5A, 0x10, 0x00}},
                      MalformedCase{"TransactionLeftOpen", {0xAA, 0x74, 0x82, 0x9E, 0x5A, 0x00}},
                      MalformedCase{"UnknownStreamCommand", {0xAA, 0x30, 0x00}},
                      // An acknowledge status that nobody reads.
                      MalformedCase{"AnswersAskedForWithoutARead",
                                    {0xAA, 0x74, 0x80, 0x9E, 0x82, 0x5A, 0x10, 0x75, 0x00},
                                    true},
                      MalformedCase{"LongerThanTheLibrarysBuffer", Bytes(0x1001, 0x00)}),
    [](const auto& info) { return std::string(info.param.name); });

class SimVendorWrongAnswers : public SimVendorCallsTest {
protected:
    SimVendorWrongAnswers() : SimVendorCallsTest(sim::RawStreamAnswers::Wrong) {}
};

TEST_F(SimVendorWrongAnswers, EveryAnswerByteIsOffByOneBit) {
    Bytes answer;
    ASSERT_TRUE(readVersionByte(answer));
    EXPECT_EQ(answer, (Bytes{0x01, 0x00}));
}

class SimVendorRefusedCalls : public SimVendorCallsTest {
protected:
    SimVendorRefusedCalls() : SimVendorCallsTest(sim::RawStreamAnswers::Refused) {}
};

TEST_F(SimVendorRefusedCalls, RawStreamCallsFail) {
    Bytes answer;
    EXPECT_FALSE(readVersionByte(answer));
    EXPECT_TRUE(bridge.i2cTrace().empty());
}

}  // namespace
}  // namespace cv1::test
