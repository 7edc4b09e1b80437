#include "platform/dynamic_library.h"

#include <utility>

namespace cv1::platform {

DynamicLibrary::DynamicLibrary(void* handle, std::string error)
    : handle_(handle), error_(std::move(error)) {}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        unload();
        handle_ = std::exchange(other.handle_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

DynamicLibrary::~DynamicLibrary() { unload(); }

}  // namespace cv1::platform
