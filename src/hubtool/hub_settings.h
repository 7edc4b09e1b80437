#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cv1::hubtool {

// The settings file the hub tool reads the firmware files from. It is looked
// for in the current folder, where the tool is started too.
inline constexpr const char* SettingsFileName = "Setting.ini";
inline constexpr std::string_view SettingsSection = "Config";

// The two firmware files the hub tool writes.
enum class HubFile { Hub, Pd };
std::string_view SettingKey(HubFile file);  // "Hub1Bin", "PD1Bin"

// Why the settings file was left as it was; the message says what to do.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `fileText` with `key` of `section` set to `value`, the way Windows profile
// files are written: names compared without regard to case, the first
// matching section and key changed in place, a missing key added after the
// section's last entry, a missing section added at the end. Every other line
// (other sections, keys, comments, blank lines) stays as it was, byte for byte.
std::string SetProfileValue(std::string_view fileText, std::string_view section, std::string_view key,
                            std::string_view value);

// The value of `key` of `section` in `fileText` as Windows reads profile
// files: the first matching section and key (names without regard to case),
// the blanks around the value and one pair of quotes around it dropped.
// Nothing when the key is missing.
std::optional<std::string> ProfileValue(std::string_view fileText, std::string_view section, std::string_view key);

// Why `path` cannot be remembered in the settings file, if it cannot: a line
// break in it would become lines and keys of their own.
std::optional<std::string> RefusedSettingPath(std::string_view path);

// Records `path` (UTF-8) for `file` in Setting.ini of `folder`, creating the
// file if needed and replacing it in one step. Throws SettingsError and leaves
// the file untouched when the path is refused or the file cannot be read or
// written.
void RememberHubFile(const std::filesystem::path& folder, HubFile file, const std::string& path);

// The same in the current folder, whatever the length of its name.
void RememberHubFile(HubFile file, const std::string& path);

// The firmware files a settings file names for the hub tool: full paths as
// UTF-8, empty for a key that is missing or empty (and both when there is no
// settings file).
struct RecordedHubFiles {
    std::filesystem::path settings;
    std::string hub;
    std::string pd;
};

// What Setting.ini of `folder`, or of the current folder, names. Throws
// SettingsError when the file is there but cannot be read.
RecordedHubFiles ReadRecordedHubFiles(const std::filesystem::path& folder);
RecordedHubFiles ReadRecordedHubFiles();

// Why the hub tool's update cannot start with `files`, if it cannot: they
// name no file at all, or one that cannot be read. The text ends in
// `howToChoose`, what the operator does where it is shown to name the files.
std::optional<std::string> UnusableHubFiles(const RecordedHubFiles& files, std::string_view howToChoose);

}  // namespace cv1::hubtool
