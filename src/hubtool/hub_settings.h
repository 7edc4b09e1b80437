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

}  // namespace cv1::hubtool
