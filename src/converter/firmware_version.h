#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "converter/converter_bus.h"
#include "converter/register_map.h"

namespace cv1 {

// The main window's title, to which the firmware version is appended.
inline constexpr char BaseCaptionText[] = "Zorvan USB V2.10";

// The version registers read, from Reg::Version on (0x89..0x8D).
inline constexpr std::size_t VersionRegisterCount = 5;

// Eight bytes, the first five used.
using FirmwareVersionBytes = std::array<std::uint8_t, 8>;

// Fills bytes 0..4 from bank 0xE0 registers 0x89..0x8D, one read each. A read
// that does not happen (no bridge) leaves the byte as it was, so callers clear
// the bytes first.
void ReadFirmwareVersion(ConverterBus& bus, FirmwareVersionBytes& bytes);

// What tells the models apart in a version read: the "DP Emulator" firmware
// shows its version in at least two of registers 0x89..0x8D; the "DP Split"
// firmware fills one of them at most and shows its version in 0x81..0x83.
Model ModelShownByVersion(const FirmwareVersionBytes& bytes);

// The version text put into the main window's caption, and the model the
// version reveals.
struct VersionCaption {
    std::string caption;
    Model model;
    std::string version;  // the version alone: "V01.02.0A.00.00." or "V105"
};

// Builds the caption from `bytes` as ReadFirmwareVersion left them. Firmware of
// a "DP Emulator" fills at least two of the five registers, giving the form
// "<base>   <V01.02.0A.00.00.>". A "DP Split" does not; its version sits in
// registers 0x81..0x83 instead, which are read into bytes 0..2 and shown in
// decimal: "<base>  <V105>".
VersionCaption BuildVersionCaption(ConverterBus& bus, const std::string& baseCaption, FirmwareVersionBytes& bytes);

// Whether registers 0x89..0x8D, as ReadFirmwareVersion left `bytes`, are all 0.
bool VersionRegistersBlank(const FirmwareVersionBytes& bytes);

// What a version read says about the converter. `answered`: every transfer
// of the read was acknowledged. `registersBlank`: 0x89..0x8D read all 0, and
// `afterCaption` are the bytes BuildVersionCaption left (0x81..0x83 in bytes
// 0..2 when it read them). A converter whose firmware runs fills one of the
// two sets; its boot loader leaves both at 0.
ConverterFound FoundFromVersion(bool answered, bool registersBlank, const FirmwareVersionBytes& afterCaption);

// The version read and caption of a connection round, with what they found:
// for work that looks at the converter again after it has ended.
struct ConverterReading {
    ConverterFound found = ConverterFound::NotRead;
    VersionCaption version;
    FirmwareVersionBytes bytes{};
};
ConverterReading ReadConverter(ConverterBus& bus, const std::string& baseCaption);

// The version as a line's table and cv1 show it: the version where firmware
// runs, otherwise what was found instead ("no converter", "no firmware").
std::string VersionWord(const ConverterReading& reading);

}  // namespace cv1
