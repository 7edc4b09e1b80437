#include <windows.h>

#include "platform/file_time.h"

namespace cv1::platform {

std::optional<std::tm> lastWriteLocalTime(const std::filesystem::path& file) {
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &attributes)) return std::nullopt;

    // FileTimeToLocalFileTime would apply today's daylight-saving offset to
    // every date; going through SYSTEMTIME applies the rule of the file's date.
    SYSTEMTIME universal{};
    SYSTEMTIME local{};
    if (!FileTimeToSystemTime(&attributes.ftLastWriteTime, &universal)) return std::nullopt;
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local)) return std::nullopt;

    std::tm result{};
    result.tm_year = local.wYear - 1900;
    result.tm_mon = local.wMonth - 1;
    result.tm_mday = local.wDay;
    result.tm_hour = local.wHour;
    result.tm_min = local.wMinute;
    result.tm_sec = local.wSecond;
    result.tm_wday = local.wDayOfWeek;
    result.tm_isdst = -1;  // not known from SYSTEMTIME; strftime does not need it
    // Day of the year, for callers that format with %j.
    static constexpr int daysBeforeMonth[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int year = local.wYear;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    result.tm_yday = daysBeforeMonth[result.tm_mon] + local.wDay - 1 + (leap && result.tm_mon > 1 ? 1 : 0);
    return result;
}

}  // namespace cv1::platform
