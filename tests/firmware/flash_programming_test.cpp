// Both programming procedures against the simulated flash controller: the
// register traffic and waits they send, what the flash holds afterwards, and
// how busy flashes, unplugs and flipped bits end.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <utility>

#include "backends/make_bridge.h"
#include "bus_fixture.h"
#include "flash_sequences.h"
#include "firmware/firmware_update.h"
#include "firmware/flash_programming.h"
#include "hex_writer.h"
#include "startable_firmware.h"
#include "update_phases.h"

namespace cv1::test {
namespace {

using namespace cv1::firmware;

sim::SimOptions simWith(Model model, std::uint32_t eraseBusyMs = 150) {
    sim::SimOptions options;
    options.model = model;
    options.eraseBusyMs = eraseBusyMs;
    return options;
}

// Records what an update shows, in order.
class RecordingReport final : public ProgressDisplay {
public:
    void ShowProgress(const std::string& caption, std::int32_t percent) override {
        if (captions.empty() || captions.back() != caption) {
            captions.push_back(caption);
            captionAt.push_back(values.size());
        }
        values.push_back(percent);
    }
    std::vector<std::int32_t> values;
    std::vector<std::string> captions;
    std::vector<std::size_t> captionAt;  // how many values came before each caption
};

class FlashProgramming : public BusFixture {
protected:
    explicit FlashProgramming(sim::SimOptions options) : BusFixture(options) {
        bridge.CH341SetStream(0, 1);  // 100 kHz, the program's default
        cells.DeviceNotifyState = DeviceEvent::Arrived;
    }

    Bytes flashBytes(std::uint32_t from, std::uint32_t count) {
        Bytes bytes(count);
        for (std::uint32_t i = 0; i < count; ++i) bytes[i] = bridge.converter().flash().read(from + i);
        return bytes;
    }

    std::uint64_t waitedMs() const { return std::accumulate(clock.waits.begin(), clock.waits.end(), std::uint64_t{0}); }

