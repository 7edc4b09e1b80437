#pragma once

#include <memory>
#include <string>

namespace cv1::platform {

// A shared library loaded at run time. Entry points are looked up by name; a
// library that cannot be loaded is reported through `error()`, never thrown,
// because a missing bridge library is an ordinary situation for the operator.
class DynamicLibrary {
public:
    // Loads `name`; a name with a folder part is loaded from there. A bare file
    // name is never looked for in the current directory, where anybody could
    // plant a library: on Windows it is searched for in the application's
    // folder and the system folders; elsewhere dlopen's own search applies
    // (LD_LIBRARY_PATH, the program's run path, the linker cache and the
    // system folders), which does not include the application's folder.
    static DynamicLibrary load(const std::string& name);

    DynamicLibrary() = default;  // nothing loaded
    DynamicLibrary(DynamicLibrary&&) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&&) noexcept;
    ~DynamicLibrary();

    bool loaded() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }

    // Address of the entry point `symbolName`, or null when the library has none.
    void* symbol(const char* symbolName) const;

    // Releases the library; its entry points must not be called afterwards.
    void unload();

private:
    DynamicLibrary(void* handle, std::string error);

    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace cv1::platform
