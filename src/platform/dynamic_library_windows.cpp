#include "platform/dynamic_library.h"

#include <windows.h>

#include <stdexcept>

#include "platform/wide_text_windows.h"

namespace cv1::platform {

namespace {

bool hasFolderPart(const std::wstring& name) { return name.find_first_of(L"\\/:") != std::wstring::npos; }

std::wstring absolutePath(const std::wstring& path) {
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0) return path;
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length) return path;
    full.resize(written);
    return full;
}

}  // namespace

DynamicLibrary DynamicLibrary::load(const std::string& name) {
    std::wstring wideName;
    try {
        wideName = wideFromUtf8(name);
    } catch (const std::invalid_argument& error) {
        return DynamicLibrary(nullptr, error.what());
    }
    if (wideName.empty()) return DynamicLibrary(nullptr, "no library name given");

    // The plain LoadLibrary search also looks in the current directory, so a
    // CH341DLL.DLL left in whatever folder the operator opened a file from
    // would be loaded and run with the operator's rights. A bare name is
    // therefore looked up only beside our executable and in the system
    // folders, where the vendor's installer puts the library.
    DWORD flags = LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;
    if (hasFolderPart(wideName)) {
        // A path names one file: made absolute, nothing is searched for it,
        // and the libraries it needs in turn come from its own folder and the
        // system folder, again never from the current directory.
        wideName = absolutePath(wideName);
        flags = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;
    }

    // A library that is missing or broken is reported in our own words; keep
    // Windows from showing its own message box for it first.
    DWORD previousMode = 0;
    const bool modeSet = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode) != 0;
    HMODULE module = LoadLibraryExW(wideName.c_str(), nullptr, flags);
    const DWORD errorCode = module == nullptr ? GetLastError() : 0;
    if (modeSet) SetThreadErrorMode(previousMode, nullptr);

    if (module == nullptr) return DynamicLibrary(nullptr, name + ": " + systemErrorText(errorCode));
    return DynamicLibrary(module, {});
}

void* DynamicLibrary::symbol(const char* symbolName) const {
    if (handle_ == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), symbolName));
}

void DynamicLibrary::unload() {
    if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
}

}  // namespace cv1::platform
