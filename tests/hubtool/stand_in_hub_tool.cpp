// Stands in for the hub and PD console tool in the tests: prints one of the
// scripts below, chosen by the environment variable CV1_STAND_IN_SCRIPT
// (as the tool's own output would differ with the hub and files attached),
// with a pause after every write so that each write reaches the reader as a
// pipe read of its own, as the real tool's lines do.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

struct Write {
    std::string text;
    bool toError = false;
};

using Script = std::vector<Write>;

// Waits until the reader has taken everything written so far, so that the
// next write starts a read of its own.
void waitUntilRead() {
#if defined(_WIN32)
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
#else
    for (int waited = 0; waited < 5000; ++waited) {
        int unread = 0;
        if (ioctl(STDOUT_FILENO, FIONREAD, &unread) != 0 || unread == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The reader has the bytes; give it time to finish with them.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
#endif
}

void put(const Write& write) {
    std::FILE* stream = write.toError ? stderr : stdout;
    std::fwrite(write.text.data(), 1, write.text.size(), stream);
    std::fflush(stream);
    waitUntilRead();
}

Script updateLines(const std::string& last) {
    return {{"VLI hub tool\r\n"},
            {"Hub[1]_FW_Update_Start...\r\n"},
            {"    erasing...\r\n"},
            {"    Writing...\r\n"},
            {"    Checking..\r\n"},
            {"PD_FW_Update_Start...\r\n"},
            {"    Write_FW_to_30000 ...\r\n"},
            {"    Write_FW_to_20000 ...\r\n"},
            {last}};
}

std::map<std::string, Script> scripts() {
    std::map<std::string, Script> all;
    all["version"] = {{"Device found\r\n"}, {"Hub[1] FW Version is 0123\r\n"}, {"PD FW Version is 0A0B0C0D0E0\r\n"}};
    all["version-without-pd"] = {{"Device found\r\n"}, {"Hub[1] FW Version is 0123\r\n"}};
    all["version-split"] = {{"Hub[1] FW Ver"}, {"sion is 0456\r\nPD FW Vers"}, {"ion is 0A0B0C0D0E0\r\n"}};
    all["no-hub"] = {{"No device\r\n"}, {"PD FW Version is 0A0B0C0D0E0\r\n"}};
    all["update-pass"] = updateLines("Return_Value = 0x1\r\n");
    all["update-fail"] = updateLines("Return_Value = 0x0\r\n");
    all["update-pass-without-line-end"] = updateLines("Return_Value = 0x1");
    Script middle = updateLines("Return_Value = 0x1\r\n");
    middle.push_back({"Done\r\n"});
    all["pass-in-the-middle"] = middle;
    all["two-lines-in-one-write"] = {{"\r\n\n    erasing...\r\n    Writing...\r\n"}};
    Script many;
    for (int i = 0; i < 103; ++i) many.push_back({"    Writing...\r\n"});
    many.push_back({"Return_Value = 0x1\r\n"});
    all["many-lines"] = many;
    all["error-stream"] = {{"Hub[1]_FW_Update_Start...\r\n"}, {"Return_Value = 0x1\r\n", true}};
    all["garbage"] = {{std::string("\xFF\xFE\x00\x01 bin\x80" "ary\r\n", 14)}, {"Return_Value = 0x1\r\n"}};
    all["silent"] = {};
    return all;
}

// Ten megabytes without a line the reader knows, then the passing line.
void flood() {
    const std::string line(1000, 'x');
    for (int i = 0; i < 10 * 1024; ++i) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputs("\r\n", stdout);
    }
    std::fputs("Return_Value = 0x1\r\n", stdout);
    std::fflush(stdout);
}

// Every run adds its arguments as one line to the file that
// CV1_STAND_IN_TRACE names, so that tests see which runs happened.
void trace(int argc, char** argv) {
    const char* file = std::getenv("CV1_STAND_IN_TRACE");
    if (file == nullptr) return;
    std::FILE* out = std::fopen(file, "ab");
    if (out == nullptr) return;
    std::string line = "run:";
    for (int i = 1; i < argc; ++i) line += std::string(" ") + argv[i];
    std::fprintf(out, "%s\n", line.c_str());
    std::fclose(out);
}

// What the program was given: its arguments and whether standard input is
// empty, in one line each.
void probe(int argc, char** argv) {
    std::string arguments = "arguments:";
    for (int i = 1; i < argc; ++i) arguments += std::string(" ") + argv[i];
    std::printf("%s\r\n", arguments.c_str());
    char byte = 0;
    const std::size_t got = std::fread(&byte, 1, 1, stdin);
    std::printf("input: %s\r\n", got == 0 ? "none" : "some");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
    // Line ends go out as written, "\r\n" and all.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    trace(argc, argv);
    const char* chosen = std::getenv("CV1_STAND_IN_SCRIPT");
    const std::string name = chosen != nullptr ? chosen : "";
    if (name == "exit-at-once") return 7;
    if (name == "flood") {
        flood();
        return 0;
    }
    if (name == "probe") {
        probe(argc, argv);
        return 0;
    }
    if (name == "crash") {
        put({"    erasing...\r\n"});
        std::abort();
    }
    const auto all = scripts();
    const auto script = all.find(name);
    if (script == all.end()) {
        std::fprintf(stderr, "stand-in hub tool: no script called \"%s\"\n", name.c_str());
        return 3;
    }
    for (const Write& write : script->second) put(write);
    return 0;
}
