#include "platform/dynamic_library.h"

#include <dlfcn.h>

namespace cv1::platform {

DynamicLibrary DynamicLibrary::load(const std::string& name) {
    // dlopen searches the current directory only for names with a slash in
    // them, so a bare name already stays out of the working folder.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        return DynamicLibrary(nullptr, reason != nullptr ? reason : "cannot load " + name);
    }
    return DynamicLibrary(handle, {});
}

void* DynamicLibrary::symbol(const char* symbolName) const {
    if (handle_ == nullptr) return nullptr;
    return dlsym(handle_, symbolName);
}

void DynamicLibrary::unload() {
    if (handle_ != nullptr) dlclose(handle_);
    handle_ = nullptr;
}

}  // namespace cv1::platform
