#include "edid/monitor_name.h"

#include "edid/edid_image.h"

namespace cv1::edid {

namespace {
constexpr std::uint8_t NameTag = 0xFC;
constexpr std::size_t DescriptorSize = 18;
constexpr std::size_t MaxNameLength = 13;
}  // namespace

std::string ReadMonitorName(std::span<const std::uint8_t> image) {
    RequireEdidCore(image.size(), "ReadMonitorName");
    for (std::size_t at : {54u, 72u, 90u, 108u}) {
        const auto d = image.subspan(at, DescriptorSize);
        if (d[0] != 0 || d[1] != 0 || d[2] != 0 || d[3] != NameTag) continue;
        std::string name;
        for (std::size_t i = 5; i < 5 + MaxNameLength; ++i) {
            if (d[i] == 0x0A || d[i] < 0x20 || d[i] > 0x7E) break;
            name += static_cast<char>(d[i]);
        }
        return name;
    }
    return {};
}

}  // namespace cv1::edid
