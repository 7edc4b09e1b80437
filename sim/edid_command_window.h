#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "edid_sim_options.h"
#include "flash_memory.h"

namespace cv1::sim {

// The "DP Emulator" firmware's EDID command window in bank 0xE0, as the host
// sees it:
//   0x80        reads 0x01 while the firmware takes EDID requests
//   0xB0        transfer mode: 0x01 on; 0x00 off, which stores the pages written
//               since it went on at flash 0x70000 (the rest of the 512 bytes erased),
//               at once or, with edid-store-ms, that much later unless the chip
//               restarts first
//   0xDE        host status: 0x01 opens a page exchange (the converter status
//               drops to 0x00), 0x02 closes it (the status becomes 0x02)
//   0xC4..0xC7  command "WV4:" or "RV4:"; 0xC8 page index; writing 0x20 to
//               0xC9 posts the request, in an open exchange only
//   0xCA..0xD9  data of a page to write; 0x9E..0xAD data of a page read
//   0xAE        converter status: 0x01 once a request has been answered
// A posted request is answered at the next status read, not before, so the
// data registers still hold the previous answer when the host reads them
// straight after posting. A request with a wrong command, outside transfer
// mode, or in a closed exchange is never answered. A late page (edid-timeout)
// leaves the status at 0x00 for one whole timed-out poll and is answered when
// the host closes the exchange. A lost page (edid-lost), and every request to
// a firmware that never gets ready, is not answered at all: the status stays
// 0x00 until the host closes the exchange and the data registers keep the
// answer before.
class EdidCommandWindow {
public:
    using Registers = std::array<std::uint8_t, 256>;

    EdidCommandWindow(const EdidSimOptions& options, std::optional<std::vector<std::uint8_t>> out1Edid);

    // `nowUs` is the device's time, in microseconds.
    void afterWrite(std::uint8_t reg, std::uint8_t value, Registers& registers, FlashMemory& flash, std::uint64_t nowUs);
    void beforeRead(std::uint8_t reg, Registers& registers);
    // Stores the EDID left behind by transfer mode once its time has come;
    // called before every transaction.
    void catchUp(std::uint64_t nowUs, FlashMemory& flash);
    // The chip restarted: no transfer mode, no request, nothing collected.
    void restart();

    static constexpr std::uint32_t StoredEdidAddress = 0x70000;

private:
    void answer(Registers& registers);

    EdidSimOptions options_;
    std::optional<std::vector<std::uint8_t>> out1Edid_;
    bool transferMode_ = false;
    bool exchangeOpen_ = false;
    bool posted_ = false;
    std::uint32_t lateReadsLeft_ = 0;
    std::vector<std::uint8_t> latePagesDone_;
    std::array<std::uint8_t, 512> collected_{};
    bool collectedAny_ = false;
    std::optional<std::uint64_t> storeDueUs_;
};

}  // namespace cv1::sim
