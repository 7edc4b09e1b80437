/*
 * Wraps a unit's work so that running it leaves an operation record, whether the work returns a
 * result or throws one of the exceptions caught here. recordedWork fills in what is known
 * beforehand, then runs the work with a RecordingProgress in place of the real one. That class
 * passes its calls on to the inner progress and notes the model, versions and sent content in the
 * record. At the end the record gets its time, result and reason and goes to RecordKeeping.
 */
#include "cli/operation_recorder.h"

#include <algorithm>

#include "converter/firmware_version.h"
#include "cli/command_exit.h"
#include "platform/station_identity.h"
#include "records/sent_content.h"
#include "vocabulary/input_error.h"
#include "vocabulary/model.h"

namespace cv1::cli {

namespace {

// A unit's progress as it is, noting what the record needs on the way.
class RecordingProgress final : public UnitProgress {
public:
    // Both are held by reference, so the progress and the record must outlive this object;
    // recordedWork declares the record first for that.
    RecordingProgress(UnitProgress& inner, records::OperationRecord& record) : inner_(inner), record_(record) {}

    std::string fileFor(const std::string& path) const override { return inner_.fileFor(path); }
    void connected(const ConnectionChange& found) override {
        // A model that was not recognised leaves the record's model as it was, while the version
        // is written in either case.
        if (found.model) record_.model = modelName(*found.model);
        record_.versionBefore = VersionWord(found);
        inner_.connected(found);
    }
    void phase(const std::string& caption, std::int32_t percent) override { inner_.phase(caption, percent); }
    ProgressDisplay& phaseShares() override { return inner_.phaseShares(); }
    void output(const std::string& text) override { inner_.output(text); }
    // The version the unit read at its end (a line's does, for its table),
    // else one read for the record.
    std::optional<std::string> ended(ConverterSession& session) override {
        // The inner progress goes first because a line's unit reads the version for its table, and
        // asking it saves a second read of the bus. If it has none, the converter is read here,
        // but only while the bridge is there; otherwise versionAfter stays as it was.
        std::optional<std::string> version = inner_.ended(session);
        if (!version && session.cells().DeviceNotifyState.load() == DeviceEvent::Arrived)
            version = VersionWord(ReadConverter(session.bus(), BaseCaptionText));
        if (version) record_.versionAfter = *version;
        return version;
    }
    void sending(const SentContent& content) override {
        records::noteImage(record_, content.firmwareImage);
        records::noteEdid(record_, content.edid);
        inner_.sending(content);
    }
    void ShowProgress(const std::string& text, std::int32_t percent) override { inner_.ShowProgress(text, percent); }
    Answer showMessage(const Message& message) override { return inner_.showMessage(message); }

private:
    UnitProgress& inner_;
    records::OperationRecord& record_;
};

// The operator's label for the converter at `slot`: the --unit given in the
// place of its --bridge.
std::string unitLabelFor(const GlobalOptions& options, const std::string& slot) {
    // The loop ends with the shorter list. With --bridge usb:1 --bridge usb:2 and a single --unit
    // A, usb:1 gets "A" and usb:2 gets an empty label.
    for (std::size_t i = 0; i < options.bridgeValues.size() && i < options.unitLabels.size(); ++i)
        if (options.bridgeValues[i] == slot) return options.unitLabels[i];
    // Without any --bridge a label can only mean the default bridge, so the first one is taken.
    return options.bridgeValues.empty() && !options.unitLabels.empty() ? options.unitLabels.front() : "";
}

}  // namespace

std::string commandWords(const std::vector<std::string>& arguments) {
    std::string words;
    // Starts at 1 to leave out the program's own name.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (!words.empty()) words += ' ';
        // An empty argument is quoted too, or it would vanish from the text. The arguments status,
        // --unit and rack 3 become: status --unit "rack 3".
        if (!word.empty() && word.find_first_of(" \t\"'") == std::string::npos) {
            words += word;
            continue;
        }
        words += '"';
        // Only double quotes are escaped; other bytes, those of UTF-8 characters among them, go
        // through unchanged.
        for (char c : word) words += c == '"' ? std::string("\\\"") : std::string(1, c);
        words += '"';
    }
    return words;
}

UnitWork recordedWork(const GlobalOptions& options, const RunFacts& facts, RecordKeeping& keeping, UnitWork work) {
    // The options and keeping are captured by reference and must outlive the returned work; facts
    // and work are its own copies. A line calls it from several threads at once, so the record is
    // a local of each call, while keeping is shared by them all.
    return [&options, facts, &keeping, work = std::move(work)](const LineUnit& unit, UnitProgress& progress,
                                                                std::stop_token stop) {
        records::OperationRecord record;
        record.started = records::recordTimeNow();
        record.station = options.station.empty() ? platform::hostName() : options.station;
        record.slot = unit.bridge.text;
        record.unit = unitLabelFor(options, unit.bridge.text);
        record.operation = facts.operation;
        record.options = options.commandWords;
        if (facts.file) {
            record.inputName = facts.file->name;
            record.inputSha256 = facts.file->sha256;
        }
        record.toolVersion = CV1_TOOL_VERSION;
        RecordingProgress recording(progress, record);
        // Takes the end time itself, so it has to be called right when the work ends, once the
        // progress calls have filled the record.
        const auto keepWith = [&](records::RecordResult result, const std::string& reason) {
            record.ended = records::recordTimeNow();
            record.result = result;
            record.reason = reason;
            keeping.keep(record);
        };
        try {
            DeviceResult result = work(unit, recording, stop);
            keepWith(records::recordResultOf(result.outcome), result.text);
            return result;
        } catch (const InputError& error) {
            keepWith(records::RecordResult::Declined, error.what());
            // Rethrown unchanged, because runUnit and main choose the unit's result or the exit
            // code by the exception's type.
            throw;
        } catch (const OperatorDeclined& declined) {
            keepWith(records::RecordResult::Declined, declined.what());
            throw;
        } catch (const std::exception& error) {
            keepWith(records::RecordResult::Failed, error.what());
            throw;
        }
    };
}

}  // namespace cv1::cli
