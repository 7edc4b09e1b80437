// The firmware update of both models against every fault the simulator can
// inject: the bridge unplugged in each phase of the update (the phases found in
// the traffic of a healthy run), a bridge that answers nothing, a flash that
// stays busy, erase status polls that run out, a flipped flash bit, in the
// image or in a sample of the "DP Split" area erased beyond it, the converter's
// power cut. Every cell must end in failure, never in a completed update, with
// its reason; a bridge that went away is called no more and the reason says
// where the update stopped; an update that fails before its
// first erase leaves the old firmware as it was, one whose erase never ends
// programs nothing; and after a re-plug the same update runs to completion on
// another thread, so nothing of the failed one holds the bus.
//
// Left out on purpose: a flipped bit beyond the image that no sample reads
// (the update neither writes nor reads it), the EDID words edid-never-ready
// and edid-timeout (the update talks to the flash controller, not to the
// firmware), and pins-refused (the update never drives a pin).

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <optional>
#include <string>

#include "bus_fixture.h"
#include "firmware/firmware_update.h"
#include "firmware/state_cells_progress.h"
#include "firmware/update_worker.h"
#include "hex_writer.h"
#include "startable_firmware.h"
#include "update_phases.h"

namespace cv1::test {
namespace {

using namespace cv1::firmware;

using Phase = UpdatePhase;

// A "DP Split" image filling the code bank, whose last kilobyte is zero (but
// for the check value the converter starts it by), as firmware padding often
// is: a read-back that never arrived must not pass for those bytes.
Bytes splitImage() {
    Bytes image = patternBytes(0x10000 - 0x400, 21);
    image.resize(0x10000, 0x00);
    return closedCodeBank(image);
}

Bytes emulatorImage() { return BuildEmulatorImage(HexWriter().block(0, patternBytes(0x9000, 22), 32).end().text()); }

Bytes imageFor(Model model) { return model == Model::Split ? splitImage() : emulatorImage(); }

// The firmware the converter held before the update.
Bytes oldFirmware() { return patternBytes(0x40000, 23); }

std::string modelWord(Model model) { return model == Model::Split ? "split" : "emulator"; }

// The phases of a healthy update of `model`, from its traffic.
UpdatePhases recordPhases(Model model) {
    VirtualClock clock;
    sim::SimBridge bridge(sim::parseSimOptions(modelWord(model)), clock);
    StateCells cells;
    ConverterBus bus(bridge, cells, clock);
    bridge.CH341OpenDevice(0);
    cells.ChipVersion = bridge.CH341GetVerIC(0);
    cells.DeviceNotifyState = DeviceEvent::Arrived;
    bridge.CH341SetStream(0, 1);
    StateCellsProgress progress(cells);
    if (!RunFirmwareUpdate(bus, model, imageFor(model), progress).succeeded())
        throw std::logic_error("the healthy update the phases come from failed");
    return UpdatePhases(model, bridge.i2cTrace(), 0);
}

const UpdatePhases& phasesOf(Model model) {
    static const UpdatePhases split = recordPhases(Model::Split);
    static const UpdatePhases emulator = recordPhases(Model::Emulator);
    return model == Model::Split ? split : emulator;
}

// Where the update says it stopped when its bridge went away in `phase`.
UpdateStage stageOf(Phase phase) {
    switch (phase) {
        case Phase::Opening: return UpdateStage::Opening;
        case Phase::Erasing:
        case Phase::StatusPoll: return UpdateStage::Erasing;
        case Phase::BeforeFirstChunk:
        case Phase::Programming:
        case Phase::Closing: return UpdateStage::Programming;
        case Phase::Verifying:
        case Phase::LastReadChunk:
        case Phase::BlankCheck: return UpdateStage::Verifying;
        case Phase::Restarting: return UpdateStage::Restarting;
    }
    return UpdateStage::Opening;
}

struct UpdateCell {
    const char* name;
    Model model;
    std::string words;                 // further simulator words
    std::optional<Phase> unplugIn;     // the bridge goes away in this phase
    std::optional<Phase> powerCutIn;   // the converter loses its power in this phase; the bridge stays
    bool flashUntouched = false;       // the update fails before its first erase
    bool recoversOnReplug = false;     // unplugging was the only fault
    bool nothingProgrammed = false;    // an erase never ends: no page is sent
    const char* reason = nullptr;      // why it failed; for an unplug or a power cut, where it stopped
};
void PrintTo(const UpdateCell& c, std::ostream* os) { *os << c.name; }

std::string simWords(const UpdateCell& c) {
    std::string words = modelWord(c.model) + c.words;
    if (c.unplugIn) words += "," + phasesOf(c.model).unplugWord(*c.unplugIn);
    if (c.powerCutIn) words += "," + phasesOf(c.model).powerCutWord(*c.powerCutIn);
    return words;
}

class FirmwareFaultMatrix : public BusFixture, public ::testing::WithParamInterface<UpdateCell> {
protected:
    FirmwareFaultMatrix() : BusFixture(sim::parseSimOptions(simWords(GetParam()))) {
        bridge.CH341SetDeviceNotify(0, [this](std::uint32_t event) { OnDeviceNotify(cells, event); });
        bridge.CH341SetStream(0, 1);  // 100 kHz, the program's default
        if (cells.ChipVersion.load() != 0) cells.DeviceNotifyState = DeviceEvent::Arrived;
        const Bytes old = oldFirmware();
        for (std::uint32_t block = 0; block < 0x40000; block += 0x8000) bridge.converter().flash().eraseBlock(block);
        bridge.converter().flash().program(0, {old.begin(), old.end()});
        bridge.clearTrace();
    }

