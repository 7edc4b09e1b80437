#include <gtest/gtest.h>

#include <ostream>

#include "converter/connection_monitor.h"
#include "converter/firmware_version.h"
#include "converter/transport_proof.h"
#include "bridge/vendor_library_bridge.h"
#include "environment.h"
#include "virtual_clock.h"

namespace cv1::test {
namespace {

// The connection's proof on the simulator's build of the vendor library,
// through the real run-time loading path.
struct ProofCase {
    const char* name;
    const char* words;
    bool allowCombined;
    TransportProof::Outcome outcome;
    bool told;  // the operator hears of it
};

void PrintTo(const ProofCase& c, std::ostream* os) { *os << c.name; }

class TransportProofTest : public ::testing::TestWithParam<ProofCase> {
protected:
    void TearDown() override { setEnvironment("CV1_SIM", nullptr); }

    StateCells cells;
    VirtualClock clock;
};

TEST_P(TransportProofTest, CombinesOnlyWhenBothReadsAgree) {
    setEnvironment("CV1_SIM", GetParam().words);
    VendorLibraryBridge bridge(CV1_SIM_LIBRARY, GetParam().allowCombined);
    ConverterBus bus(bridge, cells, clock);
    StartBridge(bus);

    const TransportProof proof = ProveTransport(bus);
    EXPECT_EQ(proof.outcome, GetParam().outcome);
    EXPECT_EQ(bridge.combinesAccesses(), GetParam().outcome == TransportProof::Outcome::Combined);
    EXPECT_EQ(proof.text.empty(), !GetParam().told) << proof.text;
    // The proof's own reads count for nothing the operation after it sees.
    EXPECT_EQ(bus.unansweredTransfers(), 0u);

    // Whatever the transport, the operation after it reads the same.
    FirmwareVersionBytes bytes{};
    ReadFirmwareVersion(bus, bytes);
    if (cells.ChipVersion.load() != 0 && GetParam().outcome != TransportProof::Outcome::NoAnswer) {
        EXPECT_EQ(bytes, (FirmwareVersionBytes{0x01, 0x02, 0x0A, 0x00, 0x00}));
    }
}

// The connection round hands a refusal to the front end, which shows it the
// way it shows everything else, instead of printing where a window's operator
// never looks.
TEST_P(TransportProofTest, TheConnectionRoundCarriesTheRefusalToTheOperator) {
    setEnvironment("CV1_SIM", GetParam().words);
    VendorLibraryBridge bridge(CV1_SIM_LIBRARY, GetParam().allowCombined);
    ConverterBus bus(bridge, cells, clock);
    StartBridge(bus);
    ConnectionMonitor monitor(bus, BaseCaptionText);
    const ConnectionChange change = monitor.tick(1);
    ASSERT_EQ(change.notice.has_value(), GetParam().told);
    if (change.notice) {
        EXPECT_NE(change.notice->find("one call per access"), std::string::npos) << *change.notice;
    }
}

using Outcome = TransportProof::Outcome;

INSTANTIATE_TEST_SUITE_P(
    Library, TransportProofTest,
    ::testing::Values(ProofCase{"RawCallsAnswerRight", "emulator", true, Outcome::Combined, false},
                      ProofCase{"RawCallsAnswerWrong", "emulator,raw-stream=wrong", true, Outcome::PerAccess, true},
                      ProofCase{"RawCallsRefused", "emulator,raw-stream=refused", true, Outcome::PerAccess, true},
                      ProofCase{"ForcedSingle", "emulator", false, Outcome::NotOffered, false},
                      ProofCase{"NoConverter", "emulator,no-converter", true, Outcome::NoAnswer, false},
                      ProofCase{"NoBridge", "emulator,absent", true, Outcome::NotOffered, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cv1::test
