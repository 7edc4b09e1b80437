/*
 * Checks and writes output files, turning the problem text the platform functions return into an
 * InputError with one common wording.
 */
#include "cli/output_file_check.h"

#include "vocabulary/input_error.h"
#include "platform/output_file.h"
#include "platform/utf8_path.h"

namespace cv1::cli {

std::string cannotWriteText(const std::string& path, const std::string& reason) {
    return "cannot write " + path + ": " + reason + "; choose another file, or a folder you may write to";
}

void requireWritableOutput(const std::string& path) {
    if (const auto problem = platform::outputFileProblem(platform::pathFromUtf8(path)))
        throw InputError(cannotWriteText(path, *problem));
}

void writeOutput(const std::string& path, std::span<const std::uint8_t> bytes) {
    // An earlier requireWritableOutput does not replace this check: the disk can fill or the
    // folder vanish in between.
    if (const auto problem = platform::writeOutputFile(platform::pathFromUtf8(path), bytes))
        throw InputError(cannotWriteText(path, *problem));
}

}  // namespace cv1::cli
