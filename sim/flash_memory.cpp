#include "flash_memory.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/utf8_path.h"

namespace cv1::sim {

FlashMemory::FlashMemory() : bytes_(Size, 0xFF) {}

FlashMemory::FlashMemory(const std::string& name) : bytes_(Size, 0xFF), fileName_(name) {
    namespace fs = std::filesystem;
    const fs::path path = platform::pathFromUtf8(name);
    std::error_code error;
    const bool exists = fs::exists(path, error);
    if (exists) {
        const auto size = fs::file_size(path, error);
        if (error) throw std::runtime_error("cannot read the flash file " + name + ": " + error.message());
        if (size != Size)
            throw std::runtime_error("the flash file " + name + " holds " + std::to_string(size) +
                                     " bytes; a converter flash image holds 524288");
        std::ifstream in(path, std::ios::binary);
        if (!in.read(reinterpret_cast<char*>(bytes_.data()), Size))
            throw std::runtime_error("cannot read the flash file " + name);
    } else {
        std::ofstream out(path, std::ios::binary);
        if (!out.write(reinterpret_cast<const char*>(bytes_.data()), Size))
            throw std::runtime_error("cannot create the flash file " + name);
    }
    file_.emplace(path, std::ios::binary | std::ios::in | std::ios::out);
    if (!*file_) throw std::runtime_error("cannot open the flash file " + name + " for writing");
}

void FlashMemory::eraseBlock(std::uint32_t address) {
    const std::uint32_t start = (address % Size) & ~(BlockSize - 1);
    std::fill_n(bytes_.begin() + start, BlockSize, 0xFF);
    writeThrough(start, BlockSize);
}

void FlashMemory::program(std::uint32_t address, const std::vector<std::uint8_t>& data) {
    const std::uint32_t start = address % Size;
    for (std::size_t i = 0; i < data.size(); ++i) bytes_[(start + i) % Size] &= data[i];
    const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(data.size(), Size));
    const std::uint32_t beforeEnd = std::min(length, Size - start);
    writeThrough(start, beforeEnd);
    if (beforeEnd < length) writeThrough(0, length - beforeEnd);
}

void FlashMemory::writeThrough(std::uint32_t address, std::uint32_t length) {
    if (!file_) return;
    file_->seekp(address);
    file_->write(reinterpret_cast<const char*>(bytes_.data() + address), length);
    file_->flush();
    if (!*file_) {
        file_->clear();
        throw std::runtime_error("cannot write the flash file " + fileName_);
    }
}

void FlashMemory::save(std::ostream& out) const {
    out.write(reinterpret_cast<const char*>(bytes_.data()), Size);
}

void FlashMemory::load(std::istream& in) {
    if (!in.read(reinterpret_cast<char*>(bytes_.data()), Size))
        throw std::runtime_error("the device state file ends before its flash content");
    writeThrough(0, Size);
}

}  // namespace cv1::sim
