// cv1 edid info | diff: the whole EDID report of files, standard input, the
// converter's stored EDID or the monitor's, and two EDIDs side by side.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

#include "cli/model_word.h"
#include "cli/command_exit.h"
#include "cli/commands.h"
#include "cli/converter_runner.h"
#include "cli/edid_choice.h"
#include "cli/edid_report_output.h"
#include "edid/edid_files.h"
#include "edid/edid_input_bytes.h"
#include "edid/report/edid_diff.h"
#include "platform/utf8_path.h"
#include "transfer/edid_export.h"
#include "transfer/edid_study.h"
#include "vocabulary/device_result.h"
#include "vocabulary/input_error.h"

namespace cv1::cli {

namespace {

using namespace cv1::edid;

constexpr int ExitHasFailures = 1;
constexpr int ExitNoEdid = 2;
constexpr const char* StandardInput = "-";

struct InfoOptions {
    std::vector<std::string> inputs;
    bool asJson = false;
    bool converter = false;  // the converter's stored EDID (the export read)
    bool monitor = false;    // the monitor's EDID (the study read)
    int out = 1;
};

struct DiffOptions {
    std::string a, b;
    bool includeSerial = false;
};

// At most one byte over the limit is read, so that a larger input is told
// apart without reading all of it.
std::vector<std::uint8_t> readLimited(std::istream& in) {
    std::vector<std::uint8_t> bytes;
    char chunk[4096];
    while (bytes.size() <= EdidInputMaxBytes && in.read(chunk, sizeof chunk).gcount() > 0) {
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    }
    if (bytes.size() > EdidInputMaxBytes) bytes.resize(EdidInputMaxBytes + 1);
    return bytes;
}

std::vector<std::uint8_t> readEdidInput(const std::string& name) {
    std::vector<std::uint8_t> bytes;
    if (name == StandardInput) {
        std::cin >> std::noskipws;
        bytes = readLimited(std::cin);
    } else {
        try {
            std::ifstream file = OpenEdidFileForReading(platform::pathFromUtf8(name));
            bytes = readLimited(file);
        } catch (const EdidFileError& error) {
            throw InputError(error.line());
        }
    }
    if (bytes.size() > EdidInputMaxBytes) {
        throw NotAnEdid("The input holds more than 65536 bytes; an EDID is at most 256 blocks of 128 bytes "
                        "(32768 bytes), so it is no EDID.");
    }
    return EdidBytesFromInput(bytes);
}

std::string sourceName(const std::string& name) { return name == StandardInput ? "standard input" : name; }

std::vector<std::uint8_t> readFromConverter(const GlobalOptions& global, bool monitor, int out) {
    if (global.line()) throw InputError("cv1 edid info reads one converter at a time: give one --bridge");
    std::vector<std::uint8_t> bytes;
    const auto readEdid = [&](ConverterAtWork& converter) {
        ConverterSession& session = converter.session;
        if (monitor) requireOutputOfModel(session.cells().ModelFlag.load(), out);
        OperationContext context{session.bus(), session.cells(), converter.progress, converter.progress};
        DeviceResult read =
            monitor ? transfer::StudyEdid(context, static_cast<std::uint8_t>(out - 1)) : transfer::ExportEdid(context);
        // A study whose EDID failed the converter's check still has bytes: the
        // report says what is wrong with them.
        if (read.data.empty()) return DeviceResult::failure(read.text, read.next);
        bytes = std::move(read.data);
        return DeviceResult::success();
    };
    runOnConverters(global, {.command = "edid info", .holdName = "The EDID read", .work = readEdid});
    return bytes;
}

// Prints one input's report; the exit status it asks for.
int reportOne(const std::string& source, const std::vector<std::uint8_t>& bytes, bool asJson, bool heading) {
    try {
        const EdidReport report = BuildEdidReport(bytes);
        if (asJson) {
            std::cout << edidReportJson(report, source).dump() << '\n';
        } else {
            if (heading) std::cout << "== " << source << " ==\n";
            printEdidReport(std::cout, report);
        }
        return report.hasFailures() ? ExitHasFailures : 0;
    } catch (const NotAnEdid& error) {
        if (asJson) {
            std::cout << nlohmann::json{{"source", source}, {"bytes", bytes.size()}, {"error", error.what()}}.dump()
                      << '\n';
        } else {
            std::cerr << "cv1: " << source << ": " << error.what() << '\n';
        }
        return ExitNoEdid;
    }
}

void info(const GlobalOptions& global, const InfoOptions& options) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> inputs;
    for (const std::string& name : options.inputs) {
        try {
            inputs.emplace_back(sourceName(name), readEdidInput(name));
        } catch (const NotAnEdid& error) {
            throw InputError(sourceName(name) + ": " + error.what());
        }
    }
    if (options.converter) inputs.emplace_back("the converter's EDID", readFromConverter(global, false, options.out));
    if (options.monitor) inputs.emplace_back("the monitor's EDID", readFromConverter(global, true, options.out));
    if (inputs.empty()) throw InputError("name an EDID: FILE, - for standard input, --converter or --monitor");

