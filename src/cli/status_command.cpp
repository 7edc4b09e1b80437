#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "cli/commands.h"
#include "cli/device_session.h"
#include "cli/line_command.h"

namespace cv1::cli {

namespace {

constexpr char ConverterSilentText[] =
    "the bridge answers but the converter does not (nothing acknowledges I2C address 0x9E); check that the "
    "converter is powered and its I2C cable sits on the bridge";

void printStatus(const GlobalOptions& options, bool asJson) {
    const ConnectedConverter converter = connectConverter(options);
    ConverterSession& session = *converter.session;
    // The connection read the firmware version: anything unanswered there
    // means no converter took part.
    const bool converterAnswers = session.bus().unansweredTransfers() == 0;
    const ConverterFound found = converter.connection.found;
    const std::uint32_t chipVersion = session.cells().ChipVersion.load();
    // Only firmware that runs tells the model.
    const std::string model = converter.connection.model ? modelName(*converter.connection.model) : "";
    const std::string caption = converter.connection.caption.value_or("");
    const auto& bytes = converter.connection.versionBytes;
    const std::string transport =
        session.bus().bridge().combinesAccesses() ? "combined" : "one call per access";

    if (asJson) {
        nlohmann::json status = {{"ChipVersion", chipVersion},
                                 {"caption", caption},
                                 {"model", model.empty() ? nlohmann::json() : nlohmann::json(model)},
                                 {"FirmwareVersionBytes", {bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]}},
                                 {"ConverterAnswers", converterAnswers},
                                 {"FirmwareRuns", found == ConverterFound::Firmware},
                                 {"Transport", transport}};
        std::cout << status.dump() << '\n';
        if (!converterAnswers) throw std::runtime_error(ConverterSilentText);
        if (found == ConverterFound::NoFirmware) throw DeviceWorkFailed(NoFirmwareText);
        return;
    }
    char version[32];
    std::snprintf(version, sizeof version, "%02X %02X %02X %02X %02X", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]);
    char chip[16];
    std::snprintf(chip, sizeof chip, "0x%02X", chipVersion);
    std::cout << "Bridge: answers (ChipVersion " << chip << ")\n" << std::flush;
    if (!converterAnswers) throw std::runtime_error(ConverterSilentText);
    if (found == ConverterFound::NoFirmware) {
        std::cout << "Converter: answers, " << NoFirmwareWord << "\n" << std::flush;
        throw DeviceWorkFailed(NoFirmwareText);
    }
    std::cout << "Caption: " << caption << '\n'
              << "Model: " << model << '\n'
              << "Firmware version bytes: " << version << '\n'
              << "Transport: " << transport << '\n';
}

// On a line the table shows what status prints for one converter.
void lineStatus(const GlobalOptions& options, bool asJson) {
    if (asJson) throw InputError("--json shows one converter; for several, --report FILE writes their records as JSON");
    runLineCommand(options, "status", std::nullopt, [&options](const LineUnit& unit, UnitProgress& progress, std::stop_token) {
        const ConnectedConverter converter = connectUnit(unit, options, progress);
        ConverterSession& session = *converter.session;
        if (session.bus().unansweredTransfers() != 0) return DeviceResult::failure(ConverterSilentText);
        if (converter.connection.found == ConverterFound::NoFirmware) return DeviceResult::failure(NoFirmwareText);
        return finishUnit(session, progress, DeviceResult::success());
    });
}

}  // namespace

void addStatusCommand(CLI::App& app, const GlobalOptions& options) {
    auto* status = app.add_subcommand("status", "Show whether a bridge answers, the converter's firmware version and model");
    auto asJson = std::make_shared<bool>(false);
    status->add_flag("--json", *asJson,
                     "Print one JSON object with ChipVersion, caption, model (null unless firmware runs), "
                     "FirmwareVersionBytes, ConverterAnswers, FirmwareRuns and Transport (combined or one call per access)");
    status->callback([&options, asJson] {
        if (options.line())
            lineStatus(options, *asJson);
        else
            printStatus(options, *asJson);
    });
}

}  // namespace cv1::cli
