#include "backends/bridge_doctor.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "backends/bridge_lock.h"
#include "backends/held_bridge.h"
#include "backends/tracing_bridge.h"
#include "converter/connection_monitor.h"
#include "converter/converter_session.h"
#include "converter/firmware_version.h"
#include "converter/register_map.h"
#include "converter/flash_controller.h"
#include "usb/ch341_requirements.h"
#include "usb/usb_bridge.h"

namespace cv1 {

namespace {

constexpr std::uint32_t ResetHoldMs = 10;
constexpr std::size_t FlashProbeBytes = 64;
constexpr char UdevRule[] = "60-cv1-ch341.rules";
constexpr char BridgeFound[] = "bridge found";
constexpr char Permission[] = "permission to open it";
constexpr char KernelDriver[] = "kernel driver";
constexpr char Endpoints[] = "the chip's endpoints";
constexpr char ChipVersion[] = "the chip's version";
constexpr char Acknowledge[] = "the converter acknowledges";
constexpr char VersionRegisters[] = "the version registers";
constexpr char FirmwareRuns[] = "the converter runs its firmware";
constexpr char ResetLine[] = "the reset line";
constexpr char FlashRead[] = "the flash reads alike twice";

std::string installedUdevRule() {
    for (const char* folder : {"/etc/udev/rules.d/", "/usr/lib/udev/rules.d/", "/lib/udev/rules.d/"}) {
        const std::string path = std::string(folder) + UdevRule;
        std::error_code error;
        if (std::filesystem::exists(path, error)) return path;
    }
    return {};
}

std::string hexBytes(const std::uint8_t* bytes, std::size_t count) {
    std::string text;
    char part[4];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(part, sizeof part, i == 0 ? "%02X" : ".%02X", bytes[i]);
        text += part;
    }
    return text;
}

std::string describeBackend(const BridgeChoice& choice) {
    if (choice.simulated()) return "the simulated bridge (" + choice.text + ")";
    if (choice.overUsb()) return "the CH341 on USB (" + choice.text + ")";
    std::string what = "the bridge library " + choice.library;
    if (choice.deviceIndex) what += " at device " + std::to_string(*choice.deviceIndex);
    return what + " (for this " + std::to_string(sizeof(void*) * 8) + "-bit program)";
}

// Over USB no library is loaded, so a load problem is one of the USB steps
// the doctor goes through.
bool libraryFixIsDoctor(const BridgeChoice& choice) { return choice.overUsb(); }

std::string libraryFix(const BridgeChoice& choice) {
    if (libraryFixIsDoctor(choice)) return "cv1 doctor checks the USB bridge step by step and says what to do";
    if (choice.kind != BridgeKind::Vendor)
        return "check the path and that the library's bitness matches the program's";
#if CV1_HAVE_LIBUSB
    return "here the programs reach the CH341 over USB and need no vendor library: leave --bridge out or give "
           "--bridge usb; a bridge library of your own is named with --bridge lib:PATH";
#else
    return "put the vendor's " + defaultVendorLibrary() + " of the same bitness beside the program, or name "
           "the library with --bridge lib:PATH";
#endif
}

// A device that opened and gives no chip version (or a bridge that gave up
// with `problem`).
DoctorCheck silentBridgeCheck(const std::string& problem) {
    return {ChipVersion, DoctorCheck::Result::Failed, problem.empty() ? "the bridge gives no chip version" : problem,
            "unplug the bridge and plug it in again; if it stays silent, try another USB port or cable"};
}

class Doctor {
public:
    Doctor(const DoctorOptions& options, std::unique_ptr<Clock> clock, std::optional<UsbTarget> usb)
        : options_(options), clock_(std::move(clock)), usb_(std::move(usb)) {}

