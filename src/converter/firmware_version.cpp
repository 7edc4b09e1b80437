/*
 * Turns the converter's version registers into a caption, a model and a verdict on what sits
 * behind the bridge. ReadConverter runs the whole sequence under one bus hold: first register set,
 * blank test, caption, verdict. The steps share one byte array, and the caption step overwrites
 * its first three bytes when the first set does not show an Emulator, so their order matters.
 */
#include "converter/firmware_version.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "converter/register_map.h"

namespace cv1 {

void ReadFirmwareVersion(ConverterBus& bus, FirmwareVersionBytes& bytes) {
    // One bank selection serves all the reads, because the hold keeps other threads from switching
    // the bank in between.
    auto lock = bus.exclusive();
    bus.WriteRegister(Reg::BankSelect, Bank::Main);
    for (std::size_t i = 0; i < VersionRegisterCount; ++i)
        bus.ReadRegisters(static_cast<std::uint8_t>(Reg::Version + i), std::span(bytes).subspan(i, 1));
}

Model ModelShownByVersion(const FirmwareVersionBytes& bytes) {
    // The "DP Emulator" firmware fills this many at the least.
    constexpr std::ptrdiff_t EmulatorVersionBytesFilled = 2;
    // Bytes 01 02 0A 00 00 count as three and give Emulator; a single nonzero byte, or none, gives
    // Split. Split is therefore also the answer for a converter without firmware.
    const auto filled = std::count_if(bytes.begin(), bytes.begin() + VersionRegisterCount,
                                      [](std::uint8_t b) { return b != 0; });
    return filled >= EmulatorVersionBytesFilled ? Model::Emulator : Model::Split;
}

VersionCaption BuildVersionCaption(ConverterBus& bus, const std::string& baseCaption, FirmwareVersionBytes& bytes) {
    std::string version = "V";
    for (std::size_t i = 0; i < VersionRegisterCount; ++i) {
        // Room for two hex digits, the dot and the terminating zero.
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X.", bytes[i]);
        version += digits;
    }
    if (ModelShownByVersion(bytes) == Model::Emulator)
        return {baseCaption + "   <" + version + ">", Model::Emulator, version};

    auto lock = bus.exclusive();
    bus.WriteRegister(Reg::BankSelect, Bank::Main);
    bus.ReadRegisters(Reg::SplitVersion, std::span(bytes).first(3));
    // Decimal without separators: bytes 1, 0, 5 become "V105".
    version = "V" + std::to_string(bytes[0]) + std::to_string(bytes[1]) + std::to_string(bytes[2]);
    return {baseCaption + "  <" + version + ">", Model::Split, version};
}

bool VersionRegistersBlank(const FirmwareVersionBytes& bytes) {
    return std::all_of(bytes.begin(), bytes.begin() + VersionRegisterCount, [](std::uint8_t b) { return b == 0; });
}

ConverterFound FoundFromVersion(bool answered, bool registersBlank, const FirmwareVersionBytes& afterCaption) {
    if (!answered) return ConverterFound::Nothing;
    // For an Emulator these bytes still come from the first set, but registersBlank is then false
    // and settles the result alone.
    const bool splitVersionBlank = std::all_of(afterCaption.begin(), afterCaption.begin() + 3, [](std::uint8_t b) { return b == 0; });
    return registersBlank && splitVersionBlank ? ConverterFound::NoFirmware : ConverterFound::Firmware;
}

ConverterReading ReadConverter(ConverterBus& bus, const std::string& baseCaption) {
    auto lock = bus.exclusive();
    const std::uint64_t unansweredBefore = bus.unansweredTransfers();
    ConverterReading reading;
    ReadFirmwareVersion(bus, reading.bytes);
    // Has to come before the caption is built, which may replace bytes 0..2 with the second set.
    const bool registersBlank = VersionRegistersBlank(reading.bytes);
    reading.version = BuildVersionCaption(bus, baseCaption, reading.bytes);
    reading.found = FoundFromVersion(bus.answeredSince(unansweredBefore), registersBlank, reading.bytes);
    return reading;
}

std::string VersionWord(const ConverterReading& reading) {
    switch (reading.found) {
        case ConverterFound::Nothing: return NoConverterWord;
        case ConverterFound::NoFirmware: return NoFirmwareWord;
        default: return reading.version.version;
    }
}

}  // namespace cv1
