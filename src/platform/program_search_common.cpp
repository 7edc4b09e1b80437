#include "platform/program_search.h"

#include <system_error>

#include "platform/utf8_path.h"

namespace cv1::platform {

#if defined(_WIN32)
constexpr char PathSeparator = ';';
#else
constexpr char PathSeparator = ':';
#endif

std::optional<std::filesystem::path> findProgram(const std::string& name,
                                                 const std::filesystem::path& applicationFolder,
                                                 const std::string& pathVariable) {
    const std::filesystem::path fileName = pathFromUtf8(name);
    if (!applicationFolder.empty() && isRunnableFile(applicationFolder / fileName)) return applicationFolder / fileName;

    std::size_t start = 0;
    while (start <= pathVariable.size()) {
        std::size_t end = pathVariable.find(PathSeparator, start);
        if (end == std::string::npos) end = pathVariable.size();
        std::string entry = pathVariable.substr(start, end - start);
#if defined(_WIN32)
        // Windows allows a PATH entry in quotes.
        if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"') entry = entry.substr(1, entry.size() - 2);
#endif
        const std::filesystem::path folder = pathFromUtf8(entry);
        if (!entry.empty() && folder.is_absolute() && isRunnableFile(folder / fileName)) return folder / fileName;
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace cv1::platform