    RecordingReport report;
};

class SplitProgramming : public FlashProgramming {
protected:
    SplitProgramming() : FlashProgramming(simWith(Model::Split)) {}
};

std::vector<Bytes> splitStatusRead() {
    auto frames = registerWrites({{0xFF, 0xE1}, {0x03, 0x3F}, {0x03, 0xFF}, {0xFF, 0xE0}, {0x5E, 0x40}, {0x56, 0x05},
                                  {0x55, 0x25}, {0x55, 0x01}, {0x58, 0x21}});
    frames.push_back({0x9E, 0x5F, 0x01});
    return frames;
}

// The whole "DP Split" traffic for a flash whose erases end before the first
// status read.
std::vector<Bytes> splitTraffic(const Bytes& image) {
    std::vector<Bytes> frames = tableWrites(FlashOpenTable);
    for (std::uint32_t block = 0; block < 8; ++block) {
        const std::uint32_t a = block * 0x8000;
        append(frames, registerWrites({{0xFF, 0xE0}, {0xEE, 0x01}, {0x5A, 0x04}, {0x5A, 0x00},
                                       {0x5B, static_cast<std::uint8_t>(a >> 16)}, {0x5C, static_cast<std::uint8_t>(a >> 8)},
                                       {0x5D, static_cast<std::uint8_t>(a)}, {0x5A, 0x01}, {0x5A, 0x00}}));
        append(frames, splitStatusRead());
    }
    for (std::size_t offset = 0; offset < image.size(); offset += 256) {
        append(frames, registerWrites({{0xFF, 0xE0}, {0x55, 0x80}, {0x5E, 0xC0}, {0x58, 0x21}}));
        Bytes page{0x9E, 0x59};
        page.resize(2 + 256, 0xFF);
        const std::size_t n = std::min<std::size_t>(256, image.size() - offset);
        std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(offset), n, page.begin() + 2);
        frames.push_back(page);
        append(frames, registerWrites({{0x5A, 0x04}, {0x5A, 0x00}, {0x5A, 0x30}, {0x5A, 0x00}}));
    }
    const auto stop = registerWrites({{0xFF, 0xE0}, {0x5A, 0x08}, {0x5A, 0x00}});
    append(frames, stop);
    append(frames, registerWrites({{0xFF, 0xE0}, {0x55, 0x00}}));
    append(frames, registerWrites({{0xFF, 0xE0}, {0xEE, 0x01}, {0x68, 0x00}, {0x69, 0x00}, {0x6A, 0x00}, {0x65, 0x00},
                                   {0x66, 0xFF}, {0x67, 0xFF}, {0x6B, 0x00}, {0x6C, 0x00}, {0x60, 0x01}, {0x60, 0x00},
                                   {0xFF, 0xE0}}));
    frames.push_back({0x9E, 0x23, 0x01});
    append(frames, stop);
    append(frames, tableWrites(FlashOpenTable));
    append(frames, registerWrites({{0xFF, 0xE0}, {0x5E, 0x5F}, {0x5A, 0x20}, {0x5A, 0x00}, {0x5B, 0x00}, {0x5C, 0xFF},
                                   {0x5D, 0xFF}, {0x5A, 0x10}, {0x5A, 0x00}, {0xFF, 0xE0}, {0x58, 0x21}}));
    frames.push_back({0x9E, 0x5F, 0x01});
    append(frames, stop);
    append(frames, registerWrites({{0xFF, 0xE1}, {0x03, 0x3F}, {0x03, 0xFF}, {0xFF, 0xE0}, {0x5A, 0x04}, {0x5A, 0x00}}));
    append(frames, stop);
    return frames;
}

class QuickSplitProgramming : public FlashProgramming {
protected:
    QuickSplitProgramming() : FlashProgramming(simWith(Model::Split, 0)) {}
};

TEST_F(QuickSplitProgramming, TrafficWaitsAndPagesAsTheConverterExpects) {
    const Bytes image = patternBytes(0x10001, 5);  // 257 pages, the last with one byte
    NoProgress none;
    EXPECT_EQ(ProgramFlash(bus, SplitDescription, image, none), firmware::FlashProgramming::Sent);
    EXPECT_EQ(i2cWrites(), splitTraffic(image));
    std::vector<std::uint32_t> waits(8, 100);
    waits.insert(waits.end(), {100, 3});
    EXPECT_EQ(clock.waits, waits);
    EXPECT_EQ(flashBytes(0, 0x10001), image);
    EXPECT_EQ(flashBytes(0x10001, 0x2FFFF), Bytes(0x2FFFF, 0xFF));
}

TEST_F(SplitProgramming, UpdateWaitsOutEachEraseThenVerifies) {
    bridge.converter().flash().program(0x30000, Bytes(64, 0x00));  // an older firmware's bytes
    const Bytes image = closedCodeBank(patternBytes(0x10000, 6));
    EXPECT_TRUE(RunFirmwareUpdate(bus, Model::Split, image, report).succeeded());
    EXPECT_EQ(bridge.converter().restarts(), 1u) << "the new firmware was not started";
    EXPECT_EQ(flashBytes(0, 0x10000), image);
    EXPECT_EQ(flashBytes(0x10000, 0x30000), Bytes(0x30000, 0xFF));
    EXPECT_EQ(bridge.converter().ignoredWhileBusy(), 0u);
    EXPECT_GT(std::count(clock.waits.begin(), clock.waits.end(), 50u), 0) << "no erase needed a poll";
    // The read-back of the image, then two samples of each block beyond it.
    const auto trace = bridge.i2cTrace();
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(), frames::isReadChunk), 0x10000 / 32 + 6 * 2);

    // 256 pages report 0 up to 100 at most, then the read-back starts at 0 again.
    EXPECT_EQ(report.captions, (std::vector<std::string>{"Upgrade by", "Verifying"}));
    const auto verifyFrom = report.values.begin() + static_cast<std::ptrdiff_t>(report.captionAt[1]);
    EXPECT_TRUE(std::is_sorted(report.values.begin(), verifyFrom));
    EXPECT_EQ(*(verifyFrom - 1), 100);  // ceil(255 * 100 / 256)
    EXPECT_EQ(*verifyFrom, 0);
    EXPECT_TRUE(std::all_of(report.values.begin(), report.values.end(), [](auto v) { return v >= 0 && v <= 100; }))
        << "an end shown as a share";
}

// Seen with an older 128 KiB firmware in the flash, a 32 KiB image and erases
// of 5 s: the first block's status was still busy after its last poll, the
// flash ignored the next erases, the read-back of the image alone passed, and
// the old firmware stayed in the rest of the area. An erase that has not
// ended now ends the update there.
class SlowEraseSplit : public FlashProgramming {
protected:
    SlowEraseSplit() : FlashProgramming(simWith(Model::Split, 5000)) {}
};

TEST_F(SlowEraseSplit, AnEraseThatNeverEndsFailsTheUpdateBeforeAnyPage) {
    const Bytes old = patternBytes(0x20000, 7);
    for (std::uint32_t block = 0; block < 0x20000; block += 0x8000) bridge.converter().flash().eraseBlock(block);
    bridge.converter().flash().program(0, old);
    EXPECT_FALSE(RunFirmwareUpdate(bus, Model::Split, patternBytes(0x8000, 8), report).succeeded());
    EXPECT_EQ(report.values, std::vector<std::int32_t>{0}) << "a share of pages that were never sent";
    EXPECT_EQ(report.captions, std::vector<std::string>{"Upgrade by"});
    // The first erase and its 51 polls of 50 ms; no other erase, no page, no
    // read-back.
    EXPECT_EQ(waitedMs(), 100u + 51 * 50);
    const auto trace = bridge.i2cTrace();
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(), frames::isEraseCommand), 1);
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(), frames::isDataPort), 0);
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(), frames::isReadChunk), 0);
    EXPECT_EQ(flashBytes(0x8000, 0x18000), Bytes(old.begin() + 0x8000, old.end()));
}

