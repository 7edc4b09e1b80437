#pragma once

#include <cstdlib>

namespace cv1::test {

// Sets (or, with null, removes) an environment variable of this process.
inline void setEnvironment(const char* name, const char* value) {
#if defined(_WIN32)
    _putenv_s(name, value != nullptr ? value : "");
#else
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

}  // namespace cv1::test
