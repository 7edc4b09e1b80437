#include "platform/console_text.h"

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <streambuf>

#include "platform/console_write_windows.h"
#include "platform/wide_text_windows.h"

namespace cv1::platform {

std::size_t wholeCharacters(std::string_view text) {
    // A lead byte among the last three whose sequence runs past the end.
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? text.size() - back : text.size();
    }
    return text.size();
}

void writeToConsole(void* console, std::string_view text) {
    if (text.empty()) return;
    // Without MB_ERR_INVALID_CHARS, bytes that are not UTF-8 become U+FFFD.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) return;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    DWORD written = 0;
    WriteConsoleW(static_cast<HANDLE>(console), wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

namespace {

// A stream buffer that writes to a console with WriteConsoleW, a whole
// character at a time.
class ConsoleBuffer final : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) {}
    ~ConsoleBuffer() override { sync(); }

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) pending_ += traits_type::to_char_type(c);
        if (pending_.size() >= FlushAt) writeWhole();
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        pending_.append(text, static_cast<std::size_t>(count));
        if (pending_.size() >= FlushAt) writeWhole();
        return count;
    }
    int sync() override {
        writeWhole();
        return 0;
    }

private:
    static constexpr std::size_t FlushAt = 4096;

    void writeWhole() {
        const std::size_t whole = wholeCharacters(pending_);
        writeToConsole(console_, std::string_view(pending_).substr(0, whole));
        pending_.erase(0, whole);
    }

    HANDLE console_;
    std::string pending_;
};

HANDLE consoleBehind(std::FILE* stream) {
    const int descriptor = _fileno(stream);
    if (descriptor < 0) return nullptr;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0 ? handle : nullptr;
}

}  // namespace

struct ConsoleTextOutput::Streams {
    // One stream's buffer while a console stands behind it, and the one it replaced.
    struct Taken {
        std::ostream* stream = nullptr;
        std::streambuf* previous = nullptr;
        std::unique_ptr<ConsoleBuffer> buffer;
        std::ios_base::fmtflags flags{};
    };
    Taken out;
    Taken err;

    static void take(Taken& taken, std::ostream& stream, std::FILE* file) {
        const HANDLE console = consoleBehind(file);
        if (console == nullptr) return;
        stream.flush();
        std::fflush(file);
        taken.stream = &stream;
        taken.buffer = std::make_unique<ConsoleBuffer>(console);
        taken.previous = stream.rdbuf(taken.buffer.get());
        // Written through at once, as the C runtime's streams are on a
        // console, so that what goes to std::cout and std::cerr stays in
        // the order it was written.
        taken.flags = stream.setf(std::ios_base::unitbuf);
    }
    static void give(Taken& taken) {
        if (taken.stream == nullptr) return;
        taken.stream->flush();
        taken.stream->rdbuf(taken.previous);
        taken.stream->flags(taken.flags);
    }
};

ConsoleTextOutput::ConsoleTextOutput() : streams_(std::make_unique<Streams>()) {
    Streams::take(streams_->out, std::cout, stdout);
    Streams::take(streams_->err, std::cerr, stderr);
}

ConsoleTextOutput::~ConsoleTextOutput() {
    Streams::give(streams_->err);
    Streams::give(streams_->out);
}

std::string utf8FromConsoleOutput(std::string_view bytes) {
    if (bytes.empty()) return {};
    const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), length);
    return utf8FromWide(wide);
}

std::string consoleTextFromUtf8(std::string_view text) {
    const std::wstring wide = wideFromUtf8(text);
    if (wide.empty()) return {};
    BOOL lossy = FALSE;
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, &lossy);
    if (length <= 0 || lossy)
        throw std::invalid_argument("\"" + std::string(text) +
                                    "\" has characters that this computer's code page cannot hold");
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), narrow.data(),
                        length, nullptr, nullptr);
    return narrow;
}

int openForReadingCause(const std::filesystem::path& file) {
    std::FILE* stream = _wfopen(file.c_str(), L"rb");
    if (stream == nullptr) return errno;
    std::fclose(stream);
    std::error_code error;
    return std::filesystem::is_directory(file, error) ? EISDIR : 0;
}

}  // namespace cv1::platform
