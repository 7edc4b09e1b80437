#pragma once

namespace cv1::resources {

// String 101: the extra item of the main window's system menu (UTF-8).
inline constexpr const char* AboutMenuText = "关于 ZorvanC_V1(&A)...";
// The command that item sends.
inline constexpr int AboutMenuCommand = 0x0010;

// The name message boxes show when they bring no title of their own: the
// program file's base name.
inline constexpr const char* ProgramName = "ZorvanC_V1";

// The registry key the framework's per-user settings live under.
inline constexpr const char* SettingsKeyName = "应用程序向导生成的本地应用程序";

}  // namespace cv1::resources
