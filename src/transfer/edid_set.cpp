#include "transfer/edid_set.h"

#include "transfer/edid_write.h"
#include "transfer/transfer_texts.h"

namespace cv1::transfer {

bool SetEdid(OperationContext& context, std::span<const std::uint8_t, 256> image) {
    auto lock = context.bus.exclusive();
    const std::uint8_t failed = TransferEdid(context, image);
    // A failed write can leave the firmware in transfer mode; the reset ends it.
    context.bus.ResetPulse(context.cells.ModelFlag.load());
    if (failed != 0) return false;
    context.op.showMessage(Message{EdidOkText, EdidOkCaption, MessageButtons::Ok, MessageIcon::None});
    return true;
}

bool WriteEditorEdid(OperationContext& context, std::span<const std::uint8_t> bytes) {
    auto lock = context.bus.exclusive();
    if (TransferEdid(context, bytes) != 0) return false;
    context.bus.ResetPulse(context.cells.ModelFlag.load());
    return true;
}

}  // namespace cv1::transfer
