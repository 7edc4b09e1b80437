#pragma once

#include <cstdint>

namespace cv1 {

// Values beyond a percentage that the progress window and the firmware
// update's cell carry. The window shows a percentage up to Full and hides
// above it.
namespace ProgressMark {
inline constexpr std::int32_t Full = 100;
// A transfer ended; the window hides.
inline constexpr std::int32_t Done = 101;
// In the update's cell: the image was read back and found right. The window
// shows 100 once more and stores ShownVerified.
inline constexpr std::int32_t Verified = 101;
inline constexpr std::int32_t ShownVerified = 102;
// In the update's cell, anything above this is a failure.
inline constexpr std::int32_t FailedAbove = 150;
// In the update's cell: the update failed.
inline constexpr std::int32_t Failed = 200;
// To the window: the work has ended, the window hides.
inline constexpr std::int32_t Hide = 200;
}  // namespace ProgressMark

}  // namespace cv1
