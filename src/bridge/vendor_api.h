#pragma once

// The bridge vendor's library entry points as this program calls them, written
// from what the program relies on. Both the vendor-library backend (which looks
// them up by name) and the simulated converter's library build (which exports
// them) use these declarations, so the two cannot drift apart.

#include <cstdint>

#if defined(_WIN32)
#define CV1_VENDOR_CALL __stdcall
#else
#define CV1_VENDOR_CALL
#endif

namespace cv1::vendor {

using ULong = std::uint32_t;  // the library's 32-bit unsigned integer
using Bool = int;             // non-zero for success

using NotifyRoutine = void(CV1_VENDOR_CALL*)(ULong eventStatus);

// The device indexes a library serves: 0 to 15.
inline constexpr ULong DeviceIndexes = 16;

using OpenDeviceFn = void*(CV1_VENDOR_CALL*)(ULong index);
using CloseDeviceFn = void(CV1_VENDOR_CALL*)(ULong index);
using GetVerICFn = ULong(CV1_VENDOR_CALL*)(ULong index);
using SetStreamFn = Bool(CV1_VENDOR_CALL*)(ULong index, ULong mode);
using StreamI2CFn = Bool(CV1_VENDOR_CALL*)(ULong index, ULong writeLength, void* writeBuffer, ULong readLength,
                                           void* readBuffer);
using GetInputFn = Bool(CV1_VENDOR_CALL*)(ULong index, ULong* pinStates);
using SetOutputFn = Bool(CV1_VENDOR_CALL*)(ULong index, ULong enable, ULong directionMask, ULong data);
// The raw stream calls: a buffer of the chip's stream commands written as it
// stands, and written then answered in `readTimes` reads of at most
// `readStep` bytes each (one answer packet each), `readLength` set to the
// bytes read.
using WriteDataFn = Bool(CV1_VENDOR_CALL*)(ULong index, void* buffer, ULong* ioLength);
using WriteReadFn = Bool(CV1_VENDOR_CALL*)(ULong index, ULong writeLength, void* writeBuffer, ULong readStep,
                                           ULong readTimes, ULong* readLength, void* readBuffer);
using SetDeviceNotifyFn = Bool(CV1_VENDOR_CALL*)(ULong index, const char* deviceId, NotifyRoutine routine);

// Not the vendor's: only the simulated converter's build of the library
// exports it. A library that has it keeps the time of its device at `index`
// by the program's clock (read through `now`) instead of real time, so a
// program that waits on a simulated clock spends none of its protocol waits
// for real, and the device still sees every one of them. Each device follows
// the clock of the program's session on it, as real devices each keep real
// time; a null `now` lets go of the device before that clock ends.
inline constexpr char FollowClockEntryPoint[] = "Cv1SimFollowClock";
using ClockNowFn = std::uint64_t(CV1_VENDOR_CALL*)(const void* clock);
using FollowClockFn = void(CV1_VENDOR_CALL*)(ULong index, ClockNowFn now, const void* clock);

// Every entry point the program uses, as looked up in a library (or given
// in process by the simulator, for the benchmark).
struct EntryPoints {
    OpenDeviceFn openDevice = nullptr;
    CloseDeviceFn closeDevice = nullptr;
    GetVerICFn getVerIC = nullptr;
    SetStreamFn setStream = nullptr;
    StreamI2CFn streamI2C = nullptr;
    GetInputFn getInput = nullptr;
    SetOutputFn setOutput = nullptr;
    SetDeviceNotifyFn setDeviceNotify = nullptr;
    // Optional: without them accesses are made one call each.
    WriteDataFn writeData = nullptr;
    WriteReadFn writeRead = nullptr;
};

}  // namespace cv1::vendor
