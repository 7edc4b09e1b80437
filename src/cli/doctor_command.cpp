#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "backends/bridge_doctor.h"
#include "cli/commands.h"
#include "cli/line_command.h"

namespace cv1::cli {

namespace {

const char* resultWord(DoctorCheck::Result result) {
    switch (result) {
        case DoctorCheck::Result::Passed: return "ok";
        case DoctorCheck::Result::Failed: return "FAILED";
        case DoctorCheck::Result::NotNeeded: return "not needed";
    }
    return "FAILED";
}

void printChecks(const std::vector<DoctorCheck>& checks, bool asJson) {
    if (asJson) {
        nlohmann::json list = nlohmann::json::array();
        for (const DoctorCheck& check : checks) {
            nlohmann::json item = {{"check", check.name}, {"result", resultWord(check.result)}, {"found", check.found}};
            if (!check.fix.empty()) item["fix"] = check.fix;
            list.push_back(item);
        }
        std::cout << nlohmann::json{{"checks", list}, {"passed", allPassed(checks)}}.dump() << '\n';
        return;
    }
    for (const DoctorCheck& check : checks) {
        std::cout << resultWord(check.result) << ": " << check.name << ": " << check.found;
        if (!check.fix.empty()) std::cout << ". Fix: " << check.fix;
        std::cout << '\n';
    }
}

struct DoctorArguments {
    bool asJson = false;
    std::uint32_t speed = DefaultSpeedPosition;
};

// On a line a converter's message is its first failed check, with its fix.
void lineDoctor(const GlobalOptions& global, const DoctorArguments& arguments) {
    if (arguments.asJson) throw InputError("--json shows one bridge; for several, --report FILE writes their records as JSON");
    runLineCommand(global, "doctor", std::nullopt, [&](const LineUnit& unit, UnitProgress& progress, std::stop_token) {
        progress.phase("Checking");
        const std::string trace = global.traceFile.empty() ? std::string() : unitFilePath(global.traceFile, unit);
        for (const DoctorCheck& check : runDoctor({unit.bridge, trace, arguments.speed}))
            if (check.result == DoctorCheck::Result::Failed)
                return DeviceResult::failure(check.name + ": " + check.found + ". Fix: " + check.fix);
        return DeviceResult::success();
    });
}

void runDoctorCommand(const GlobalOptions& global, const DoctorArguments& arguments) {
    if (global.line()) {
        lineDoctor(global, arguments);
        return;
    }
    const std::vector<DoctorCheck> checks = runDoctor({global.bridge, global.traceFile, arguments.speed});
    printChecks(checks, arguments.asJson);
    if (!allPassed(checks)) throw std::runtime_error("a check failed; its line says what to do");
}

}  // namespace

void addDoctorCommand(CLI::App& app, const GlobalOptions& options) {
    auto* doctor = app.add_subcommand(
        "doctor",
        "Check step by step that the bridge and the converter can be reached: the bridge found, permission to open "
        "it, a kernel driver, the chip's version, the converter's acknowledge, its version registers, its reset line "
        "and a flash read; each failure with its fix");
    auto arguments = std::make_shared<DoctorArguments>();
    doctor->add_flag("--json", arguments->asJson, "Print the checks as one JSON object");
    doctor->add_option("--speed", arguments->speed, "I2C clock to try first: 0 = 20 kHz, 1 = 100 kHz, 2 = 400 kHz, 3 = 750 kHz")
        ->check(CLI::Range(0, 3))
        ->capture_default_str();
    doctor->callback([&options, arguments] { runDoctorCommand(options, *arguments); });
}

}  // namespace cv1::cli
