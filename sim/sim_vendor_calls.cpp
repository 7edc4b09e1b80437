#include "sim_vendor_calls.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace cv1::sim {

using namespace cv1::vendor;

namespace {

// The bridges the entry points answer with, one a device index from 0; the
// other indexes have no device.
struct Served {
    std::vector<SimBridge*> devices;
    RawStreamAnswers rawStream = RawStreamAnswers::Right;
};
Served served;

SimBridge* deviceAt(ULong index) { return index < served.devices.size() ? served.devices[index] : nullptr; }

// The vendor's library takes at most this many bytes a call either way.
constexpr ULong MaxBufferLength = 0x1000;

// A raw stream through the simulated chip, its answer packets in `answers`;
// false for a call the library would fail. A stream that breaks the chip's
// rules fails too, with the rule on standard error, so that a fault in the
// program's streams cannot pass unnoticed.
bool rawStream(ULong index, ULong length, const void* buffer, std::vector<std::vector<std::uint8_t>>& answers) {
    SimBridge* bridge = deviceAt(index);
    if (bridge == nullptr || served.rawStream == RawStreamAnswers::Refused) return false;
    if (length == 0 || buffer == nullptr || length > MaxBufferLength) return false;
    const std::size_t faultsBefore = bridge->rawStreamFaults().size();
    const bool done = bridge->rawStream({static_cast<const std::uint8_t*>(buffer), length}, answers);
    const std::vector<std::string> faults = bridge->rawStreamFaults();
    for (std::size_t i = faultsBefore; i < faults.size(); ++i)
        std::fprintf(stderr, "simulated bridge: malformed command stream: %s\n", faults[i].c_str());
    return done;
}

void rawStreamFault(const char* what) { std::fprintf(stderr, "simulated bridge: %s\n", what); }

void* CV1_VENDOR_CALL openDevice(ULong index) {
    SimBridge* bridge = deviceAt(index);
    if (bridge != nullptr && bridge->CH341OpenDevice(index)) return bridge;
    return reinterpret_cast<void*>(~std::uintptr_t{0});
}

void CV1_VENDOR_CALL closeDevice(ULong index) {
    if (SimBridge* bridge = deviceAt(index)) bridge->CH341CloseDevice(index);
}

ULong CV1_VENDOR_CALL getVerIC(ULong index) {
    SimBridge* bridge = deviceAt(index);
    return bridge != nullptr ? bridge->CH341GetVerIC(index) : 0;
}

Bool CV1_VENDOR_CALL setStream(ULong index, ULong mode) {
    SimBridge* bridge = deviceAt(index);
    return bridge != nullptr && bridge->CH341SetStream(index, mode);
}

Bool CV1_VENDOR_CALL streamI2C(ULong index, ULong writeLength, void* writeBuffer, ULong readLength,
                                               void* readBuffer) {
    SimBridge* bridge = deviceAt(index);
    if (bridge == nullptr) return 0;
    if ((writeLength != 0 && writeBuffer == nullptr) || (readLength != 0 && readBuffer == nullptr)) return 0;
    return bridge->CH341StreamI2C(index, {static_cast<const std::uint8_t*>(writeBuffer), writeLength},
                                  {static_cast<std::uint8_t*>(readBuffer), readLength});
}

Bool CV1_VENDOR_CALL writeData(ULong index, void* buffer, ULong* ioLength) {
    if (ioLength == nullptr) return 0;
    std::vector<std::vector<std::uint8_t>> answers;
    const bool done = rawStream(index, *ioLength, buffer, answers);
    if (done && !answers.empty()) {
        // The chip keeps them for whoever reads next: a stream that asks for
        // answers belongs in CH341WriteRead.
        rawStreamFault("CH341WriteData was given commands that ask for answers");
        return 0;
    }
    if (!done) *ioLength = 0;
    return done;
}

Bool CV1_VENDOR_CALL writeRead(ULong index, ULong writeLength, void* writeBuffer, ULong readStep,
                                               ULong readTimes, ULong* readLength, void* readBuffer) {
    if (readLength == nullptr) return 0;
    *readLength = 0;
    if (readBuffer == nullptr || readStep == 0 || readTimes == 0 || readTimes > MaxBufferLength / readStep) return 0;
    std::vector<std::vector<std::uint8_t>> answers;
    if (!rawStream(index, writeLength, writeBuffer, answers)) return 0;
    // Each read takes one answer packet; reading more than come waits in
    // vain, fewer leaves answers in the chip for the next caller.
    if (answers.size() != readTimes) {
        rawStreamFault("CH341WriteRead read a different number of answer packets than the commands ask for");
        return 0;
    }
    auto* out = static_cast<std::uint8_t*>(readBuffer);
    ULong got = 0;
    for (const std::vector<std::uint8_t>& packet : answers) {
        if (packet.size() > readStep) {
            rawStreamFault("an answer packet is longer than CH341WriteRead's read step");
            return 0;
        }
        for (const std::uint8_t byte : packet)
            out[got++] = served.rawStream == RawStreamAnswers::Wrong ? static_cast<std::uint8_t>(byte ^ 0x01)
                                                                              : byte;
    }
    *readLength = got;
    return 1;
}

Bool CV1_VENDOR_CALL getInput(ULong index, ULong* pinStates) {
    SimBridge* bridge = deviceAt(index);
    if (bridge == nullptr || pinStates == nullptr) return 0;
    std::uint32_t pins = *pinStates;
    const bool ok = bridge->CH341GetInput(index, pins);
    *pinStates = pins;
    return ok;
}

Bool CV1_VENDOR_CALL setOutput(ULong index, ULong enable, ULong directionMask, ULong data) {
    SimBridge* bridge = deviceAt(index);
    return bridge != nullptr && bridge->CH341SetOutput(index, enable, directionMask, data);
}

Bool CV1_VENDOR_CALL setDeviceNotify(ULong index, const char*, NotifyRoutine routine) {
    SimBridge* bridge = deviceAt(index);
    if (bridge == nullptr) return 0;
    DeviceNotifyRoutine forward;
    if (routine != nullptr) forward = [routine](std::uint32_t event) { routine(event); };
    return bridge->CH341SetDeviceNotify(index, std::move(forward));
}

}  // namespace

void serveVendorCalls(std::vector<SimBridge*> devices, RawStreamAnswers rawStream) {
    served = {std::move(devices), rawStream};
}

const EntryPoints& simVendorEntryPoints() {
    static const EntryPoints entryPoints{&openDevice, &closeDevice, &getVerIC,  &setStream,       &streamI2C,
                                         &getInput,   &setOutput,   &setDeviceNotify, &writeData, &writeRead};
    return entryPoints;
}

}  // namespace cv1::sim