    int status = 0;
    for (const auto& [source, bytes] : inputs) {
        // No EDID at all outweighs failures in another input.
        status = std::max(status, reportOne(source, bytes, options.asJson, inputs.size() > 1));
    }
    if (status != 0) throw CommandExit(status);
}

struct DiffInput {
    std::vector<std::uint8_t> bytes;
    EdidReport report;
};

DiffInput diffInput(const std::string& name) {
    DiffInput input;
    try {
        input.bytes = readEdidInput(name);
        input.report = BuildEdidReport(input.bytes);
    } catch (const NotAnEdid& error) {
        throw InputError(sourceName(name) + ": " + error.what());
    }
    return input;
}

void printDifferences(const std::vector<EdidDifference>& differences) {
    for (const EdidDifference& d : differences) {
        std::cout << d.path << "\n  A: " << d.a << "\n  B: " << d.b << '\n';
    }
}

void diff(const DiffOptions& options) {
    if (options.a == StandardInput && options.b == StandardInput) {
        throw InputError("only one of the two EDIDs can come from standard input");
    }
    const DiffInput a = diffInput(options.a);
    const DiffInput b = diffInput(options.b);
    const EdidDiffOptions diffOptions{options.includeSerial};
    const std::vector<EdidDifference> fields = DiffEdidReports(a.report, b.report, diffOptions);
    // The bytes as well: a change in a part the report does not decode (a
    // vendor block, say) leaves every field the same.
    const std::vector<EdidDifference> bytes = DiffEdidBytes(a.bytes, b.bytes, diffOptions);
    const char* leftOut = options.includeSerial ? "" : " (serial number and manufacture week left out)";
    if (fields.empty() && bytes.empty()) {
        std::cout << "The EDIDs are the same byte for byte" << leftOut << ".\n";
        return;
    }
    printDifferences(fields);
    if (!bytes.empty()) std::cout << "Bytes that differ (block, offsets):\n";
    printDifferences(bytes);
    std::cout << fields.size() << (fields.size() == 1 ? " field differs" : " fields differ") << " and "
              << bytes.size() << (bytes.size() == 1 ? " run of bytes" : " runs of bytes") << leftOut << ".\n";
    throw CommandExit(1);
}

}  // namespace

void addEdidReportCommands(CLI::App& edid, const GlobalOptions& global) {
    auto infoOptions = std::make_shared<InfoOptions>();
    auto* infoCmd = edid.add_subcommand(
        "info", "Show what an EDID says and whether it is sound: blocks, identity, display parameters, every timing "
                "(established, standard, detailed, VICs, HDMI VICs, DisplayID), range limits, CTA-861 with the HDMI, "
                "HDMI Forum and AMD vendor blocks, DisplayID; then the findings, a closing line naming every block, "
                "data block or descriptor not decoded, and a verdict. A block libdisplay-info cannot read is named "
                "with the reason and the rest is shown");
    infoCmd->add_option("FILE", infoOptions->inputs,
                        "EDID files, raw bytes or hex text whatever their name (the EDID header decides); - reads "
                        "standard input");
    infoCmd->add_flag("--json", infoOptions->asJson,
                      "One JSON object per EDID, one a line: source, bytes, blocks, sections, timings, findings, not_decoded, "
                      "failures, warnings, verdict (see the operator's guide)");
    infoCmd->add_flag("--converter", infoOptions->converter, "Also the EDID the converter keeps (the export read)");
    infoCmd->add_flag("--monitor", infoOptions->monitor, "Also the EDID of the monitor on the converter (the study read)");
    infoCmd->add_option("--out", infoOptions->out, "With --monitor: the output the monitor is on (\"DP Split\" only)")
        ->check(CLI::IsMember({1, 2}))
        ->capture_default_str();
    infoCmd->footer("Exit codes: 0 decoded, 1 the EDID has failures, 2 an input is no EDID or cannot be read.");
    infoCmd->callback([&global, infoOptions] { info(global, *infoOptions); });

    auto diffOptions = std::make_shared<DiffOptions>();
    auto* diffCmd = edid.add_subcommand("diff", "Compare two EDIDs field by field and byte by byte: the path (or the block and byte offsets), A's value and B's value");
    diffCmd->add_option("A", diffOptions->a, "First EDID file (- for standard input)")->required();
    diffCmd->add_option("B", diffOptions->b, "Second EDID file (- for standard input)")->required();
    diffCmd->add_flag("--serial", diffOptions->includeSerial,
                      "Also compare the serial number, its text and the manufacture week");
    diffCmd->footer("Exit codes: 0 the same, 1 they differ, 2 an input is no EDID or cannot be read.");
    diffCmd->callback([diffOptions] { diff(*diffOptions); });
}

}  // namespace cv1::cli