// Passes every wait on; at the first wait of `ms` it runs `then` once.
class ClockAtWait final : public Clock {
public:
    ClockAtWait(Clock& inner, std::uint32_t ms, std::function<void()> then) : inner_(inner), ms_(ms), then_(std::move(then)) {}
    void sleepMs(std::uint32_t milliseconds) override {
        if (milliseconds == ms_ && then_) std::exchange(then_, nullptr)();
        inner_.sleepMs(milliseconds);
    }
    std::uint64_t monotonicMs() const override { return inner_.monotonicMs(); }

private:
    Clock& inner_;
    std::uint32_t ms_;
    std::function<void()> then_;
};

// An erase that never took (lost on the way, or sent while the flash was
// still busy) leaves its block as it was while the status reads ready. Old
// firmware kept beyond the image passes a read-back of the image; the
// samples of every block beyond it do not.
TEST_F(SplitProgramming, OldFirmwareLeftBeyondTheImageFailsTheUpdate) {
    const Bytes old = patternBytes(0x40000, 12);
    const Bytes image = patternBytes(0x8800, 13);  // into block 1
    for (std::uint32_t block = 1; block < 8; ++block) {
        SCOPED_TRACE(block);
        const std::uint32_t from = std::max<std::uint32_t>(block * 0x8000, 0x8800);
        // After the programming (at the 3 ms wait before the read-back) the
        // block beyond the image holds the old firmware again, as if its erase
        // had never taken.
        ClockAtWait keptOld(clock, 3, [&] {
            bridge.converter().flash().program(from, Bytes(old.begin() + from, old.begin() + (block + 1) * 0x8000));
        });
        ConverterBus keptOldBus(bridge, cells, keptOld);
        RecordingReport ended;
        EXPECT_FALSE(RunFirmwareUpdate(keptOldBus, Model::Split, image, ended).succeeded());
        EXPECT_EQ(flashBytes(0, 0x8800), image) << "the image itself verified";
    }
}

class EmulatorProgramming : public FlashProgramming {
protected:
    explicit EmulatorProgramming(sim::SimOptions options = simWith(Model::Emulator)) : FlashProgramming(options) {}

    Bytes image = BuildEmulatorImage(HexWriter().block(0, patternBytes(0x9000, 8), 32).end().text());
};

