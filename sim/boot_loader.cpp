#include "boot_loader.h"

#include "firmware/crc8.h"

namespace cv1::sim {

bool FirmwareImageComplete(const FlashMemory& flash) {
    std::vector<std::uint8_t> bank(CodeBankSize);
    for (std::uint32_t address = 0; address < CodeBankSize; ++address) bank[address] = flash.read(address);
    return firmware::Crc8(std::span(bank).first(CodeBankSize - 1)) == bank.back();
}

std::vector<std::uint8_t> StandInFirmware() {
    std::vector<std::uint8_t> image(CodeBankSize, 0xFF);
    image.back() = firmware::Crc8(std::span(image).first(CodeBankSize - 1));
    return image;
}

}  // namespace cv1::sim
