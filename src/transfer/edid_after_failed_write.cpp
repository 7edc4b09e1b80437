#include "transfer/edid_after_failed_write.h"

#include <algorithm>

#include "edid/edid_area_fault.h"
#include "transfer/edid_command_window.h"
#include "transfer/transfer_texts.h"

namespace cv1::transfer {

namespace {

enum class AreaAfterFailedWrite {
    Unchanged,   // read back: the EDID it had
    HoldsNew,    // read back: the new EDID, although the write met a fault
    HoldsNone,   // read back: no EDID at all (an erased area)
    HoldsPart,   // read back: some pages of the new EDID, the old one no longer whole
    HoldsOther,  // read back: neither the old EDID nor any page of the new one
    Unread,      // the converter did not answer the read-back
};

// A write reads back only as many blocks as it sent; an old EDID may announce
// more.
std::optional<edid::EdidAreaFault> findingsIn(std::span<const std::uint8_t> area) {
    return edid::FindEdidAreaFault(area, edid::BlocksBeyond::NotRead);
}

// " (checksum wrong in block 0)", or nothing for bytes that check.
std::string findingsOf(const AreaRead& after) {
    if (!after) return {};
    const auto fault = findingsIn(*after);
    return fault ? " (" + fault->detail + ")" : std::string();
}

// A page the write changed to what it was to hold.
bool TookAnyPage(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                 std::span<const std::uint8_t> written) {
    const std::size_t count = std::min({before.size(), after.size(), written.size()});
    for (std::size_t at = 0; at < count; at += EdidPageBytes) {
        const std::size_t n = std::min(EdidPageBytes, count - at);
        const auto page = [&](std::span<const std::uint8_t> bytes) { return bytes.subspan(at, n); };
        if (std::ranges::equal(page(after), page(written)) && !std::ranges::equal(page(before), page(written)))
            return true;
    }
    return false;
}

AreaAfterFailedWrite CompareWithWritten(std::span<const std::uint8_t> before, const AreaRead& after,
                                             std::span<const std::uint8_t> written) {
    if (!after) return AreaAfterFailedWrite::Unread;
    if (std::equal(after->begin(), after->end(), before.begin(), before.end())) return AreaAfterFailedWrite::Unchanged;
    if (std::equal(after->begin(), after->end(), written.begin(), written.end())) return AreaAfterFailedWrite::HoldsNew;
    const auto fault = findingsIn(*after);
    if (fault && fault->kind == edid::EdidAreaFault::Kind::Blank) return AreaAfterFailedWrite::HoldsNone;
    return TookAnyPage(before, *after, written) ? AreaAfterFailedWrite::HoldsPart : AreaAfterFailedWrite::HoldsOther;
}

}  // namespace

std::string FailedWriteText(std::span<const std::uint8_t> before, const AreaRead& after,
                            std::span<const std::uint8_t> written) {
    switch (CompareWithWritten(before, after, written)) {
        case AreaAfterFailedWrite::Unchanged: {
            // What the converter had may have been no EDID, or a damaged one.
            const auto fault = findingsIn(*after);
            if (!fault) return WriteFailedUnchangedText;
            const bool blank = fault->kind == edid::EdidAreaFault::Kind::Blank;
            return (blank ? WriteFailedStillNoneText : WriteFailedUnchangedDamagedText) + fault->detail + ". " +
                   WriteAgainText;
        }
        case AreaAfterFailedWrite::HoldsNew: return WriteFailedHoldsNewText;
        case AreaAfterFailedWrite::HoldsNone:
            return WriteFailedHoldsNoneText + findingsIn(*after)->detail + ". " + WriteAgainText;
        case AreaAfterFailedWrite::HoldsPart: return WriteFailedHoldsPartText + findingsOf(after) + ". " + WriteAgainText;
        case AreaAfterFailedWrite::HoldsOther: return WriteFailedHoldsOtherText + findingsOf(after) + ". " + WriteAgainText;
        case AreaAfterFailedWrite::Unread: break;
    }
    return WriteFailedUnreadText;
}

}  // namespace cv1::transfer
