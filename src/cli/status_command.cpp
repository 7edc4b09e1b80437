#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/converter_runner.h"
#include "converter/converter_found.h"

namespace cv1::cli {

namespace {

// What a script reads where no bridge answers: the keys it always gets,
// nothing known in any of them.
std::string noBridgeJson() {
    // A default-constructed json value is null and is written as such. The keys repeat those of
    // the object in statusOf, so a key added or renamed there has to change here too.
    const nlohmann::json unknown;
    return nlohmann::json{{"BridgeAnswers", false},   {"ChipVersion", unknown},     {"caption", unknown},
                          {"model", unknown},         {"FirmwareVersionBytes", unknown},
                          {"ConverterAnswers", unknown}, {"FirmwareRuns", unknown}, {"Transport", unknown}}
               .dump() +
           '\n';
}

// One converter's status: printed (as text or JSON) for one converter, its
// record's result on a line. A converter that is missing or runs no firmware
// is no success.
DeviceResult statusOf(bool asJson, const ConverterAtWork& converter) {
    ConverterSession& session = converter.session;
    UnitProgress& progress = converter.progress;
    // The connection read the firmware version: anything unanswered there
    // means no converter took part.
    const bool converterAnswers = session.bus().unansweredTransfers() == 0;
    const ConverterFound found = converter.connection.found;
    const std::uint32_t chipVersion = session.cells().ChipVersion.load();
    // Only firmware that runs tells the model.
    const std::string model = converter.connection.model ? modelName(*converter.connection.model) : "";
    const std::string caption = converter.connection.caption.value_or("");
    const auto& bytes = converter.connection.versionBytes;
    const std::string transport = session.bus().bridge().combinesAccesses() ? "combined" : "one call per access";

    if (asJson) {
        const nlohmann::json status = {{"BridgeAnswers", true},
                                       {"ChipVersion", chipVersion},
                                       {"caption", caption},
                                       {"model", model.empty() ? nlohmann::json() : nlohmann::json(model)},
                                       {"FirmwareVersionBytes", {bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]}},
                                       {"ConverterAnswers", converterAnswers},
                                       {"FirmwareRuns", found == ConverterFound::Firmware},
                                       {"Transport", transport}};
        progress.output(status.dump() + '\n');
        if (!converterAnswers) return DeviceResult::failure(NoConverterText);
        if (found == ConverterFound::NoFirmware) return DeviceResult::failure(NoFirmwareText);
        return DeviceResult::success();
    }
    char chip[16];
    std::snprintf(chip, sizeof chip, "0x%02X", chipVersion);
    progress.output(std::string("Bridge: answers (ChipVersion ") + chip + ")\n");
    if (!converterAnswers) return DeviceResult::failure(NoConverterText);
    if (found == ConverterFound::NoFirmware) {
        progress.output(std::string("Converter: answers, ") + NoFirmwareWord + "\n");
        return DeviceResult::failure(NoFirmwareText);
    }
    char version[32];
    std::snprintf(version, sizeof version, "%02X %02X %02X %02X %02X", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]);
    progress.output("Caption: " + caption + "\nModel: " + model + "\nFirmware version bytes: " + version +
                    "\nTransport: " + transport + "\n");
    return DeviceResult::success();
}

}  // namespace

void addStatusCommand(CLI::App& app, const GlobalOptions& options) {
    auto* status = app.add_subcommand("status", "Show whether a bridge answers, the converter's firmware version and model");
    auto asJson = std::make_shared<bool>(false);
    status->add_flag("--json", *asJson,
                     "Print one JSON object with BridgeAnswers, ChipVersion, caption, model (null unless firmware "
                     "runs), FirmwareVersionBytes, ConverterAnswers, FirmwareRuns and Transport (combined or one call "
                     "per access); where no bridge answers, BridgeAnswers is false and the others null");
    status->callback([&options, asJson] {
        // On a line the table shows what status prints for one converter.
        if (options.line() && *asJson)
            throw InputError("--json shows one converter; for several, --report FILE writes their records as JSON");
        runOnConverters(options,
                        {.command = "status",
                         .holdName = "The status read",
                         .notConnected =
                             [asJson](const LineUnit&, UnitProgress& progress, std::stop_token,
                                      const std::exception& why) {
                                 const bool noBridge = dynamic_cast<const NoBridgeError*>(&why) != nullptr;
                                 if (*asJson && noBridge) progress.output(noBridgeJson());
                             },
                         .work = [asJson](ConverterAtWork& converter) { return statusOf(*asJson, converter); }});
    });
}

}  // namespace cv1::cli