    Bytes flashBytes(std::uint32_t count) {
        Bytes bytes(count);
        for (std::uint32_t i = 0; i < count; ++i) bytes[i] = bridge.converter().flash().read(i);
        return bytes;
    }

    // Records the shares the update shows.
    class Report final : public ProgressDisplay {
    public:
        void ShowProgress(const std::string&, std::int32_t percent) override { values.push_back(percent); }
        std::vector<std::int32_t> values;
    };
};

TEST_P(FirmwareFaultMatrix, EndsInFailureAndAReplugRecovers) {
    const UpdateCell& cell = GetParam();
    const Bytes image = imageFor(cell.model);
    if (const std::optional<Phase> cut = cell.unplugIn ? cell.unplugIn : cell.powerCutIn) {
        const UpdatePhases& phases = phasesOf(cell.model);
        EXPECT_TRUE(phases.cutFits(*cut)) << phaseName(*cut) << " runs " << phases.span(*cut).first << " to "
                                          << phases.span(*cut).last << ", cut at " << phases.firstUnanswered(*cut);
    }

    Report report;
    const DeviceResult result = RunFirmwareUpdate(bus, cell.model, image, report);
    EXPECT_FALSE(result.succeeded());
    EXPECT_TRUE(std::all_of(report.values.begin(), report.values.end(), [](auto v) { return v >= 0 && v <= 100; }))
        << "an end shown as a share";
    if (cell.unplugIn) {
        EXPECT_FALSE(bridge.plugged());
        EXPECT_EQ(cells.DeviceNotifyState.load(), DeviceEvent::Removed);
        // The share the operator saw last, which the reason names.
        const std::int32_t shown = report.values.empty() ? 0 : report.values.back();
        EXPECT_EQ(result.text, BridgeWentAwayText(stageOf(*cell.unplugIn), shown));
        EXPECT_EQ(bridge.i2cTrace().size(), phasesOf(cell.model).firstUnanswered(*cell.unplugIn) - 1)
            << "the bridge was called after it had gone";
    } else if (cell.powerCutIn) {
        EXPECT_TRUE(bridge.plugged());
        const std::int32_t shown = report.values.empty() ? 0 : report.values.back();
        EXPECT_EQ(result.text, ConverterStoppedAnsweringText(stageOf(*cell.powerCutIn), shown));
        // Erasing and programming stop once the silence is learnt: at the
        // next status read or page, not after every block and page.
        if (*cell.powerCutIn == Phase::Erasing || *cell.powerCutIn == Phase::Programming) {
            EXPECT_LE(bridge.i2cTrace().size(), phasesOf(cell.model).firstUnanswered(*cell.powerCutIn) + 20)
                << "the update went on sending to a converter that had stopped answering";
        }
    } else {
        EXPECT_EQ(result.text, cell.reason);
    }
    const Bytes old = oldFirmware();
    if (cell.flashUntouched) {
        EXPECT_EQ(flashBytes(0x40000), old);
    }
    if (cell.nothingProgrammed) {
        const auto trace = bridge.i2cTrace();
        EXPECT_EQ(std::count_if(trace.begin(), trace.end(), frames::isDataPort), 0);
        EXPECT_EQ(std::count_if(trace.begin(), trace.end(), frames::isReadChunk), 0) << "a read-back of nothing";
    }

    if (!cell.recoversOnReplug) return;
    bridge.plug();
    bridge.CH341OpenDevice(0);
    cells.ChipVersion = bridge.CH341GetVerIC(0);
    bridge.CH341SetStream(0, 1);
    ASSERT_EQ(cells.DeviceNotifyState.load(), DeviceEvent::Arrived);
    ConverterArbiter arbiter;
    UpdateWorker worker;
    worker.start(bus, cell.model, image, std::move(*arbiter.tryBegin(ConverterWork::FirmwareUpdate).hold));
    worker.wait();
    EXPECT_EQ(cells.ProgressValue.load(), ProgressMark::Verified);
    EXPECT_EQ(flashBytes(static_cast<std::uint32_t>(image.size())), image);
}

UpdateCell unplugged(const char* name, Model model, Phase phase) {
    return UpdateCell{name, model, "", phase, {}, phase == Phase::Opening, true};
}

UpdateCell powerCut(const char* name, Model model, Phase phase) {
    UpdateCell cell{name, model, "", {}, {}, phase == Phase::Opening};
    cell.powerCutIn = phase;
    return cell;
}

UpdateCell failing(const char* name, Model model, std::string words, const char* reason, bool flashUntouched = false,
                   bool nothingProgrammed = false) {
    return UpdateCell{name, model, std::move(words), {}, {}, flashUntouched, false, nothingProgrammed, reason};
}

INSTANTIATE_TEST_SUITE_P(
    Split, FirmwareFaultMatrix,
    ::testing::Values(unplugged("UnpluggedOpening", Model::Split, Phase::Opening),
                      unplugged("UnpluggedErasing", Model::Split, Phase::Erasing),
                      unplugged("UnpluggedAtAStatusPoll", Model::Split, Phase::StatusPoll),
                      unplugged("UnpluggedProgramming", Model::Split, Phase::Programming),
                      unplugged("UnpluggedClosing", Model::Split, Phase::Closing),
                      unplugged("UnpluggedVerifying", Model::Split, Phase::Verifying),
                      // Only the zero-padded end goes unread: the regression
                      // case of a read-back that counted missing bytes as zero.
                      unplugged("UnpluggedBeforeTheLastReadChunk", Model::Split, Phase::LastReadChunk),
                      unplugged("UnpluggedInTheBlankCheck", Model::Split, Phase::BlankCheck),
                      failing("SilentBridge", Model::Split, ",silent", NoBridgeAnswersText, true),
                      failing("StaysBusy", Model::Split, ",busy=1000000", EraseNeverEndedText, false, true),
                      // Past 100 ms + 51 polls of 50 ms and the polls' own
                      // time on the bus: the polls run out, and the next
                      // erase would find the flash still busy.
                      failing("StatusPollsRunOut", Model::Split, ",busy=3000", EraseNeverEndedText, false, true),
                      unplugged("UnpluggedRestarting", Model::Split, Phase::Restarting),
                      // The converter loses its power; the bridge stays.
                      powerCut("PowerCutOpening", Model::Split, Phase::Opening),
                      powerCut("PowerCutErasing", Model::Split, Phase::Erasing),
                      powerCut("PowerCutProgramming", Model::Split, Phase::Programming),
                      powerCut("PowerCutVerifying", Model::Split, Phase::Verifying),
                      powerCut("PowerCutRestarting", Model::Split, Phase::Restarting),
                      failing("FlippedFirstBit", Model::Split, ",flip=0:0", ReadBackDiffersText),
                      failing("FlippedBitInTheMiddle", Model::Split, ",flip=0x2345:6", ReadBackDiffersText),
                      failing("FlippedBitInThePadding", Model::Split, ",flip=0x8FFF:7", ReadBackDiffersText),
                      // What an erase that never took leaves: a byte beyond
                      // the image that does not read erased (the first of
                      // block 2, a sample).
                      failing("FlippedBitBeyondTheImage", Model::Split, ",flip=0x10000:3", OldFirmwareLeftText)),
    [](const auto& info) { return std::string(info.param.name); });

// The "DP Emulator" erases wait a fixed time and then read the status once,
// so its "polls run out" cell is an erase that outlasts that wait.
INSTANTIATE_TEST_SUITE_P(
    Emulator, FirmwareFaultMatrix,
    ::testing::Values(unplugged("UnpluggedOpening", Model::Emulator, Phase::Opening),
                      unplugged("UnpluggedErasing", Model::Emulator, Phase::Erasing),
                      unplugged("UnpluggedBeforeTheFirstChunk", Model::Emulator, Phase::BeforeFirstChunk),
                      unplugged("UnpluggedProgramming", Model::Emulator, Phase::Programming),
                      unplugged("UnpluggedVerifying", Model::Emulator, Phase::Verifying),
                      unplugged("UnpluggedBeforeTheLastReadChunk", Model::Emulator, Phase::LastReadChunk),
                      failing("SilentBridge", Model::Emulator, ",silent", NoBridgeAnswersText, true),
                      unplugged("UnpluggedRestarting", Model::Emulator, Phase::Restarting),
                      failing("StaysBusy", Model::Emulator, ",busy=1000000", EmulatorEraseTooLongText, false, true),
                      failing("EraseOutlastsItsWait", Model::Emulator, ",busy=600", EmulatorEraseTooLongText, false, true),
                      powerCut("PowerCutOpening", Model::Emulator, Phase::Opening),
                      powerCut("PowerCutErasing", Model::Emulator, Phase::Erasing),
                      powerCut("PowerCutProgramming", Model::Emulator, Phase::Programming),
                      powerCut("PowerCutVerifying", Model::Emulator, Phase::Verifying),
                      powerCut("PowerCutRestarting", Model::Emulator, Phase::Restarting),
                      failing("FlippedFirstBit", Model::Emulator, ",flip=0:0", ReadBackDiffersText),
                      failing("FlippedBitInTheSecondBlock", Model::Emulator, ",flip=0x8001:4", ReadBackDiffersText),
                      failing("FlippedCrcBit", Model::Emulator, ",flip=0xFFFF:1", ReadBackDiffersText)),
    [](const auto& info) { return std::string(info.param.name); });

// Without any bridge the update is refused; run regardless, it sends nothing
// and fails.
TEST(FirmwareFaultMatrixAbsent, RefusedWithTheUsbMessageAndNothingSent) {
    for (Model model : {Model::Split, Model::Emulator}) {
        SCOPED_TRACE(modelWord(model));
        VirtualClock clock;
        sim::SimBridge bridge(sim::parseSimOptions(modelWord(model) + ",absent"), clock);
        StateCells cells;
        ConverterBus bus(bridge, cells, clock);
        bridge.CH341SetDeviceNotify(0, [&](std::uint32_t event) { OnDeviceNotify(cells, event); });
        bridge.CH341OpenDevice(0);
        cells.ChipVersion = bridge.CH341GetVerIC(0);
        EXPECT_EQ(UpdateRefusal(cells.DeviceNotifyState.load(), 0x20000), std::optional<std::string>(NotConnectedText));
        ConverterArbiter arbiter;
        UpdateWorker worker;
        worker.start(bus, model, imageFor(model), std::move(*arbiter.tryBegin(ConverterWork::FirmwareUpdate).hold));
        worker.wait();
        EXPECT_FALSE(worker.result()->succeeded());
        EXPECT_EQ(cells.ProgressValue.load(), ProgressMark::Failed);
        EXPECT_TRUE(bridge.i2cTrace().empty());
        EXPECT_EQ(bridge.converter().flash().read(0), 0xFF);
    }
}

}  // namespace
}  // namespace cv1::test
