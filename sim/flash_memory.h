#pragma once

#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace cv1::sim {

// The converter's 512 KiB SPI flash. Erased bytes read 0xFF and programming can
// only clear bits, as on the real part. With a backing file every change is
// written through at once, so a later run (or another process) sees it; a
// write to the file that fails throws std::runtime_error, since the flash and
// its file would no longer agree.
class FlashMemory {
public:
    static constexpr std::uint32_t Size = 0x80000;
    static constexpr std::uint32_t BlockSize = 0x8000;
    // How long one program command keeps the flash busy, whether it writes a
    // 256-byte page or a 32-byte chunk: the typical page program time of a
    // serial NOR flash (tPP of the W25Q16JV family: 0.4 ms typical, 3 ms at
    // most). Only the time between the host's accesses covers it, since the
    // host sends no busy wait after a program.
    static constexpr std::uint64_t PageProgramUs = 400;

    // In memory only, fully erased.
    FlashMemory();
    // Backed by the file `name` (UTF-8): an existing file must hold exactly Size bytes; a missing
    // one is created erased. Throws std::runtime_error (and leaves the file
    // alone) when the file cannot be read or has the wrong size.
    explicit FlashMemory(const std::string& name);

    std::uint8_t read(std::uint32_t address) const { return bytes_[address % Size]; }
    // Erases the 32 KiB block that holds `address`.
    void eraseBlock(std::uint32_t address);
    // ANDs `data` into the flash from `address`, wrapping at the end.
    void program(std::uint32_t address, const std::vector<std::uint8_t>& data);

    // The whole content, for a flash that has no file of its own.
    void save(std::ostream& out) const;
    void load(std::istream& in);

private:
    void writeThrough(std::uint32_t address, std::uint32_t length);

    std::vector<std::uint8_t> bytes_;
    std::string fileName_;
    std::optional<std::fstream> file_;
};

}  // namespace cv1::sim
