// EDID Export: the flash read-back at each model's address, the length rule,
// and Set followed by Export giving the written bytes back.

#include "edid/edid_generation.h"
#include "transfer/edid_export.h"
#include "transfer/edid_set.h"
#include "transfer_fixture.h"

namespace cv1::test {
namespace {

using transfer::ExportEdid;

class EdidExport : public TransferFixture {
protected:
    // The flash addresses the read loaded into registers 0x5B..0x5D.
    std::vector<std::uint32_t> readAddresses() const {
        const auto high = writesTo(0x5B), mid = writesTo(0x5C), low = writesTo(0x5D);
        std::vector<std::uint32_t> addresses;
        for (std::size_t i = 0; i < high.size(); ++i)
            addresses.push_back((std::uint32_t{high[i]} << 16) | (std::uint32_t{mid[i]} << 8) | low[i]);
        return addresses;
    }

    void putInFlash(std::uint32_t address, const Bytes& bytes) {
        bridge->converter().flash().eraseBlock(address);
        bridge->converter().flash().program(address, bytes);
    }
};

TEST_F(EdidExport, ReadsFiveHundredTwelveBytesFromTheModelsAddress) {
    for (const auto& [model, address] : {std::pair{"split", 0x3FC00u}, std::pair{"emulator", 0x70000u}}) {
        SCOPED_TRACE(model);
        start(model);
        auto ctx = context();
        ExportEdid(ctx);
        std::vector<std::uint32_t> expected;
        for (std::uint32_t chunk = 0; chunk < 16; ++chunk) expected.push_back(address + 32 * chunk);
        EXPECT_EQ(readAddresses(), expected);
    }
}

TEST_F(EdidExport, KeepsAsManyBytesAsTheExtensionCountSays) {
    struct Case {
        std::uint8_t extensions;
        std::size_t kept;
    };
    for (const Case c : {Case{0, 128}, Case{1, 256}, Case{2, 384}, Case{3, 512}, Case{4, 256}, Case{0xFF, 256}}) {
        SCOPED_TRACE(static_cast<int>(c.extensions));
        start("emulator");
        Bytes stored = pattern(512);
        stored[126] = c.extensions;
        putInFlash(0x70000, stored);
        auto ctx = context();
        const Bytes exported = ExportEdid(ctx).data;
        EXPECT_EQ(exported, Bytes(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(c.kept)));
    }
}

TEST_F(EdidExport, AnErasedAreaShowsAs256BytesOfFF) {
    start("split");
    auto ctx = context();
    EXPECT_EQ(ExportEdid(ctx).data, Bytes(256, 0xFF));
}

TEST_F(EdidExport, OnlyTheSplitterIsResetAndNeedsItsPreparationAgain) {
    start("split");
    cells.StudyPrepPending = 0;
    auto ctx = context();
    ExportEdid(ctx);
    EXPECT_EQ(bridge->converter().restarts(), 1u);
    EXPECT_EQ(cells.StudyPrepPending.load(), 1);
    EXPECT_EQ(clock.waits, (std::vector<std::uint32_t>{10}));

    start("emulator");
    cells.StudyPrepPending = 0;
    auto emulator = context();
    ExportEdid(emulator);
    EXPECT_EQ(bridge->converter().restarts(), 0u);
    EXPECT_EQ(cells.StudyPrepPending.load(), 0);
}

// The zeros of the cleared buffer are no EDID of the converter's: showing
// them would pass off a read that never happened as the stored EDID.
TEST_F(EdidExport, WithoutABridgeNothingIsReadAndTheOperatorIsTold) {
    start("split,absent");
    auto ctx = context();
    const DeviceResult exported = ExportEdid(ctx);
    EXPECT_FALSE(exported.succeeded());
    EXPECT_TRUE(exported.data.empty()) << "an export without a bridge gave bytes";
    EXPECT_FALSE(exported.told) << "the window must show it";
    EXPECT_NE(exported.text.find("did not answer"), std::string::npos) << exported.text;
    EXPECT_TRUE(bridge->i2cTrace().empty());
}

TEST_F(EdidExport, GivesBackWhatSetWrote) {
    for (const char* model : {"split", "emulator"}) {
        for (const char* entry : {"Default", "1920x1080@60", "3840x2160@60", "7680x2160@60", " 1280x720@60"}) {
            SCOPED_TRACE(std::string(model) + " " + entry);
            start(model);
            edid::EdidChoice choice;
            choice.listText = entry;
            choice.model = cells.ModelFlag.load();
            const edid::BuiltEdid built = edid::BuildEdidImage(choice);
            auto ctx = context();
            ASSERT_TRUE(transfer::SetEdid(ctx, built.bytes).succeeded());
            const Bytes exported = ExportEdid(ctx).data;
            EXPECT_EQ(exported, Bytes(built.bytes.begin(), built.bytes.end()));
        }
    }
}

}  // namespace
}  // namespace cv1::test
