#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace cv1::cli {

// What every command says when a file it is to write cannot be written: the
// file, the system's reason and what to do, in the same words everywhere.
std::string cannotWriteText(const std::string& path, const std::string& reason);

// Throws InputError with that text when nothing can be written to `path`;
// called before the converter hears anything, so that no work is done for a
// file that cannot take it.
void requireWritableOutput(const std::string& path);

// Writes `bytes` to `path`; throws InputError with that text when it cannot.
void writeOutput(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace cv1::cli
