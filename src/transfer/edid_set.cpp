#include "transfer/edid_set.h"

#include "transfer/edid_write.h"
#include "transfer/transfer_texts.h"

namespace cv1::transfer {

namespace {

// The converter takes a new EDID only when it restarts, so a written EDID
// whose reset did not happen is not in use yet.
EdidWriteEnd ResetAfterWrite(OperationContext& context) {
    if (context.bus.ResetPulse(context.cells.ModelFlag.load())) return EdidWriteEnd::Taken;
    context.op.showMessage(Message{ResetRefusedText, {}, MessageButtons::Ok, MessageIcon::Error});
    return EdidWriteEnd::ResetRefused;
}

}  // namespace

EdidWriteEnd SetEdid(OperationContext& context, std::span<const std::uint8_t, 256> image) {
    auto lock = context.bus.exclusive();
    const std::uint8_t failed = TransferEdid(context, image);
    // A failed write can leave the firmware in transfer mode; the reset ends it.
    if (failed != 0) {
        context.bus.ResetPulse(context.cells.ModelFlag.load());
        return EdidWriteEnd::NotWritten;
    }
    const EdidWriteEnd end = ResetAfterWrite(context);
    if (end == EdidWriteEnd::Taken)
        context.op.showMessage(Message{EdidOkText, EdidOkCaption, MessageButtons::Ok, MessageIcon::None});
    return end;
}

EdidWriteEnd WriteEditorEdid(OperationContext& context, std::span<const std::uint8_t> bytes) {
    auto lock = context.bus.exclusive();
    if (TransferEdid(context, bytes) != 0) return EdidWriteEnd::NotWritten;
    return ResetAfterWrite(context);
}

}  // namespace cv1::transfer
