#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/process_lock.h"
#include "platform/wide_text_windows.h"

namespace cv1::platform {

struct ProcessLock::Handle {
    HANDLE file = INVALID_HANDLE_VALUE;
};

namespace {

// The lock covers one byte far beyond the holder's text: Windows' locks keep
// others from reading what they cover, and the text must stay readable.
constexpr DWORD LockedOffsetHigh = 1;

OVERLAPPED lockedRegion() {
    OVERLAPPED region{};
    region.OffsetHigh = LockedOffsetHigh;
    return region;
}

LockHolder readHolder(HANDLE file) {
    char text[256] = {};
    DWORD got = 0;
    OVERLAPPED start{};
    LockHolder holder;
    if (ReadFile(file, text, sizeof text - 1, &got, &start) == 0 || got == 0) return holder;
    char* end = nullptr;
    holder.processId = std::strtoul(text, &end, 10);
    std::string program(end, static_cast<std::size_t>(text + got - end));
    while (!program.empty() && program.front() == ' ') program.erase(0, 1);
    while (!program.empty() && (program.back() == '\n' || program.back() == '\r' || program.back() == ' '))
        program.pop_back();
    holder.program = program;
    return holder;
}

}  // namespace

ProcessLock::ProcessLock(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}

ProcessLock::~ProcessLock() {
    if (handle_->file == INVALID_HANDLE_VALUE) return;
    OVERLAPPED region = lockedRegion();
    UnlockFileEx(handle_->file, 0, 1, 0, &region);
    CloseHandle(handle_->file);
}

std::unique_ptr<ProcessLock> ProcessLock::take(const std::string& name, LockHolder& holder) {
    auto handle = std::make_unique<Handle>();
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) return std::unique_ptr<ProcessLock>(new ProcessLock(std::move(handle)));
    const std::wstring path = std::wstring(folder) + wideFromUtf8(name);
    handle->file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle->file == INVALID_HANDLE_VALUE) return std::unique_ptr<ProcessLock>(new ProcessLock(std::move(handle)));
    OVERLAPPED region = lockedRegion();
    if (LockFileEx(handle->file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &region) == 0) {
        const DWORD error = GetLastError();
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
            holder = readHolder(handle->file);
            CloseHandle(handle->file);
            return nullptr;
        }
        CloseHandle(handle->file);
        handle->file = INVALID_HANDLE_VALUE;
        return std::unique_ptr<ProcessLock>(new ProcessLock(std::move(handle)));
    }
    const std::string text = std::to_string(currentProcessId()) + " " + currentProgramName() + "\r\n";
    SetFilePointer(handle->file, 0, nullptr, FILE_BEGIN);
    SetEndOfFile(handle->file);
    DWORD written = 0;
    WriteFile(handle->file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return std::unique_ptr<ProcessLock>(new ProcessLock(std::move(handle)));
}

std::string currentProgramName() {
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) return "a program";
    std::wstring file(path, length);
    const std::size_t slash = file.find_last_of(L"\\/");
    if (slash != std::wstring::npos) file.erase(0, slash + 1);
    return utf8FromWide(file);
}

unsigned long currentProcessId() { return GetCurrentProcessId(); }

}  // namespace cv1::platform