    std::vector<DoctorCheck> run() {
        const BridgeChoice& choice = options_.bridge;
        std::unique_ptr<Bridge> bridge;
        if (usb_) {
            bridge = openOverUsb(std::move(*usb_));
            usb_.reset();
        } else {
            try {
                bridge = madeBridge();
            } catch (const BridgeInUse& held) {
                fail(BridgeFound, held.what(), "end the program that has it open, then rerun");
                return std::move(checks_);
            }
        }
        if (!bridge) return std::move(checks_);
        // The checks reach the converter as every command does: through a
        // session, which opens the device index the choice names.
        ConverterSession& session = session_.emplace(std::move(clock_), std::move(bridge), choice.device());
        const bool opened = session.start(BaseCaptionText);
        if (!usbChecked_ && !checkBridgeFound(session, opened)) return std::move(checks_);
        ConverterGrant grant = session.arbiter().tryBegin(ConverterWork::Operation, "The doctor");
        if (!grant) throw std::logic_error(grant.refusal);
        checkConverter(session);
        session.bridge().CH341CloseDevice(session.bus().deviceIndex());
        return std::move(checks_);
    }

private:
    void pass(const char* name, std::string found) { checks_.push_back({name, DoctorCheck::Result::Passed, std::move(found), {}}); }
    void notNeeded(const char* name, std::string found) {
        checks_.push_back({name, DoctorCheck::Result::NotNeeded, std::move(found), {}});
    }
    bool fail(const char* name, std::string found, std::string fix) {
        checks_.push_back({name, DoctorCheck::Result::Failed, std::move(found), std::move(fix)});
        return false;
    }

    // The bridge of a choice the doctor does not open itself, on the clock
    // given, or on the one it keeps.
    std::unique_ptr<Bridge> madeBridge() {
        if (clock_) return makeBridge(options_.bridge, *clock_, {options_.traceFile});
        ClockedBridge made = makeClockedBridge(options_.bridge, {options_.traceFile});
        clock_ = std::move(made.clock);
        return std::move(made.bridge);
    }

    std::unique_ptr<Bridge> traced(std::unique_ptr<Bridge> bridge) const {
        if (options_.traceFile.empty()) return bridge;
        return std::make_unique<TracingBridge>(std::move(bridge), options_.traceFile);
    }

