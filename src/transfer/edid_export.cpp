#include "transfer/edid_export.h"

#include <array>

#include "converter/flash_controller.h"
#include "converter/model_description.h"
#include "edid/edid_area_fault.h"
#include "edid/edid_image.h"
#include "transfer/firmware_gate.h"
#include "transfer/transfer_texts.h"

namespace cv1::transfer {

namespace {
constexpr std::size_t LengthOfUnknownEdid = 256;
constexpr std::uint8_t MostExtensions = 3;
}  // namespace

DeviceResult ExportEdid(OperationContext& context) {
    if (auto refusal = NoFirmwareRefusal(context.cells)) return *refusal;
    auto lock = context.bus.exclusive();
    const Model model = context.cells.ModelFlag.load();
    const ModelDescription& described = Describe(model);
    const std::uint64_t unansweredBefore = context.bus.unansweredTransfers();
    std::array<std::uint8_t, ExportReadBytes> buffer{};
    ProgressCellSink progress(context.cells.ProgressValue);
    FlashController(context.bus).readBlock(described.edidAddress, buffer, progress);
    // A converter that takes up its work again only through a reset after the
    // read and was not reset is left as the read left it.
    const bool restarted = !described.resetAfterExport || context.bus.ResetPulse(model);
    // Bytes that were never read are no EDID of the converter's; showing them
    // would replace the editor's text with made-up content.
    if (!context.bus.answeredSince(unansweredBefore)) return DeviceResult::failure(ExportUnansweredText);
    if (!restarted) return DeviceResult::failure(ExportResetRefusedText, NextStep::ResetThenExportAgain);

    const std::uint8_t extensions = buffer[edid::EdidByte::ExtensionCount];
    const std::size_t length =
        extensions <= MostExtensions ? (extensions + 1u) * edid::EdidBlockSize : LengthOfUnknownEdid;
    DeviceResult exported = DeviceResult::success({buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length)});
    exported.text = StoredEdidWarning(exported.data);
    return exported;
}

std::string StoredEdidWarning(std::span<const std::uint8_t> stored) {
    const auto fault = edid::FindEdidAreaFault(stored);
    if (!fault) return {};
    if (fault->kind == edid::EdidAreaFault::Kind::Damaged) return ExportDamagedText + fault->detail + ExportDamagedTail;
    return ExportNoEdidText + fault->detail + ExportNoEdidTail;
}

}  // namespace cv1::transfer
