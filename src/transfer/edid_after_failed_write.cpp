#include "transfer/edid_after_failed_write.h"

#include <algorithm>

#include "edid/edid_area_fault.h"
#include "transfer/transfer_texts.h"

namespace cv1::transfer {

namespace {

// " (checksum wrong in block 0)", or nothing for bytes that check.
std::string findingsOf(const AreaRead& after) {
    if (!after) return {};
    const auto fault = edid::FindEdidAreaFault(*after);
    return fault ? " (" + fault->detail + ")" : std::string();
}

// A page the write changed to what it was to hold.
bool TookAnyPage(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                 std::span<const std::uint8_t> written) {
    constexpr std::size_t PageBytes = 16;
    const std::size_t count = std::min({before.size(), after.size(), written.size()});
    for (std::size_t at = 0; at < count; at += PageBytes) {
        const std::size_t n = std::min(PageBytes, count - at);
        const auto page = [&](std::span<const std::uint8_t> bytes) { return bytes.subspan(at, n); };
        if (std::ranges::equal(page(after), page(written)) && !std::ranges::equal(page(before), page(written)))
            return true;
    }
    return false;
}

}  // namespace

AreaAfterFailedWrite CompareAfterFailedWrite(std::span<const std::uint8_t> before, const AreaRead& after,
                                             std::span<const std::uint8_t> written) {
    if (!after) return AreaAfterFailedWrite::Unread;
    if (std::equal(after->begin(), after->end(), before.begin(), before.end())) return AreaAfterFailedWrite::Unchanged;
    if (std::equal(after->begin(), after->end(), written.begin(), written.end())) return AreaAfterFailedWrite::HoldsNew;
    const auto fault = edid::FindEdidAreaFault(*after);
    if (fault && fault->kind == edid::EdidAreaFault::Kind::Blank) return AreaAfterFailedWrite::HoldsNone;
    return TookAnyPage(before, *after, written) ? AreaAfterFailedWrite::HoldsPart : AreaAfterFailedWrite::HoldsOther;
}

std::string FailedWriteText(AreaAfterFailedWrite found, const AreaRead& after) {
    switch (found) {
        case AreaAfterFailedWrite::Unchanged: return WriteFailedUnchangedText;
        case AreaAfterFailedWrite::HoldsNew: return WriteFailedHoldsNewText;
        case AreaAfterFailedWrite::HoldsNone: {
            const auto fault = edid::FindEdidAreaFault(after.value_or(std::vector<std::uint8_t>{}));
            return WriteFailedHoldsNoneText + (fault ? fault->detail : std::string()) + ". " + WriteAgainText;
        }
        case AreaAfterFailedWrite::HoldsPart: return WriteFailedHoldsPartText + findingsOf(after) + ". " + WriteAgainText;
        case AreaAfterFailedWrite::HoldsOther: return WriteFailedHoldsOtherText + findingsOf(after) + ". " + WriteAgainText;
        case AreaAfterFailedWrite::Unread: break;
    }
    return WriteFailedUnreadText;
}

}  // namespace cv1::transfer