    // Finding, opening and taking the chip from a kernel driver, each a step
    // of its own; the bridge then opens it again for the converter's checks.
    std::unique_ptr<Bridge> openOverUsb(UsbTarget usb) {
        std::vector<usb::UsbDeviceInfo> bridges;
        for (const usb::UsbDeviceInfo& device : usb.host->devices())
            if (device.isCh341()) bridges.push_back(device);
        std::string ports;
        for (const usb::UsbDeviceInfo& device : bridges) ports += (ports.empty() ? "" : ", ") + device.path;
        const auto chosen = std::find_if(bridges.begin(), bridges.end(), [&](const usb::UsbDeviceInfo& device) {
            return usb.path ? device.path == *usb.path : bridges.size() == 1;
        });
        if (bridges.empty()) {
            fail(BridgeFound, "no CH341 bridge (USB 1A86:5512) is plugged in",
                 "plug the bridge in; lsusb must list 1a86:5512 (1a86:5523 is the chip in its serial mode: set its "
                 "mode for I2C)");
            return nullptr;
        }
        if (chosen == bridges.end()) {
            if (usb.path)
                fail(BridgeFound, "no CH341 bridge at USB port " + *usb.path + "; CH341 bridges at ports " + ports,
                     "name one of those ports with --bridge usb:PORT");
            else
                fail(BridgeFound, "several CH341 bridges are plugged in, at ports " + ports,
                     "choose one with --bridge usb:" + bridges.front().path);
            return nullptr;
        }
        std::unique_ptr<platform::ProcessLock> lock;
        try {
            lock = lockBridge(atUsbPort(options_.bridge, chosen->path), nullptr);
        } catch (const BridgeInUse& held) {
            fail(BridgeFound, held.what(), "end the program that has it open, then rerun");
            return nullptr;
        }
        pass(BridgeFound, "CH341 at USB port " + chosen->path + " (" + chosen->node + ")" +
                              (bridges.size() > 1 ? "; others at ports " + ports : ""));

        const std::string rule = installedUdevRule();
        const std::string ruleText = rule.empty() ? std::string("the udev rule ") + UdevRule + " is not installed"
                                                  : "the udev rule is installed (" + rule + ")";
        usb::OpenResult opened = usb.host->open(chosen->path);
        using Failure = usb::OpenResult::Failure;
        if (opened.failure == Failure::NoPermission) {
            fail(Permission, "no permission to open " + chosen->node + "; " + ruleText,
                 std::string("sudo cp packaging/linux/udev/") + UdevRule +
                     " /etc/udev/rules.d/ && sudo udevadm control --reload-rules, then unplug the bridge and plug it "
                     "in again");
            return nullptr;
        }
        if (opened.failure == Failure::Gone || opened.failure == Failure::Other) {
            fail(Permission, opened.problem, "close other programs that use the bridge, plug it in again and rerun");
            return nullptr;
        }
        pass(Permission, chosen->node + " opens; " + ruleText);
        if (opened.failure == Failure::DriverKept) {
            fail(KernelDriver, opened.problem,
                 "unload the driver (sudo modprobe -r " + opened.kernelDriver + ") and rerun");
            return nullptr;
        }
        pass(KernelDriver, opened.kernelDriver.empty()
                               ? std::string("none bound")
                               : opened.kernelDriver + " was bound; set aside while in use, given back after");
        if (!checkChip(opened, chosen->path)) return nullptr;
        opened.device.reset();
        usbChecked_ = true;
        std::unique_ptr<Bridge> bridge = std::make_unique<usb::UsbBridge>(std::move(usb.host), chosen->path);
        if (lock) bridge = std::make_unique<HeldBridge>(std::move(bridge), std::move(lock));
        return traced(std::move(bridge));
    }

    // What the bridge checks as it opens a CH341, each with its own fix: the
    // endpoints its stream needs and a chip version that takes that stream.
    bool checkChip(usb::OpenResult& opened, const std::string& port) {
        if (const std::string problem = usb::endpointProblem(opened.endpoints, port); !problem.empty())
            return fail(Endpoints, problem,
                        "use a CH341 bridge (USB 1A86:5512 with bulk endpoints 0x02 and 0x82 of 32 bytes); for a "
                        "clone, try its vendor's own library with --bridge vendor or lib:PATH");
        pass(Endpoints, "bulk OUT 0x02 and IN 0x82 of 32 bytes");
        std::uint16_t version = 0;
        if (const usb::UsbResult result = usb::readChipVersion(*opened.device, version); result != usb::UsbResult::Ok)
            return fail(ChipVersion, std::string("the chip did not answer its version request (") +
                                         usb::describe(result) + ")",
                        "unplug the bridge and plug it in again; if it stays silent, try another USB port or cable");
        char found[8];
        std::snprintf(found, sizeof found, "0x%02X", version);
        if (!usb::versionProblem(version, port).empty())
            return fail(ChipVersion, std::string(found) + ", below 0x20",
                        "use a CH341 whose chip reports version 0x20 or later: an older one does not take the I2C "
                        "stream commands");
        pass(ChipVersion, found);
        chipVersionChecked_ = true;
        return true;
    }

    // A library or the simulator: whether its device at the chosen index opened.
    bool checkBridgeFound(ConverterSession& session, bool opened) {
        const std::string problem = session.bridge().loadProblem();
        if (!problem.empty() || !opened) {
            checks_.push_back(unansweredBridgeCheck(options_.bridge, problem, opened));
            return false;
        }
        pass(BridgeFound, describeBackend(options_.bridge));
        notNeeded(Permission, "the bridge library opens the device itself");
        notNeeded(KernelDriver, "the bridge library owns the device");
        notNeeded(Endpoints, "the bridge library speaks to the device itself");
        return true;
    }

