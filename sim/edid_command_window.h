#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "edid_sim_options.h"
#include "flash_memory.h"

namespace cv1::sim {

// The "DP Emulator" firmware's EDID command window in bank 0xE0, as the host
// sees it, in device time:
//   0xEE        0x01 hands the chip to the host and stops the firmware's EDID
//               handler (it leaves transfer mode and drops any exchange); 0x00
//               starts a stopped handler, which gets ready ReadyAfterStartUs
//               later. After a restart the handler is stopped.
//   0x80        reads 0x01 once the handler is ready
//   0xB0        transfer mode: 0x01 enters it, but only once the handler is
//               ready and only when it is not on already (so a host that left it
//               on must stop the handler through 0xEE to start afresh); 0x00
//               leaves it,
//               which stores the pages written since it went on at flash 0x70000
//               (the rest of the 512 bytes erased), at once or, with edid-store-ms,
//               that much later unless the chip restarts first
//   0xDE        host status: 0x01 opens a page exchange (the converter status
//               drops to 0x00), 0x02 closes it; the status becomes 0x02, and the
//               firmware takes the next request, NextPageAfterCloseUs later
//   0xC4..0xC7  command "WV4:" or "RV4:"; 0xC8 page index; writing 0x20 to
//               0xC9 posts the request. Command and page index must both have
//               been written since the exchange opened, and a request uses them
//               up, so every request needs its own.
//   0xCA..0xD9  data of a page to write; 0x9E..0xAD data of a page read
//   0xAE        converter status: 0x01 once a request has been answered
// A request is answered PageProcessingUs after it was posted, so the data
// registers still hold the previous answer when the host reads them straight
// after posting, and an exchange closed before then loses its request. A
// written page is taken from the data registers when it is answered, and only
// if all sixteen were written after the command and the page index. A request
// made outside transfer mode, in a closed exchange, before the firmware takes
// requests again or with a wrong command is never answered. A late page
// (edid-timeout) is answered only when the host closes the exchange. A lost
// page (edid-lost), and every request to a firmware that never gets ready, is
// not answered at all.
class EdidCommandWindow {
public:
    using Registers = std::array<std::uint8_t, 256>;

    static constexpr std::uint32_t StoredEdidAddress = 0x70000;
    // Longer than the host takes from the handler's start to transfer mode,
    // or from closing an exchange to its next request, without its reads of
    // 0x80 and 0xAE; and a page takes longer than the host's sixteen data
    // accesses and its 10 ms before closing, even at 20 kHz. Shorter than the
    // host's own waits, so a host that waits is always served.
    static constexpr std::uint64_t ReadyAfterStartUs = 5000;
    static constexpr std::uint64_t PageProcessingUs = 40000;
    static constexpr std::uint64_t NextPageAfterCloseUs = 30000;

    EdidCommandWindow(const EdidSimOptions& options, std::optional<std::vector<std::uint8_t>> out1Edid);

    // `nowUs` is the device's time, in microseconds.
    void afterWrite(std::uint8_t reg, std::uint8_t value, Registers& registers, FlashMemory& flash, std::uint64_t nowUs);
    void beforeRead(std::uint8_t reg, Registers& registers, std::uint64_t nowUs) const;
    // Does what the firmware has done by `nowUs`: answers a request, takes
    // requests again, stores a written EDID. Called before every transaction.
    void catchUp(std::uint64_t nowUs, Registers& registers, FlashMemory& flash);
    // The chip restarted: handler stopped, no transfer mode, nothing collected.
    void restart();

private:
    bool firmwareReady(std::uint64_t nowUs) const;
    void endTransferMode();
    void storeIfDue(std::uint64_t nowUs, FlashMemory& flash);
    void post(Registers& registers, std::uint64_t nowUs);
    void answer(Registers& registers);

    EdidSimOptions options_;
    std::optional<std::vector<std::uint8_t>> out1Edid_;
    bool handlerRunning_ = false;
    std::uint64_t readyAtUs_ = 0;
    bool transferMode_ = false;
    bool exchangeOpen_ = false;
    std::optional<std::uint64_t> nextRequestAtUs_;  // set while the firmware is not yet taking the next request
    std::uint8_t commandWritten_ = 0;  // one bit per command register since the exchange opened
    bool pageIndexWritten_ = false;
    std::uint16_t dataWritten_ = 0;    // one bit per data register since the command or page index
    bool posted_ = false;
    bool postedWrite_ = false;
    std::optional<std::uint64_t> answerDueUs_;  // none for a late page
    std::vector<std::uint8_t> latePagesDone_;
    std::array<std::uint8_t, 512> collected_{};
    bool collectedAny_ = false;
    std::optional<std::uint64_t> storeDueUs_;
};

}  // namespace cv1::sim
