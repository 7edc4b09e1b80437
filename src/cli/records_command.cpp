// cv1 records: the production records of converter operations, listed,
// summed up per day, station and operation, and sent to the records server.

#include <CLI/CLI.hpp>
#include <iostream>
#include <regex>

#include "cli/advice_words.h"
#include "cli/commands.h"
#include "cli/record_keeping.h"
#include "cli/records_output.h"
#include "records/record_keeper.h"
#include "records/record_store.h"
#include "records/record_summary.h"
#include "vocabulary/input_error.h"

namespace cv1::cli {

namespace {

struct ListingOptions {
    std::string since;
    std::string unit;
    std::string station;
    std::string result;
    std::string operation;
    std::size_t limit = 0;
    bool json = false;
    bool csv = false;
};

records::RecordFilter filterOf(const ListingOptions& options) {
    static const std::regex time(R"(\d{4}-\d{2}-\d{2}(T\d{2}:\d{2}(:\d{2}(\.\d{1,3})?)?Z?)?)");
    if (!options.since.empty() && !std::regex_match(options.since, time))
        throw InputError("--since takes a UTC date or time: 2027-01-04 or 2027-01-04T06:00, not \"" + options.since +
                         "\"");
    records::RecordFilter filter{options.since, options.unit, options.station, std::nullopt, options.operation,
                                 options.limit};
    if (!options.result.empty()) {
        filter.result = records::resultFromWord(options.result);
        if (!filter.result) throw InputError("--result takes done, failed or declined, not \"" + options.result + "\"");
    }
    return filter;
}

records::RecordKeeper openKeeper(const GlobalOptions& global) {
    const records::RecordTarget target = recordTargetOf(global);
    if (target.kind == records::RecordTarget::Kind::None) throw InputError("--no-records leaves no records to show");
    try {
        return records::RecordKeeper(target, records::RecordKeeper::Waiting::Leave);
    } catch (const records::RecordStoreError& error) {
        throw InputError(Worded(error));
    }
}

void addFilterOptions(CLI::App& command, ListingOptions& options) {
    command.add_option("--since", options.since, "Only records started at or after this UTC date or time");
    command.add_option("--unit", options.unit, "Only the records of this unit label");
    command.add_option("--station", options.station, "Only the records of this station");
    command.add_option("--result", options.result, "Only records with this result: done, failed or declined");
    command.add_option("--operation", options.operation, "Only records of this operation (\"firmware update\")");
}

}  // namespace

void addRecordsCommand(CLI::App& app, const GlobalOptions& global) {
    auto options = std::make_shared<ListingOptions>();
    CLI::App* records = app.add_subcommand(
        "records", "List the records of converter operations, newest first (the store --records names)");
    records->require_subcommand(0, 1);
    addFilterOptions(*records, *options);
    records->add_option("--limit", options->limit, "At most this many records");
    auto* json = records->add_flag("--json", options->json, "Every field of every record as JSON");
    records->add_flag("--csv", options->csv, "Every field of every record as CSV")->excludes(json);
    records->callback([records, options, &global] {
        if (!records->get_subcommands().empty()) return;
        const records::RecordFilter filter = filterOf(*options);
        records::RecordKeeper keeper = openKeeper(global);
        // A store that fails now (a server gone) ends cv1 with exit 1, as
        // device work that fails does.
        const std::vector<records::StoredRecord> found = keeper.list(filter);
        if (options->json)
            printRecordsJson(std::cout, found);
        else if (options->csv)
            printRecordsCsv(std::cout, found);
        else
            printRecordsTable(std::cout, found);
    });

    CLI::App* summary = records->add_subcommand(
        "summary", "The yield per day, station and operation: counts, share done, most frequent failure reasons");
    summary->add_flag("--json", options->json, "As JSON");
    summary->callback([options, &global] {
        records::RecordFilter filter = filterOf(*options);
        filter.limit = 0;
        records::RecordKeeper keeper = openKeeper(global);
        const std::vector<records::YieldRow> rows = records::summarize(keeper.list(filter));
        if (options->json)
            printSummaryJson(std::cout, rows);
        else
            printSummaryTable(std::cout, rows);
    });

    CLI::App* sync = records->add_subcommand(
        "sync", "Send the records kept on this station while the records server could not be reached");
    sync->callback([&global] {
        records::RecordKeeper keeper = openKeeper(global);
        const std::size_t sent = keeper.sync();
        for (const std::string& notice : keeper.takeNotices()) std::cerr << "cv1: " << notice << '\n';
        std::cout << sent << " record(s) sent to " << keeper.describe() << '\n';
    });
}

}  // namespace cv1::cli
