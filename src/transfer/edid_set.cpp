#include "transfer/edid_set.h"

#include "transfer/edid_write.h"
#include "transfer/transfer_texts.h"

namespace cv1::transfer {

namespace {

// The converter takes a new EDID only when it restarts, so a written EDID
// whose reset did not happen is not in use yet.
bool ResetAfterWrite(OperationContext& context) {
    if (context.bus.ResetPulse(context.cells.ModelFlag.load())) return true;
    context.op.showMessage(Message{ResetRefusedText, {}, MessageButtons::Ok, MessageIcon::Error});
    return false;
}

}  // namespace

bool SetEdid(OperationContext& context, std::span<const std::uint8_t, 256> image) {
    auto lock = context.bus.exclusive();
    const std::uint8_t failed = TransferEdid(context, image);
    // A failed write can leave the firmware in transfer mode; the reset ends it.
    if (failed != 0) {
        context.bus.ResetPulse(context.cells.ModelFlag.load());
        return false;
    }
    if (!ResetAfterWrite(context)) return false;
    context.op.showMessage(Message{EdidOkText, EdidOkCaption, MessageButtons::Ok, MessageIcon::None});
    return true;
}

bool WriteEditorEdid(OperationContext& context, std::span<const std::uint8_t> bytes) {
    auto lock = context.bus.exclusive();
    if (TransferEdid(context, bytes) != 0) return false;
    return ResetAfterWrite(context);
}

}  // namespace cv1::transfer
