#include "hubtool/hub_settings.h"

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <system_error>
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

fs::path temporaryBeside(const fs::path& file) {
    std::random_device random;
    return file.parent_path() / (file.filename().string() + "." + std::to_string(random()) + ".new");
}

}  // namespace

std::string_view SettingKey(HubFile file) { return file == HubFile::Hub ? "Hub1Bin" : "PD1Bin"; }

std::string SetProfileValue(std::string_view fileText, std::string_view section, std::string_view key,
                            std::string_view value) {
    const std::vector<Line> lines = splitLines(fileText);
    const std::string entry = std::string(key) + "=" + std::string(value);

    std::optional<std::size_t> header;
    std::optional<std::size_t> lastEntry;  // last non-blank line of the section
    std::optional<std::size_t> match;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view content = lines[i].content;
        if (i == 0 && content.starts_with(Utf8ByteOrderMark)) content.remove_prefix(Utf8ByteOrderMark.size());
        if (const auto name = sectionName(content)) {
            if (header) break;
            if (sameName(*name, section)) header = i;
            continue;
        }
        if (!header) continue;
        if (!trimmed(content).empty()) lastEntry = i;
        if (const auto name = keyName(content); name && sameName(*name, key)) {
            match = i;
            break;
        }
    }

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
    std::string old;
    if (fs::exists(status)) {
        if (fs::is_directory(status)) throw SettingsError(shown + " is a folder, not a file; move it out of the way");
        if ((status.permissions() & fs::perms::owner_write) == fs::perms::none)
            throw SettingsError(shown + " is read-only; make it writable to remember the firmware files");
        old = readWhole(settings);
    }
    if (old.starts_with("\xFF\xFE") || old.starts_with("\xFE\xFF"))
        throw SettingsError(shown + " is written in UTF-16, which this program does not change; save it as plain "
                                    "text or remove it");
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

void RememberHubFile(HubFile file, const std::string& path) {
    std::error_code error;
    const fs::path folder = fs::current_path(error);
    if (error) throw SettingsError("the current folder cannot be found: " + error.message());
    RememberHubFile(folder, file, path);
}

}  // namespace cv1::hubtool
