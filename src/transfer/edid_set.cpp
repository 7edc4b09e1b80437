#include "transfer/edid_set.h"

#include "transfer/edid_write.h"
#include "transfer/firmware_gate.h"
#include "transfer/transfer_texts.h"

namespace cv1::transfer {

namespace {

// The converter takes a new EDID only when it restarts, so a written EDID
// whose reset did not happen is not in use yet; one that did is "EDID OK".
DeviceResult ResetAfterWrite(OperationContext& context) {
    if (!context.bus.ResetPulse(context.cells.ModelFlag.load()))
        return DeviceResult::failure(ResetRefusedText, NextStep::ResetToTakeEdid);
    context.op.showMessage(Message{EdidOkText, EdidOkCaption, MessageButtons::Ok, MessageIcon::None});
    return DeviceResult::success();
}

}  // namespace

DeviceResult SetEdid(OperationContext& context, std::span<const std::uint8_t, 256> image) {
    if (auto refusal = NoFirmwareRefusal(context.cells)) return *refusal;
    auto lock = context.bus.exclusive();
    DeviceResult written = TransferEdid(context, image);
    // A failed write can leave the firmware in transfer mode; the reset ends it.
    if (!written.succeeded()) {
        context.bus.ResetPulse(context.cells.ModelFlag.load());
        return written;
    }
    return ResetAfterWrite(context);
}

DeviceResult WriteEditorEdid(OperationContext& context, std::span<const std::uint8_t> bytes) {
    if (auto refusal = NoFirmwareRefusal(context.cells)) return *refusal;
    auto lock = context.bus.exclusive();
    DeviceResult written = TransferEdid(context, bytes);
    if (!written.succeeded()) return written;
    return ResetAfterWrite(context);
}

}  // namespace cv1::transfer
