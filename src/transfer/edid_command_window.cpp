#include "transfer/edid_command_window.h"

#include <array>

#include "converter/register_map.h"

namespace cv1::transfer {

namespace {
constexpr int StatusReads = 20;
constexpr std::uint32_t StatusPauseMs = 20;
constexpr std::array<std::uint8_t, 3> CommandTail = {0x56, 0x34, 0x3A};  // "V4:"
}  // namespace

void SendEdidCommand(ConverterBus& bus, std::uint8_t first) {
    bus.WriteRegister(Reg::BankSelect, Bank::Main);
    bus.WriteRegister(EdidWindow::Command, first);
    for (std::size_t i = 0; i < CommandTail.size(); ++i)
        bus.WriteRegister(static_cast<std::uint8_t>(EdidWindow::Command + 1 + i), CommandTail[i]);
}

void WriteEdidChunk(ConverterBus& bus, std::uint8_t page, std::span<const std::uint8_t, EdidPageBytes> bytes) {
    bus.WriteRegister(EdidWindow::PageIndex, page);
    bus.WriteRegister(EdidWindow::PageLength, PageLengthValue);
    for (std::size_t n = 0; n < EdidPageBytes; ++n)
        bus.WriteRegister(static_cast<std::uint8_t>(EdidWindow::WriteData + n), bytes[n]);
}

void ReadEdidChunk(ConverterBus& bus, std::span<std::uint8_t, EdidPageBytes> destination, std::uint8_t page) {
    bus.WriteRegister(Reg::BankSelect, Bank::Main);
    bus.WriteRegister(EdidWindow::PageIndex, page);
    bus.WriteRegister(EdidWindow::PageLength, PageLengthValue);
    if (page == 0) return;
    for (std::size_t n = 0; n < EdidPageBytes; ++n)
        bus.ReadRegisters(static_cast<std::uint8_t>(EdidWindow::ReadData + n), destination.subspan(n, 1));
}

std::uint8_t ReadByte(ConverterBus& bus, std::uint8_t reg) {
    std::array<std::uint8_t, 1> value{0};
    bus.ReadRegisters(reg, value);
    return value[0];
}

bool PollStatusForWrite(ConverterBus& bus, Clock& clock, std::uint8_t wanted) {
    for (int read = 0; read < StatusReads; ++read) {
        if (ReadByte(bus, EdidWindow::ConverterStatus) == wanted) return true;
        clock.sleepMs(StatusPauseMs);
    }
    ReadByte(bus, EdidWindow::ConverterStatus);
    return false;
}

bool PollStatusForStudy(ConverterBus& bus, Clock& clock, std::uint8_t wanted) {
    for (int read = 1; read <= StatusReads; ++read) {
        if (ReadByte(bus, EdidWindow::ConverterStatus) == wanted) return true;
        if (read < StatusReads) clock.sleepMs(StatusPauseMs);
    }
    return false;
}

}  // namespace cv1::transfer