TEST_F(EmulatorProgramming, TrafficWaitsAndFlashAsTheConverterExpects) {
    RecordingProgress progress;
    ProgramFlash(bus, EmulatorDescription, image, progress);

    std::vector<Bytes> expected = tableWrites(FlashOpenTable);
    for (std::uint8_t block : {0x00, 0x80}) {
        append(expected, registerWrites({{0xFF, 0xE0}, {0xEE, 0x01}, {0x5A, 0x04}, {0x5A, 0x00}, {0x5B, 0x00},
                                         {0x5C, block}, {0x5D, 0x00}, {0x5A, 0x01}, {0x5A, 0x00}}));
        // After its wait, the status: an erase still busy would take the next one for nothing.
        append(expected, registerWrites({{0xFF, 0xE1}, {0x03, 0x3F}, {0x03, 0xFF}, {0xFF, 0xE0}, {0x5E, 0x40},
                                         {0x56, 0x05}, {0x55, 0x25}, {0x55, 0x01}, {0x58, 0x21}}));
        expected.push_back({0x9E, 0x5F, 0x01});
    }
    append(expected, tableWrites(FlashModeTable));
    for (std::uint32_t offset = 0; offset < 0x10000; offset += 32) {
        append(expected, registerWrites({{0x5A, 0x04}, {0x5A, 0x00}, {0x5E, 0xDF}, {0x5A, 0x20}, {0x5A, 0x00},
                                         {0x58, 0x21}}));
        Bytes chunk{0x9E, 0x59};
        chunk.insert(chunk.end(), image.begin() + offset, image.begin() + offset + 32);
        expected.push_back(chunk);
        append(expected, registerWrites({{0x5B, static_cast<std::uint8_t>(offset >> 16)},
                                         {0x5C, static_cast<std::uint8_t>(offset >> 8)},
                                         {0x5D, static_cast<std::uint8_t>(offset)}, {0x5A, 0x10}, {0x5A, 0x00}}));
    }
    EXPECT_EQ(i2cWrites(), expected);
    EXPECT_EQ(clock.waits, (std::vector<std::uint32_t>{500, 500}));
    EXPECT_EQ(flashBytes(0, 0x10000), image);
    ASSERT_EQ(progress.values.size(), 2048u);
    EXPECT_EQ(progress.values[1], 1);  // 32 * 100 / 65536, rounded up
    EXPECT_EQ(progress.values.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
}

TEST_F(EmulatorProgramming, UpdateVerifiesAndStartsTheNewFirmware) {
    EXPECT_TRUE(RunFirmwareUpdate(bus, Model::Emulator, image, report).succeeded());
    EXPECT_EQ(bridge.converter().restarts(), 1u);
}

TEST_F(EmulatorProgramming, WithoutABridgeNothingIsSentAndTheUpdateFails) {
    cells.ChipVersion = 0;
    EXPECT_FALSE(RunFirmwareUpdate(bus, Model::Emulator, image, report).succeeded());
    EXPECT_TRUE(bridge.i2cTrace().empty());
}

// A bridge that combines transfers sends a program's following accesses back
// to back, so only its pacing gives the flash its program time. At 750 kHz
// the two accesses from a chunk program to the next write enable take 72 us
// on the bus, far below the program time; a page is followed by its
// successor's 258-byte data transfer (3.1 ms on the bus), which outlasts even
// the longest page program time, and needs no pause.
TEST(CombiningBridgeProgramming, EveryChunkAndPageHoldsAtTheFastestClock) {
    for (const Model model : {Model::Emulator, Model::Split}) {
        SCOPED_TRACE(model == Model::Split ? "split" : "emulator");
        VirtualClock clock;
        const auto bridge = makeBridge(parseBridgeChoice(model == Model::Split ? "usb-sim:split" : "usb-sim:emulator"), clock);
        StateCells cells;
        ConverterBus bus(*bridge, cells, clock);
        ASSERT_TRUE(bridge->CH341OpenDevice(0));
        cells.ChipVersion = bridge->CH341GetVerIC(0);
        cells.DeviceNotifyState = DeviceEvent::Arrived;
        bridge->CH341SetStream(0, 3);
        const Bytes image = model == Model::Split ? closedCodeBank(patternBytes(0x4000, 10))
                                                  : BuildEmulatorImage(HexWriter().block(0, patternBytes(0x8000, 8), 32).end().text());
        RecordingReport report;
        EXPECT_TRUE(RunFirmwareUpdate(bus, model, image, report).succeeded());
    }
}

struct FaultCase {
    const char* name;
    const char* words;
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// Every fault the simulator can inject ends the update in failure, for both
// models, never in a completed update.
class UpdateFaults : public FlashProgramming, public ::testing::WithParamInterface<FaultCase> {
protected:
    UpdateFaults() : FlashProgramming(sim::parseSimOptions(GetParam().words)) {
        bridge.CH341SetDeviceNotify(0, [this](std::uint32_t event) { OnDeviceNotify(cells, event); });
        // An older firmware fills the flash, so an erase that did not take shows.
        bridge.converter().flash().program(0, Bytes(0x40000, 0x00));
    }
    Model model() const { return sim::parseSimOptions(GetParam().words).model; }
    Bytes image() const {
        return model() == Model::Split ? patternBytes(0x10000, 10)
                                       : BuildEmulatorImage(HexWriter().block(0, patternBytes(0x9000, 8), 32).end().text());
    }
};

TEST_P(UpdateFaults, EndInFailure) {
    EXPECT_FALSE(RunFirmwareUpdate(bus, model(), image(), report).succeeded());
    EXPECT_TRUE(std::all_of(report.values.begin(), report.values.end(), [](auto v) { return v >= 0 && v <= 100; }))
        << "an end shown as a share";
}

INSTANTIATE_TEST_SUITE_P(Models, UpdateFaults,
                         ::testing::Values(FaultCase{"EmulatorFlippedBit", "emulator,flip=0x1234:5"},
                                           FaultCase{"EmulatorUnplugWhileProgramming", "emulator,unplug-after=5000"},
                                           FaultCase{"EmulatorStaysBusy", "emulator,busy=100000"},
                                           FaultCase{"EmulatorEraseLongerThanItsWait", "emulator,busy=600"},
                                           FaultCase{"SplitFlippedBit", "split,flip=0x3FFF:0"},
                                           FaultCase{"SplitUnplugWhileProgramming", "split,unplug-after=300"},
                                           FaultCase{"SplitStaysBusy", "split,busy=3000"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cv1::test
