#pragma once

// Writing an EDID into the converter: through the firmware's EDID command
// window on a "DP Emulator", into the EDID flash area on a "DP Split".

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "converter/model_description.h"
#include "operator/operation.h"
#include "vocabulary/device_result.h"

namespace cv1::transfer {

// The EDID area the host programs itself, on the model whose EDID goes in
// that way.
inline constexpr std::uint32_t SplitEdidAddress = SplitDescription.edidAddress;
inline constexpr std::size_t SplitEdidBytes = SplitDescription.edidAreaBytes;
static_assert(SplitDescription.edidProtocol == EdidProtocol::FlashArea);
// What an erased flash byte reads; programming it leaves the byte erased.
inline constexpr std::uint8_t ErasedFlashByte = 0xFF;

// Why no converter takes `data`, or nothing: an EDID is one to four whole
// 128-byte blocks, and no converter keeps more than its EDID area holds.
std::optional<std::string> EdidWriteRefusal(std::span<const std::uint8_t> data);

// Why `data` cannot be written into a converter of `model`, or nothing:
// what no converter takes, and more than the model's EDID area holds.
// Checked before any traffic.
std::optional<std::string> EdidWriteRefusal(std::span<const std::uint8_t> data, Model model);

// Writes `data` by the protocol of the chosen model (`ModelFlag`) and reports
// a failure to the operator ("Edid Err!!!", with why the converter was not
// reached beside it where that is known). A "DP Split" always programs its
// 256-byte area (left erased after a single block); a "DP Emulator" hands
// the firmware every 16-byte page of `data`. Either way `data` is read back
// afterwards from where the model the converter reports keeps its EDID, and a
// transfer the converter did not take counts as a failure. The EDID area is
// read before the write as well; a converter that does not answer that is
// sent nothing.
// A failure once pages went out is still to be shown, with what the
// converter holds now as read back; one that sent nothing is a told failure,
// except when the area could not be read first.
DeviceResult TransferEdid(OperationContext& context, std::span<const std::uint8_t> data);

// How the firmware's page exchange ended. It sends no page when the converter
// is not connected or the firmware never became ready; it breaks off after
// the page at which a third status poll timed out.
enum class FirmwareWriteEnd { Done, NothingSent, BrokenOff };
FirmwareWriteEnd WriteEdidViaFirmware(OperationContext& context, std::span<const std::uint8_t> data);

// Erases the flash block holding the EDID area and programs the 256 bytes into
// it page by page.
void WriteEdidToFlash(OperationContext& context, std::span<const std::uint8_t, SplitEdidBytes> data);

// Reads `count` bytes of flash from `address`; nothing when the read does not
// happen (no bridge) or the converter left part of it unanswered.
std::optional<std::vector<std::uint8_t>> ReadEdidArea(ConverterBus& bus, StateCells& cells, std::uint32_t address,
                                                      std::size_t count);

}  // namespace cv1::transfer