    // True when a one-byte register read was acknowledged.
    bool converterAcknowledges(ConverterBus& bus) {
        const std::uint64_t before = bus.unansweredTransfers();
        std::array<std::uint8_t, 1> value{};
        bus.ReadRegisters(Reg::Version, value);
        return bus.unansweredTransfers() == before;
    }

    void checkConverter(ConverterSession& session) {
        ConverterBus& bus = session.bus();
        if (session.cells().ChipVersion.load() == 0) {
            checks_.push_back(silentBridgeCheck(bus.bridge().loadProblem()));
            return;
        }
        if (!chipVersionChecked_) {
            char version[8];
            std::snprintf(version, sizeof version, "0x%02X", session.cells().ChipVersion.load());
            pass(ChipVersion, version);
        }
        if (!checkAcknowledge(bus)) return;
        checkVersionRegisters(bus);
        if (!checkResetLine(bus, session.clock())) return;
        checkFlash(bus);
    }

    bool checkAcknowledge(ConverterBus& bus) {
        const std::uint32_t speed = options_.speedPosition & 3;
        ApplySpeed(bus, speed);
        const std::string at = std::string("at I2C address 0x9E at ") + I2cSpeedNames[speed];
        if (converterAcknowledges(bus)) {
            pass(Acknowledge, at);
            return true;
        }
        if (speed != DefaultSpeedPosition) {
            ApplySpeed(bus, DefaultSpeedPosition);
            const std::string fallback = I2cSpeedNames[DefaultSpeedPosition];
            if (converterAcknowledges(bus))
                return fail(Acknowledge, std::string("nothing ") + at + ", but it answers at " + fallback,
                            "use " + fallback + ": the wiring is too long or its pull-ups too weak for " +
                                I2cSpeedNames[speed]);
        }
        return fail(Acknowledge, "nothing acknowledges " + at,
                    "check that the converter is powered and that SDA, SCL and ground run from the bridge to it");
    }

    // The version registers, and whether they show firmware that runs: a
    // converter whose registers all read 0 (0x89..0x8D and 0x81..0x83)
    // answers from its boot loader only, and its flash holds no complete
    // firmware.
    void checkVersionRegisters(ConverterBus& bus) {
        const ConverterReading reading = ReadConverter(bus, BaseCaptionText);
        const bool answered = reading.found != ConverterFound::Nothing;
        const auto first = reading.bytes.begin();
        const bool allSet = std::all_of(first, first + 5, [](std::uint8_t b) { return b == 0xFF; });
        const std::string found = hexBytes(reading.bytes.data(), 5);
        if (reading.found == ConverterFound::NoFirmware) {
            pass(VersionRegisters, found + " (all answered, all 0)");
            fail(FirmwareRuns, "every version register reads 0: only the converter's boot loader runs",
                 std::string(NoFirmwareText) + " (cv1 firmware update FILE --model split or --model emulator)");
            return;
        }
        if (!answered || allSet) {
            fail(VersionRegisters, found + (answered ? " (no version)" : " (not all answered)"),
                 "the converter's firmware reports no version and may be missing or damaged; update it with cv1 "
                 "firmware update FILE --model MODEL");
            return;
        }
        pass(VersionRegisters, found + ", " + modelName(reading.version.model));
        pass(FirmwareRuns, "it reports its version");
    }

