#include "converter_workloads.h"

#include <cstdint>
#include <span>
#include <vector>

#include "converter/flash_controller.h"
#include "firmware/crc8.h"
#include "firmware/firmware_images.h"
#include "firmware/firmware_update.h"
#include "firmware/flash_programming.h"
#include "operator/scripted_operator.h"
#include "transfer/edid_study.h"
#include "transfer/edid_write.h"

namespace cv1::bench {

namespace {

bool readFlash(ConverterBus& bus, std::size_t bytes) {
    const auto hold = bus.exclusive();
    std::vector<std::uint8_t> destination(bytes);
    NoProgress progress;
    FlashController(bus).readBlock(0, destination, progress);
    return true;
}

std::vector<std::uint8_t> madeUpBytes(std::size_t count, std::uint32_t seed) {
    std::vector<std::uint8_t> bytes(count);
    for (std::uint8_t& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    return bytes;
}

class QuietReport final : public ProgressDisplay {
public:
    void ShowProgress(const std::string&, std::int32_t) override {}
};

// Made-up firmware the converter's boot loader starts: the 64 KiB code bank
// at its start closes with the CRC-8 of the rest, as every real image does.
// An update ends only once the converter runs what it was given.
firmware::FirmwareImage madeUpFirmware(std::size_t imageBytes) {
    constexpr std::size_t CodeBankCheckByte = 0xFFFF;
    firmware::FirmwareImage image = madeUpBytes(imageBytes, 7);
    image[CodeBankCheckByte] = firmware::Crc8(std::span(image).first(CodeBankCheckByte));
    return image;
}

bool updateFirmware(ConverterBus& bus, Model model, std::size_t imageBytes) {
    const firmware::FirmwareImage image = madeUpFirmware(imageBytes);
    QuietReport report;
    return firmware::RunFirmwareUpdate(bus, model, image, report).succeeded();
}

// What proving the erased area costs a "DP Split" update: the samples beyond
// its image, the most there are (a one-block image leaves seven blocks).
bool checkSplitErasedArea(ConverterBus& bus) {
    const auto hold = bus.exclusive();
    return firmware::AreaBeyondImageBlank(bus, SplitDescription, 0x8000);
}

bool writeSplitEdid(ConverterBus& bus) {
    ScriptedOperator op;
    OperationContext context{bus, bus.cells(), op, op};
    const std::vector<std::uint8_t> edid = madeUpBytes(transfer::SplitEdidBytes, 11);
    return transfer::TransferEdid(context, edid).succeeded();
}

bool studySplitEdid(ConverterBus& bus) {
    ScriptedOperator op;
    OperationContext context{bus, bus.cells(), op, op};
    return transfer::StudyEdid(context, 0).succeeded();
}

}  // namespace

std::vector<Workload> converterWorkloads() {
    return {
        {"Flash read 64 KiB", Model::Emulator, [](ConverterBus& bus) { return readFlash(bus, 0x10000); }},
        {"Flash read 256 KiB", Model::Emulator, [](ConverterBus& bus) { return readFlash(bus, 0x40000); }},
        {"DP Emulator firmware update (64 KiB, program + verify)", Model::Emulator,
         [](ConverterBus& bus) { return updateFirmware(bus, Model::Emulator, firmware::EmulatorImageSize); }},
        {"DP Split firmware update (256 KiB, program + verify)", Model::Split,
         [](ConverterBus& bus) { return updateFirmware(bus, Model::Split, firmware::SplitEraseSize); }},
        {"DP Split erased-area check beyond a 32 KiB image", Model::Split, checkSplitErasedArea, true},
        {"DP Split EDID write + read-back", Model::Split, writeSplitEdid},
        {"DP Split EDID study", Model::Split, studySplitEdid},
    };
}

}  // namespace cv1::bench
