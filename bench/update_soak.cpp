// A soak of the firmware update: many updates in a row on simulated
// converters of both models behind the USB bridge (usb-sim:), each with a
// fault drawn at random from a seed: the converter's power cut at a random
// transaction, the bridge unplugged at one, a flipped flash bit, a flash that
// stays busy. After each update the converter is powered up again (a new
// session over the same flash file); a unit whose update failed is updated
// again, with no fault, until it verifies. It prints the counts and exits 1
// when a unit is left without firmware or an update reported a success that
// was none.
//
//   update_soak [--count N] [--seed S]
//
// N updates (default 200); S seeds the faults (default: from the clock),
// printed so that a failing run can be replayed.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "backends/make_bridge.h"
#include "converter/converter_session.h"
#include "demo_hex.h"
#include "firmware/crc8.h"
#include "firmware/firmware_images.h"
#include "firmware/firmware_update.h"

using namespace cv1;

namespace {

constexpr int RecoveryAttempts = 5;
constexpr std::uint32_t UnitsPerModel = 2;
// Longer than the "DP Split" update waits for an erase (100 ms and 51 polls
// of 50 ms) and than the "DP Emulator" update's 500 ms.
constexpr std::uint32_t NeverEndingEraseMs = 3000;

class Quiet final : public ProgressDisplay {
public:
    void ShowProgress(const std::string&, std::int32_t) override {}
};

struct Unit {
    Model model;
    std::string flash;
};

// Firmware each model's boot loader starts.
firmware::FirmwareImage imageFor(Model model) {
    if (model == Model::Emulator) return firmware::BuildEmulatorImage(bench::demoHex(0x9000));
    firmware::FirmwareImage bank = firmware::BuildSplitImage(bench::demoHex(0x10000));
    bank.resize(0x10000, 0xFF);
    bank.back() = firmware::Crc8(std::span(bank).first(bank.size() - 1));
    return bank;
}

std::string bridgeValueOf(const Unit& unit, const std::string& fault = {}) {
    return std::string("usb-sim:") + (unit.model == Model::Split ? "split" : "emulator") + ",flash=" + unit.flash +
           fault;
}

struct Session {
    std::unique_ptr<ConverterSession> session;
    ConnectionChange connection;
};

Session connect(const std::string& bridgeValue, const std::string& traceFile = {}) {
    auto clock = std::make_unique<SimulatedClock>();
    std::unique_ptr<Bridge> bridge = makeBridge(parseBridgeChoice(bridgeValue), *clock, {traceFile});
    Session made{std::make_unique<ConverterSession>(std::move(clock), std::move(bridge)), {}};
    made.connection = made.session->connect(1);
    return made;
}

bool update(const std::string& bridgeValue, Model model, const firmware::FirmwareImage& image) {
    Session s = connect(bridgeValue);
    Quiet quiet;
    return firmware::RunFirmwareUpdate(s.session->bus(), model, image, quiet).succeeded();
}

// Powered up again: whether its firmware runs, and whether the flash holds `image`.
struct Looked {
    bool firmwareRuns;
    bool holdsImage;
};
Looked look(const Unit& unit, const firmware::FirmwareImage& image) {
    const bool runs = connect(bridgeValueOf(unit)).connection.found == ConverterFound::Firmware;
    std::ifstream in(unit.flash, std::ios::binary);
    std::vector<char> bytes(image.size());
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return {runs, in && std::equal(image.begin(), image.end(), bytes.begin(),
                                   [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); })};
}

