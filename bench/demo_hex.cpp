#include "demo_hex.h"

#include <cstdint>
#include <cstdio>

namespace cv1::bench {

std::string demoHex(std::size_t size) {
    std::string text;
    std::uint32_t x = 12345;
    char line[96];
    for (std::size_t offset = 0; offset < size; offset += 32) {
        if (offset % 0x10000 == 0) {
            const unsigned upper = static_cast<unsigned>(offset >> 16);
            std::snprintf(line, sizeof line, ":02000004%04X%02X\r\n", upper,
                          (0x100 - ((2 + 4 + (upper >> 8) + (upper & 0xFF)) & 0xFF)) & 0xFF);
            text += line;
        }
        unsigned sum = 32 + ((offset >> 8) & 0xFF) + (offset & 0xFF);
        std::snprintf(line, sizeof line, ":20%04X00", static_cast<unsigned>(offset & 0xFFFF));
        text += line;
        for (int i = 0; i < 32; ++i) {
            x = x * 1103515245u + 12345u;
            const unsigned byte = (x >> 16) & 0xFF;
            sum += byte;
            std::snprintf(line, sizeof line, "%02X", byte);
            text += line;
        }
        std::snprintf(line, sizeof line, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
        text += line;
    }
    return text + ":00000001FF\r\n";
}

}  // namespace cv1::bench
