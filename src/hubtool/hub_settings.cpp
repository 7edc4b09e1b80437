#include "hubtool/hub_settings.h"

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/console_text.h"
#include "platform/file_replace.h"
#include "platform/utf8_path.h"

namespace cv1::hubtool {
namespace {

namespace fs = std::filesystem;

struct Line {
    std::string_view content;  // without its line break
    std::string_view ending;   // "\r\n", "\n" or nothing at the end of the file
};

std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    while (!text.empty()) {
        const std::size_t feed = text.find('\n');
        std::string_view full = feed == std::string_view::npos ? text : text.substr(0, feed + 1);
        text.remove_prefix(full.size());
        // Only a line feed ends a line; a carriage return counts only before
        // one, so new lines are never put behind a lone one at the end.
        std::size_t contentLength = full.size();
        if (full.ends_with('\n')) {
            --contentLength;
            if (contentLength > 0 && full[contentLength - 1] == '\r') --contentLength;
        }
        lines.push_back({full.substr(0, contentLength), full.substr(contentLength)});
    }
    return lines;
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The name of a section header line, if the line is one.
std::optional<std::string_view> sectionName(std::string_view content) {
    content = trimmed(content);
    if (content.size() < 2 || content.front() != '[') return std::nullopt;
    const std::size_t close = content.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trimmed(content.substr(1, close - 1));
}

// The key of an entry line, if the line is one (comments are not).
std::optional<std::string_view> keyName(std::string_view content) {
    const std::string_view start = trimmed(content);
    if (start.empty() || start.front() == ';') return std::nullopt;
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return trimmed(content.substr(0, equals));
}

constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

std::string readWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SettingsError(platform::utf8FromPath(file) + " cannot be read; check its permissions");
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) throw SettingsError(platform::utf8FromPath(file) + " cannot be read; check its permissions");
    return content.str();
}

// The settings file's text, empty when there is none yet.
std::string readSettingsText(const fs::path& settings, const fs::file_status& status) {
    if (!fs::exists(status)) return {};
    const std::string shown = platform::utf8FromPath(settings);
    if (fs::is_directory(status)) throw SettingsError(shown + " is a folder, not a file; move it out of the way");
    std::string text = readWhole(settings);
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
        throw SettingsError(shown + " is written in UTF-16, which this program does not read; save it as plain "
                                    "text or remove it");
    return text;
}

fs::path temporaryBeside(const fs::path& file) {
    std::random_device random;
    return file.parent_path() / (file.filename().string() + "." + std::to_string(random()) + ".new");
}

// Where `key` of `section` is in `lines`, as Windows profile files are read:
// names compared without regard to case, only the first matching section.
struct ProfilePlace {
    std::optional<std::size_t> header;
    std::optional<std::size_t> lastEntry;  // last non-blank line of the section
    std::optional<std::size_t> match;
};

ProfilePlace findProfileKey(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    ProfilePlace place;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view content = lines[i].content;
        if (i == 0 && content.starts_with(Utf8ByteOrderMark)) content.remove_prefix(Utf8ByteOrderMark.size());
        if (const auto name = sectionName(content)) {
            if (place.header) break;
            if (sameName(*name, section)) place.header = i;
            continue;
        }
        if (!place.header) continue;
        if (!trimmed(content).empty()) place.lastEntry = i;
        if (const auto name = keyName(content); name && sameName(*name, key)) {
            place.match = i;
            break;
        }
    }
    return place;
}

}  // namespace

std::string_view SettingKey(HubFile file) { return file == HubFile::Hub ? "Hub1Bin" : "PD1Bin"; }

std::string SetProfileValue(std::string_view fileText, std::string_view section, std::string_view key,
                            std::string_view value) {
    const std::vector<Line> lines = splitLines(fileText);
    const std::string entry = std::string(key) + "=" + std::string(value);
    const auto [header, lastEntry, match] = findProfileKey(lines, section, key);

    std::string text;
    text.reserve(fileText.size() + entry.size() + section.size() + 8);
    const auto endingAfter = [&](std::size_t i) { return lines[i].ending.empty() ? std::string_view("\r\n") : lines[i].ending; };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (match && i == *match) {
            text += entry;
            text += lines[i].ending;
            continue;
        }
        text += lines[i].content;
        const bool insertHere = !match && header && i == lastEntry.value_or(*header);
        if (insertHere) {
            text += endingAfter(i);
            text += entry;
            text += lines[i].ending;
        } else {
            text += lines[i].ending;
        }
    }
    if (!header) {
        if (!lines.empty() && lines.back().ending.empty()) text += "\r\n";
        text += '[';
        text += section;
        text += "]\r\n";
        text += entry;
        text += "\r\n";
    }
    return text;
}

