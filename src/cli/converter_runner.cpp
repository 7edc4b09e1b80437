/*
 * Runs a command's task on one converter or on a line of them through one shared path.
 * runOnConverters opens the record store, wraps the task's unit work so that it is recorded, and
 * gives it to runLineCommand or runOnOneConverter. Each unit then passes through runOnUnit, which
 * connects, takes the hold, does the work and reports the end while the session is still open. The
 * work's own outcome travels back as a DeviceResult, while a failed connection travels as an
 * exception.
 */
#include "cli/converter_runner.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <utility>

#include "backends/make_bridge.h"
#include "cli/advice_words.h"
#include "cli/command_exit.h"
#include "cli/console_unit.h"
#include "cli/line_command.h"
#include "cli/operation_recorder.h"
#include "cli/record_keeping.h"
#include "vocabulary/i2c_speed.h"

namespace cv1::cli {

namespace {

constexpr char ConnectingPhase[] = "Connecting";

struct ConnectedConverter {
    std::unique_ptr<ConverterSession> session;
    ConnectionChange connection;
};

ConnectedConverter connectConverter(const BridgeChoice& choice, const std::string& traceFile) {
    ClockedBridge made = makeClockedBridge(choice, {traceFile});
    // The connection starts empty because the round that fills it needs the session to exist
    // first.
    ConnectedConverter converter{
        std::make_unique<ConverterSession>(std::move(made.clock), std::move(made.bridge), choice.device()), {}};
    try {
        converter.connection = converter.session->connect(DefaultSpeedPosition);
    } catch (const NoBridgeError& error) {
        // Only the missing bridge is put into cv1's words here; any other exception from connect
        // passes through unchanged.
        throw Worded(error);
    }
    return converter;
}

// cv1's work asks the converter's arbiter as the window's does, and keeps the
// hold until it has ended. Within one command nothing else holds the
// converter, so a refusal is a fault of the program, not the operator's.
ConverterHold holdConverter(ConverterSession& session, ConverterWork work, const std::string& what) {
    ConverterGrant grant = session.arbiter().tryBegin(work, what);
    if (!grant) throw std::logic_error(grant.refusal);
    return std::move(*grant.hold);
}

DeviceResult runOnUnit(const GlobalOptions& options, const ConverterTask& task, const LineUnit& unit,
                       UnitProgress& progress, std::stop_token stop) {
    // Outside the try below, so a refusal here ends the unit without notConnected being called.
    if (task.beforeConnecting) task.beforeConnecting(progress);
    progress.phase(ConnectingPhase);
    // Optional so that the connection can be made inside the try and still outlive it.
    std::optional<ConnectedConverter> connected;
    try {
        connected.emplace(connectConverter(unit.bridge, progress.fileFor(options.traceFile)));
    } catch (const std::exception& why) {
        if (task.notConnected) task.notConnected(unit, progress, stop, why);
        // Rethrows the original exception with its type intact, after notConnected has had its
        // say.
        throw;
    }
    ConverterSession& session = *connected->session;
    progress.connected(connected->connection);
    // Declared after `connected`, so it is destroyed first: the hold is given up before the
    // session goes away. It also covers the progress.ended call below.
    const ConverterHold hold = holdConverter(session, task.hold, task.holdName);
    ConverterAtWork converter(unit, session, connected->connection, progress, stop);
    // Whatever the work, its end says what to do next in cv1's words.
    const DeviceResult result = Worded(task.work(converter));
    const bool changedAndNotStopped = converter.changed() && result.outcome != DeviceResult::Outcome::Stopped;
    if (result.succeeded() || changedAndNotStopped) progress.ended(session);
    return result;
}

void runOnOneConverter(const GlobalOptions& options, const UnitWork& work) {
    DeviceResult result;
    {
        // The inner block destroys the progress before a failure is thrown or the success text is
        // printed; `result` is declared outside to survive it.
        ConsoleUnitProgress progress(std::cout, std::cerr, stderr);
        // The empty stop token can never signal a stop.
        result = work(LineUnit{options.bridge}, progress, {});
        progress.finish();
    }
    if (result.outcome == DeviceResult::Outcome::Refused) throw InputError(result.text);
    if (!result.succeeded()) throw DeviceWorkFailed(result.text);
    if (!result.text.empty()) std::cout << result.text << '\n';
}

}  // namespace

UnitWork unitWork(const GlobalOptions& options, ConverterTask task) {
    // The task is moved into the closure, but the options are captured by reference and must
    // outlive the returned work.
    return [&options, task = std::move(task)](const LineUnit& unit, UnitProgress& progress, std::stop_token stop) {
        return runOnUnit(options, task, unit, progress, stop);
    };
}

void runOnConverters(const GlobalOptions& options, const ConverterTask& task) {
    // The store is open before any converter hears anything: a run whose
    // records cannot be kept does not begin.
    const std::unique_ptr<RecordKeeping> keeping = openRecordKeeping(options);
    const UnitWork recorded = recordedWork(options, {task.command, task.file}, *keeping, unitWork(options, task));
    try {
        if (options.line())
            runLineCommand(options, task.command, task.file, recorded);
        else
            runOnOneConverter(options, recorded);
    } catch (...) {
        // The records are closed on failure too. The return value is ignored because the exception
        // under way is what the caller must see.
        keeping->finish();
        throw;
    }
    // Reached only when the work ended without an exception, so the message can say that the work
    // was done.
    if (!keeping->finish())
        throw DeviceWorkFailed("the work was done, but its record was not kept (see above); keep the records "
                               "elsewhere with --records, or write them down by hand");
}

}  // namespace cv1::cli