// The I2C transactions of a healthy update, connection included: where a
// power cut or an unplug can fall.
std::uint64_t transactionsOfAnUpdate(const Unit& unit, const firmware::FirmwareImage& image, const std::string& folder) {
    const std::string trace = folder + "/healthy-trace.txt";
    {
        Session s = connect(bridgeValueOf(unit), trace);
        Quiet quiet;
        if (!firmware::RunFirmwareUpdate(s.session->bus(), unit.model, image, quiet).succeeded()) {
            std::fprintf(stderr, "a healthy update failed; nothing to soak\n");
            std::exit(2);
        }
    }
    std::ifstream in(trace);
    std::uint64_t count = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find(" CH341StreamI2C ") != std::string::npos || line.find(" queueStreamI2C ") != std::string::npos)
            ++count;
    std::filesystem::remove(trace);
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t count = 200;
    std::uint64_t seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--count") count = std::strtoull(argv[i + 1], nullptr, 10);
        else if (option == "--seed") seed = std::strtoull(argv[i + 1], nullptr, 10);
        else {
            std::fprintf(stderr, "usage: update_soak [--count N] [--seed S]\n");
            return 2;
        }
    }
    std::mt19937_64 random(seed);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("update-soak-" + std::to_string(seed) + "-" + std::to_string(count));
    std::filesystem::create_directories(folder);

    std::vector<Unit> units;
    for (std::uint32_t i = 0; i < UnitsPerModel; ++i)
        for (Model model : {Model::Split, Model::Emulator})
            units.push_back({model, (folder / ("unit" + std::to_string(units.size()) + ".bin")).string()});
    const firmware::FirmwareImage images[2] = {imageFor(Model::Split), imageFor(Model::Emulator)};
    const auto imageOf = [&](const Unit& unit) -> const firmware::FirmwareImage& {
        return images[static_cast<int>(unit.model)];
    };
    std::uint64_t span[2];
    for (Model model : {Model::Split, Model::Emulator})
        span[static_cast<int>(model)] = transactionsOfAnUpdate(
            {model, (folder / "healthy.bin").string()}, images[static_cast<int>(model)], folder.string());
    std::filesystem::remove(folder / "healthy.bin");

    std::uint64_t updates = 0, faults = 0, failures = 0, recovered = 0, falseSuccesses = 0, unrecovered = 0;
    for (std::uint64_t round = 0; round < count; ++round) {
        const Unit& unit = units[random() % units.size()];
        const firmware::FirmwareImage& image = imageOf(unit);
        const std::uint64_t at = 1 + random() % span[static_cast<int>(unit.model)];
        std::string fault;
        switch (random() % 5) {
            case 0: break;  // no fault
            case 1: fault = ",power-cut-after=" + std::to_string(at); break;
            case 2: fault = ",unplug-after=" + std::to_string(at); break;
            case 3:
                fault = ",flip=" + std::to_string(random() % image.size()) + ":" + std::to_string(random() % 8);
                break;
            default: fault = ",busy=" + std::to_string(NeverEndingEraseMs); break;
        }
        if (!fault.empty()) ++faults;
        ++updates;
        const bool succeeded = update(bridgeValueOf(unit, fault), unit.model, image);
        if (succeeded) {
            const Looked after = look(unit, image);
            if (!after.firmwareRuns || !after.holdsImage) ++falseSuccesses;
            continue;
        }
        ++failures;
        bool back = false;
        for (int attempt = 0; attempt < RecoveryAttempts && !back; ++attempt) {
            ++updates;
            back = update(bridgeValueOf(unit), unit.model, image) && look(unit, image).firmwareRuns;
        }
        if (back) ++recovered;
        else ++unrecovered;
    }
    std::uint64_t withoutFirmware = 0;
    for (const Unit& unit : units)
        if (connect(bridgeValueOf(unit)).connection.found != ConverterFound::Firmware) ++withoutFirmware;
    std::filesystem::remove_all(folder);

    std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
    std::printf("updates %llu (%llu drawn, the rest recoveries)\n", static_cast<unsigned long long>(updates),
                static_cast<unsigned long long>(count));
    std::printf("faults injected %llu\n", static_cast<unsigned long long>(faults));
    std::printf("reported failures %llu\n", static_cast<unsigned long long>(failures));
    std::printf("units recovered %llu (not recovered %llu)\n", static_cast<unsigned long long>(recovered),
                static_cast<unsigned long long>(unrecovered));
    std::printf("units left without firmware %llu\n", static_cast<unsigned long long>(withoutFirmware));
    std::printf("false successes %llu\n", static_cast<unsigned long long>(falseSuccesses));
    return withoutFirmware == 0 && falseSuccesses == 0 && unrecovered == 0 ? 0 : 1;
}
