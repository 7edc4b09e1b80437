// "EDID Set" and the editor's "EDID Write": the transfer, the reset pulse
// around it and the one message of success.

#include "bridge/vendor_library_bridge.h"
#include "transfer/edid_set.h"
#include "transfer_fixture.h"

namespace cv1::test {
namespace {

using Kind = sim::BusTransaction::Kind;

// Reset pulses are not register writes, so they are read from the bridge's full trace, which holds
// the output-pin transactions next to the bus traffic.
class EdidSet : public TransferFixture {
protected:
    // The levels the reset line was driven to.
    std::vector<std::uint32_t> resetLevels() const {
        std::vector<std::uint32_t> levels;
        // Each SetOutput gives one entry, reduced to the reset pin's bit, so one pulse reads as
        // {0, 1}: driven low, then released.
        for (const auto& t : bridge->trace())
            if (t.kind == Kind::SetOutput) levels.push_back(t.value & sim::SimBridge::ResetPin ? 1 : 0);
        return levels;
    }
};

TEST_F(EdidSet, ResetsWhateverTheOutcomeAndSaysOkOnlyOnSuccess) {
    struct Case {
        const char* words;
        bool succeeds;
        std::vector<std::string> messages;
        std::int32_t pendingAfter;  // StudyPrepPending, 0 before
    };
    // Both models appear with a success and a failure. The flipped bit spoils the first stored
    // byte of the split's area, so its read-back fails. StudyPrepPending goes to 1 on the split
    // even then, because the reset that undoes the study preparation follows a failed write too;
    // the emulator leaves it at 0.
    const Case cases[] = {
        {"emulator", true, {"EDID OK"}, 0},
        {"emulator,edid-never-ready", false, {"usb fail!!!", "Edid Err!!!"}, 0},
        {"split", true, {"EDID OK"}, 1},
        {"split,flip=0x3FC00:0", false, {"Edid Err!!!"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        start(c.words);
        op = std::make_unique<ScriptedOperator>();
        cells.StudyPrepPending = 0;
        auto ctx = context();
        const Bytes image = pattern(256);
        EXPECT_EQ(transfer::SetEdid(ctx, std::span<const std::uint8_t, 256>(image.data(), 256)).succeeded(),
                  c.succeeds);
        EXPECT_EQ(messageTexts(), c.messages);
        if (c.succeeds) {
            EXPECT_EQ(op->messages().back().message.title, "EDID");
        }
        // Exactly one low-high pulse and one restart: a second pulse, or a line left low, fails
        // here.
        EXPECT_EQ(resetLevels(), (std::vector<std::uint32_t>{0, 1}));
        EXPECT_EQ(bridge->converter().restarts(), 1u);
        EXPECT_EQ(cells.StudyPrepPending.load(), c.pendingAfter);
        // The window is hidden before the verdict is reset away.
        EXPECT_EQ(progressValues().back(), 200);
    }
}

TEST_F(EdidSet, EditorWriteResetsOnlyAfterASuccessfulTransferAndSaysOk) {
    start("emulator");
    auto ctx = context();
    EXPECT_TRUE(transfer::WriteEditorEdid(ctx, pattern(128)).succeeded());
    EXPECT_EQ(resetLevels(), (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(flash(0x70000, 128), pattern(128));
    // Read back and taken: the editor's write says so as EDID Set does.
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"EDID OK"}));
    EXPECT_EQ(op->messages().back().message.title, "EDID");

    start("emulator,edid-timeout=0:1:2");
    op = std::make_unique<ScriptedOperator>();
    auto late = context();
    EXPECT_FALSE(transfer::WriteEditorEdid(late, pattern(128)).succeeded());
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Edid Err!!!"}));
    EXPECT_TRUE(resetLevels().empty());

    start("split");
    op = std::make_unique<ScriptedOperator>();
    auto tooLong = context();
    EXPECT_FALSE(transfer::WriteEditorEdid(tooLong, pattern(384)).succeeded());
    EXPECT_TRUE(bridge->trace().empty());
}

// The window has no standard error on Windows: with the bridge library
// missing, "Edid Err!!!" itself says why nothing was reached.
TEST(EdidSetWithoutTheBridgeLibrary, SaysWhyBesideEdidErr) {
    const std::string library = "/nonexistent/libno-such-bridge.so";
    for (const Model model : {Model::Emulator, Model::Split}) {
        SCOPED_TRACE(modelName(model));
        VirtualClock clock;
        VendorLibraryBridge bridge(library);
        StateCells cells;
        ConverterBus bus(bridge, cells, clock);
        cells.ModelFlag = model;
        ScriptedOperator op;
        OperationContext context{bus, cells, op, op};
        const Bytes image(256, 0x00);
        const DeviceResult result = transfer::SetEdid(context, std::span<const std::uint8_t, 256>(image.data(), 256));
        EXPECT_FALSE(result.succeeded());
        const auto shown = op.messages();
        ASSERT_EQ(shown.size(), 1u);
        const std::string& text = shown[0].message.text;
        EXPECT_EQ(text.rfind("Edid Err!!!\nNo bridge answers: cannot load the bridge library " + library, 0), 0u)
            << text;
        EXPECT_NE(text.find("cv1 doctor"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace cv1::test
