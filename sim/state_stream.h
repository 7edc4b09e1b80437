#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace cv1::sim {

// Plain binary fields of the simulated device's saved state. The file is read
// back by the same build of the simulator only, so no byte order or layout
// versioning beyond the magic word is needed.
template <typename T>
void putField(std::ostream& out, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
void getField(std::istream& in, T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (!in.read(reinterpret_cast<char*>(&value), sizeof value))
        throw std::runtime_error("the device state file ends early");
}

inline void putBytes(std::ostream& out, const std::vector<std::uint8_t>& bytes) {
    putField(out, static_cast<std::uint64_t>(bytes.size()));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void getBytes(std::istream& in, std::vector<std::uint8_t>& bytes, std::uint64_t limit) {
    std::uint64_t size = 0;
    getField(in, size);
    if (size > limit) throw std::runtime_error("the device state file is damaged");
    bytes.resize(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        throw std::runtime_error("the device state file ends early");
}

}  // namespace cv1::sim
