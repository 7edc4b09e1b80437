#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cv1::cli {

// How many columns `text` (UTF-8) takes on a terminal: two for the wide
// characters of East Asian scripts and full-width forms ("固", "！"), none
// for combining marks and control characters, one for the rest. A byte that
// is not UTF-8 counts as one column, as terminals show one mark for it.
std::size_t columnsOf(std::string_view text);

// The longest start of `text` made of whole characters that fits into
// `columns` columns.
std::string fitToColumns(std::string_view text, std::size_t columns);

}  // namespace cv1::cli