std::optional<std::string> ProfileValue(std::string_view fileText, std::string_view section, std::string_view key) {
    const std::vector<Line> lines = splitLines(fileText);
    const ProfilePlace place = findProfileKey(lines, section, key);
    if (!place.match) return std::nullopt;
    const std::string_view content = lines[*place.match].content;
    std::string_view value = trimmed(content.substr(content.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

std::optional<std::string> RefusedSettingPath(std::string_view path) {
    if (path.find_first_of("\r\n") != std::string_view::npos)
        return "The file name has a line break in it, which the settings file cannot hold; rename the file or "
               "choose another.";
    return std::nullopt;
}

void RememberHubFile(const fs::path& folder, HubFile file, const std::string& path) {
    if (const auto refusal = RefusedSettingPath(path)) throw SettingsError(*refusal);
    std::string value;
    try {
        value = platform::consoleTextFromUtf8(path);
    } catch (const std::invalid_argument& error) {
        throw SettingsError(std::string(error.what()) + "; the hub tool could not open it, choose a file with a "
                                                         "plainer name");
    }

    const fs::path settings = folder / SettingsFileName;
    const std::string shown = platform::utf8FromPath(settings);
    std::error_code error;
    const fs::file_status status = fs::status(settings, error);
    if (fs::exists(status) && !fs::is_directory(status) &&
        (status.permissions() & fs::perms::owner_write) == fs::perms::none)
        throw SettingsError(shown + " is read-only; make it writable to remember the firmware files");
    const std::string old = readSettingsText(settings, status);
    const std::string updated = SetProfileValue(old, SettingsSection, SettingKey(file), value);

    const fs::path replacement = temporaryBeside(settings);
    {
        std::ofstream out(replacement, std::ios::binary | std::ios::trunc);
        out.write(updated.data(), static_cast<std::streamsize>(updated.size()));
        out.close();
        if (!out) {
            fs::remove(replacement, error);
            throw SettingsError("cannot write " + shown + "; check that its folder is writable and not full");
        }
    }
    if (fs::exists(status)) fs::permissions(replacement, status.permissions(), error);
    if (const auto failure = platform::replaceFile(replacement, settings)) {
        fs::remove(replacement, error);
        throw SettingsError("cannot replace " + shown + ": " + failure->text);
    }
}

fs::path currentFolder() {
    std::error_code error;
    const fs::path folder = fs::current_path(error);
    if (error) throw SettingsError("the current folder cannot be found: " + error.message());
    return folder;
}

void RememberHubFile(HubFile file, const std::string& path) { RememberHubFile(currentFolder(), file, path); }

RecordedHubFiles ReadRecordedHubFiles(const fs::path& folder) {
    RecordedHubFiles recorded;
    recorded.settings = folder / SettingsFileName;
    std::error_code error;
    const std::string text = readSettingsText(recorded.settings, fs::status(recorded.settings, error));
    // Written as the hub tool reads it, in the console's code page.
    const auto value = [&text](HubFile file) {
        return platform::utf8FromConsoleOutput(ProfileValue(text, SettingsSection, SettingKey(file)).value_or(""));
    };
    recorded.hub = value(HubFile::Hub);
    recorded.pd = value(HubFile::Pd);
    return recorded;
}

RecordedHubFiles ReadRecordedHubFiles() { return ReadRecordedHubFiles(currentFolder()); }

std::optional<std::string> UnusableHubFiles(const RecordedHubFiles& files, std::string_view howToChoose) {
    const std::string settings = platform::utf8FromPath(files.settings);
    if (files.hub.empty() && files.pd.empty())
        return settings + " names no hub or PD firmware file, so the hub tool has nothing to write; " +
               std::string(howToChoose);
    for (const auto& [file, path] : {std::pair{HubFile::Hub, &files.hub}, std::pair{HubFile::Pd, &files.pd}}) {
        if (path->empty()) continue;
        if (const int cause = platform::openForReadingCause(platform::pathFromUtf8(*path)); cause != 0)
            return *path + " (" + std::string(SettingKey(file)) + " in " + settings + ") cannot be read: " +
                   std::generic_category().message(cause) + "; " + std::string(howToChoose);
    }
    return std::nullopt;
}

}  // namespace cv1::hubtool
