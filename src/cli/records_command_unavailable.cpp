// cv1 records in a build without the database libraries: it says why there
// are no records.

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "vocabulary/input_error.h"

namespace cv1::cli {

void addRecordsCommand(CLI::App& app, const GlobalOptions&) {
    app.add_subcommand("records", "Production records (not in this build: it has no SQLite and libpq)")
        ->callback([] { throw InputError("this cv1 keeps no records (it was built without SQLite and libpq)"); });
}

}  // namespace cv1::cli
