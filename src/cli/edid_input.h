#pragma once

// EDID files on the command line: read strictly, written by the editor's
// Save rules.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "edid/edid_files.h"
#include "vocabulary/input_error.h"

namespace cv1::cli {

// File refusals carry the message box text exactly, which for an open failure
// ends in a line break; the command line gets one line with the reason added.
template <typename Work>
void reportingFileErrors(Work work) {
    try {
        work();
    } catch (const edid::EdidFileError& error) {
        throw InputError(error.line());
    }
}

// The import rules, and then stricter: on a command line there is no editor
// to show what a stray character or a lone digit turned into, so such a text
// is refused.
std::vector<std::uint8_t> readEdidInput(const std::string& path);

// What Save would write for an editor showing `bytes`: 256 raw bytes (a
// one-block EDID its 128) for a name ending in "bin", the hex text otherwise.
// A binary file that cut blocks off or was filled up is noted on standard
// error, naming `source` (where the bytes came from). Returns the line that
// counts the bytes that went into the file, for the operator.
std::string saveEdidOutput(std::span<const std::uint8_t> bytes, const std::string& path, bool hexPrefix,
                           const std::string& source);

}  // namespace cv1::cli
