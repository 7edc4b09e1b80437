// cv1 edid refresh and cv1 edid div: what the EDID editor's Refresh and "DIV"
// make of a file, as the operator would get it after EDID Import and Save.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "cli/commands.h"
#include "edid/edid_editor.h"
#include "edid/edid_files.h"
#include "edid/edid_templates.h"
#include "edid/edid_text.h"
#include "platform/utf8_path.h"
#include "vocabulary/input_error.h"

namespace cv1::cli {

namespace {

using namespace cv1::edid;

struct EditorOptions {
    std::string input;
    std::string output;
    std::vector<std::string> settings;
    bool hexPrefix = false;
};

// What the program holds when the operator starts working: the built-in
// EDID in the working image, an empty snapshot and record.
struct EditorSession {
    EdidBuffer image{};
    EdidBuffer snapshot{};
    EdidFields fields;
    EdidEditorView view;

    EditorSession() { std::copy(EdidTemplate.begin(), EdidTemplate.end(), image.begin()); }
    EdidWorkState work() { return {image, snapshot, fields}; }
};

// File refusals carry the message box's text, which for an open failure ends
// in a line break; here it becomes one line with the reason added.
[[noreturn]] void rethrowForCommandLine(const EdidFileError& error) { throw InputError(error.line()); }

// EDID Import of the file, with the editor showing it. A text that the
// import reads its lenient way is taken as the editor would take it, and the
// command line says what was read oddly.
void importInto(EditorSession& session, const std::string& path) {
    try {
        const std::vector<std::uint8_t> file = ReadEdidFile(platform::pathFromUtf8(path));
        EdidWorkState work = session.work();
        ImportIntoEditor(session.view, work, file, path);
        if (!IsBinaryEdidFile(file, path)) {
            const auto end = std::find(file.begin(), file.end(), std::uint8_t{0});
            if (const auto fault = EdidTextFault(std::string(file.begin(), end))) {
                std::cerr << "cv1: note: " << path << ": " << *fault << "; it was read as EDID Import reads it\n";
            }
        }
    } catch (const EdidFileError& error) {
        rethrowForCommandLine(error);
    }
}

void saveFrom(const EditorSession& session, const std::string& path) {
    try {
        const std::vector<std::uint8_t> bytes = EdidSaveBytes(session.view.text, path);
        WriteEdidFile(platform::pathFromUtf8(path), bytes);
        std::cout << "Wrote " << bytes.size() << " bytes to " << path << '\n';
    } catch (const EdidFileError& error) {
        rethrowForCommandLine(error);
    }
}

void refused(const EditorRefusal& refusal) { throw InputError(refusal.what()); }

// The editor's Refresh and "DIV" write a diagnostic line of the timing they
// encode; on the command line standard output holds only the result.
class DiscardedDiagnostics : public std::ostream {
public:
    DiscardedDiagnostics() : std::ostream(nullptr) {}
};

// The editor's boxes by the record's member names, as `decode --json` prints them.
struct TypedBox {
    const char* name;
    std::string EdidFieldTexts::*text;
};
constexpr TypedBox TypedBoxes[] = {
    {"Refresh", &EdidFieldTexts::Refresh}, {"HActive", &EdidFieldTexts::HActive}, {"HBlank", &EdidFieldTexts::HBlank},
    {"HFront", &EdidFieldTexts::HFront},   {"HSync", &EdidFieldTexts::HSync},     {"VActive", &EdidFieldTexts::VActive},
    {"VBlank", &EdidFieldTexts::VBlank},   {"VFront", &EdidFieldTexts::VFront},   {"VSync", &EdidFieldTexts::VSync},
};

struct ChosenList {
    const char* name;
    std::int32_t EdidFieldTexts::*selection;
    std::span<const std::string_view> items;
};
const ChosenList ChosenLists[] = {
    {"VersionIndex", &EdidFieldTexts::VersionIndex, EdidVersionItems},
    {"ColorDepthIndex", &EdidFieldTexts::ColorDepthIndex, ColorDepthItems},
    {"InterfaceIndex", &EdidFieldTexts::InterfaceIndex, InterfaceItems},
    {"ColorFormatIndex", &EdidFieldTexts::ColorFormatIndex, ColorFormatItems},
};

constexpr const char* ShownOnly[] = {"PixelClock", "HTotal", "VTotal", "Name"};

bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string listChoices(std::span<const std::string_view> items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(i) + " \"" + std::string(items[i]) + "\"";
    }
    return text;
}

// One FIELD=VALUE typed into the editor as the operator could: digits into a
// number box, an entry of a list (by position or text), sRGB 0 or 1.
void typeInto(EdidFieldTexts& fields, const std::string& setting) {
    const auto equals = setting.find('=');
    if (equals == std::string::npos) throw InputError("--set takes FIELD=VALUE, got \"" + setting + "\"");
    const std::string name = setting.substr(0, equals);
    const std::string value = setting.substr(equals + 1);

    for (const TypedBox& box : TypedBoxes) {
        if (name != box.name) continue;
        if (!allDigits(value)) {
            throw InputError("--set " + name + ": the editor's box takes digits only, got \"" + value + "\"");
        }
        fields.*box.text = value;
        return;
    }
    for (const ChosenList& list : ChosenLists) {
        if (name != list.name) continue;
        for (std::size_t i = 0; i < list.items.size(); ++i) {
            if (value == list.items[i] || value == std::to_string(i)) {
                fields.*list.selection = static_cast<std::int32_t>(i);
                return;
            }
        }
        throw InputError("--set " + name + ": \"" + value + "\" is not in the list; choose one of " +
                                    listChoices(list.items));
    }
    if (name == "Srgb") {
        if (value != "0" && value != "1") throw InputError("--set Srgb takes 0 or 1, got \"" + value + "\"");
        fields.Srgb = value == "1";
        return;
    }
    for (const char* shown : ShownOnly) {
        if (name == shown) {
            throw InputError("--set " + name + ": the editor shows this field read-only; it follows from "
                                        "the other fields and the EDID");
        }
    }
    std::string names;
    for (const TypedBox& box : TypedBoxes) names += std::string(box.name) + ", ";
    for (const ChosenList& list : ChosenLists) names += std::string(list.name) + ", ";
    throw InputError("--set: \"" + name + "\" is no field the editor lets you type; use one of " + names +
                                "Srgb");
}

void runRefresh(const EditorOptions& options) {
    EditorSession session;
    session.view.hexPrefix = options.hexPrefix;
    importInto(session, options.input);
    for (const std::string& setting : options.settings) typeInto(session.view.fields, setting);
    try {
        DiscardedDiagnostics diagnostics;
        RefreshEditor(session.view, session.fields, diagnostics);
    } catch (const EditorRefusal& refusal) {
        refused(refusal);
    }
    saveFrom(session, options.output);
}

void runDiv(const EditorOptions& options) {
    EditorSession session;
    session.view.hexPrefix = options.hexPrefix;
    importInto(session, options.input);
    EdidWorkState work = session.work();
    try {
        DiscardedDiagnostics diagnostics;
        ApplyDiv(session.view, work, true, diagnostics);
    } catch (const EditorRefusal& refusal) {
        refused(refusal);
    }
    saveFrom(session, options.output);
}

void addCommonOptions(CLI::App* command, EditorOptions& options) {
    command->add_option("FILE", options.input, "EDID file, read as EDID Import reads it")->required();
    command->add_option("-o,--output", options.output,
                        "File to write as Save writes it: raw bytes (256, or 128 for one block) when the name ends "
                        "in \"bin\", else the hex text")
        ->required();
    command->add_flag("--0x", options.hexPrefix, "The editor's \"0x\" box checked: the hex text in the \"0x\" form");
}

}  // namespace

void addEdidEditorCommands(CLI::App& edid) {
    auto refreshOptions = std::make_shared<EditorOptions>();
    auto* refreshCmd = edid.add_subcommand(
        "refresh", "Import FILE into the editor, type the --set values into its boxes, press Refresh, save to OUT");
    addCommonOptions(refreshCmd, *refreshOptions);
    refreshCmd
        ->add_option("--set", refreshOptions->settings,
                     "FIELD=VALUE typed into the editor: Refresh, HActive, HBlank, HFront, HSync, VActive, VBlank, "
                     "VFront, VSync (digits); VersionIndex, ColorDepthIndex, InterfaceIndex, ColorFormatIndex (position "
                     "or entry text); Srgb (0 or 1)")
        ->type_name("FIELD=VALUE");
    refreshCmd->callback([refreshOptions] { runRefresh(*refreshOptions); });

    auto divOptions = std::make_shared<EditorOptions>();
    auto* divCmd = edid.add_subcommand(
        "div", "Import FILE into the editor, check \"DIV\" (horizontal timing doubled), save to OUT");
    addCommonOptions(divCmd, *divOptions);
    divCmd->callback([divOptions] { runDiv(*divOptions); });
}

}  // namespace cv1::cli
