#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

namespace cv1 {

// A count as the operator's texts write it: in words up to four, in digits
// above ("two", "12").
inline std::string CountWord(std::size_t count) {
    constexpr const char* Words[] = {"no", "one", "two", "three", "four"};
    return count < std::size(Words) ? Words[count] : std::to_string(count);
}

// The count with its noun: "one block", "two blocks".
inline std::string Counted(std::size_t count, std::string_view noun) {
    return CountWord(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

// A place in a row: "first" to "fourth", then "5th" and on.
inline std::string OrdinalWord(std::size_t place) {
    constexpr const char* Words[] = {"", "first", "second", "third", "fourth"};
    return place != 0 && place < std::size(Words) ? Words[place] : std::to_string(place) + "th";
}

}  // namespace cv1