    bool checkResetLine(ConverterBus& bus, Clock& clock) {
        // A refused pin command may also have cost the connection (a USB
        // bridge gives the chip up after a stall), so the checks end here.
        if (!bus.SetResetLine(0)) {
            bus.SetResetLine(1);
            return fail(ResetLine, "the bridge refused to drive its pins",
                        "the converter cannot be reset from here; power-cycle it instead, and check that no other "
                        "program holds the bridge");
        }
        clock.sleepMs(ResetHoldMs);
        const bool answeredWhileLow = converterAcknowledges(bus);
        bus.SetResetLine(1);
        clock.sleepMs(ResetHoldMs);
        const bool answersAfter = converterAcknowledges(bus);
        if (!answersAfter)
            return fail(ResetLine, "the converter does not answer after its reset line was released",
                        "power-cycle the converter and rerun");
        if (answeredWhileLow) {
            fail(ResetLine, "the converter went on answering while its reset line was held low",
                 "the bridge's pin bit 10 does not reach the converter's reset: check that wire");
            return true;
        }
        pass(ResetLine, "the converter stops answering while it is held low and answers again after");
        return true;
    }

    void checkFlash(ConverterBus& bus) {
        const std::uint64_t before = bus.unansweredTransfers();
        std::array<std::uint8_t, FlashProbeBytes> first{};
        std::array<std::uint8_t, FlashProbeBytes> second{};
        NoProgress progress;
        FlashController flash(bus);
        flash.readBlock(0, first, progress);
        flash.readBlock(0, second, progress);
        const std::string found = "the first bytes read " + hexBytes(first.data(), 8) + "...";
        // Bytes the converter did not send are no sign of a working link.
        if (!bus.answeredSince(before))
            return void(fail(FlashRead, "the converter left flash reads unanswered",
                             "the I2C link drops out: use a shorter cable or a slower clock (--speed 0)"));
        if (first != second)
            return void(fail(FlashRead, found + ", then differently",
                             "the I2C link corrupts data: use a shorter cable or a slower clock (--speed 0)"));
        pass(FlashRead, found + " both times");
    }

    const DoctorOptions& options_;
    // Until the session takes them (no clock: the bridge brings its own); the
    // USB bus goes first, as it may keep the clock's time.
    std::unique_ptr<Clock> clock_;
    std::optional<UsbTarget> usb_;
    std::optional<ConverterSession> session_;
    bool usbChecked_ = false;  // the USB path found and opened the bridge itself
    bool chipVersionChecked_ = false;  // and asked the chip for its version
    std::vector<DoctorCheck> checks_;
};

}  // namespace

std::vector<DoctorCheck> runDoctor(const DoctorOptions& options) {
    if (!options.bridge.overUsb()) return Doctor(options, nullptr, std::nullopt).run();
    // The USB bus is the doctor's own to go through step by step; a simulated
    // CH341 keeps simulated time.
    std::unique_ptr<Clock> clock;
    if (options.bridge.simulated())
        clock = std::make_unique<SimulatedClock>();
    else
        clock = std::make_unique<SystemClock>();
    std::optional<UsbTarget> usb = usbTargetOf(options.bridge, *clock);
    return runDoctor(options, std::move(clock), std::move(usb));
}

std::vector<DoctorCheck> runDoctor(const DoctorOptions& options, std::unique_ptr<Clock> clock,
                                   std::optional<UsbTarget> usb) {
    return Doctor(options, std::move(clock), std::move(usb)).run();
}

DoctorCheck unansweredBridgeCheck(const BridgeChoice& choice, const std::string& loadProblem, bool opened) {
    const std::string what = describeBackend(choice);
    if (!loadProblem.empty())
        return {BridgeFound, DoctorCheck::Result::Failed, what + ": " + loadProblem, libraryFix(choice),
                libraryFixIsDoctor(choice)};
    if (!opened)
        return {BridgeFound, DoctorCheck::Result::Failed, what + " loaded, but no bridge is plugged in",
                "plug the bridge in and rerun"};
    return silentBridgeCheck({});
}

bool allPassed(const std::vector<DoctorCheck>& checks) {
    return std::none_of(checks.begin(), checks.end(),
                        [](const DoctorCheck& check) { return check.result == DoctorCheck::Result::Failed; });
}

}  // namespace cv1
