// Where a bare library name is looked for on Windows. The bridge library is
// loaded by its bare name (CH341DLLA64.DLL, CH341DLL.DLL); a copy planted in the current
// directory (the folder a file was opened from, a download folder) must never
// be the one that runs.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/dynamic_library.h"
#include "platform/utf8_path.h"

namespace fs = std::filesystem;
using cv1::platform::DynamicLibrary;
using cv1::platform::utf8FromPath;

namespace {

using GetVerIC = unsigned long(__stdcall*)(unsigned long);

fs::path executableFolder() {
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
    return fs::path(std::wstring(buffer, length)).parent_path();
}

// The probe library answers CH341GetVerIC with 0x30, so a test can tell that
// the library it got is the one it placed.
unsigned long answerOf(const DynamicLibrary& library) {
    auto entry = reinterpret_cast<GetVerIC>(library.symbol("CH341GetVerIC"));
    return entry != nullptr ? entry(0) : 0;
}

class LibrarySearch : public testing::Test {
protected:
    void SetUp() override {
        const std::string unique = std::to_string(std::random_device{}());
        // A name no system folder holds, so only the copies made here can match.
        name = "cv1probe" + unique + ".dll";
        scratch = fs::temp_directory_path() / ("cv1-library-search-" + unique);
        fs::create_directories(scratch / "empty");
        previousDirectory = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(previousDirectory);
        std::error_code ignored;
        for (const auto& copy : copies) fs::remove(copy, ignored);
        fs::remove_all(scratch, ignored);
    }

    fs::path place(const fs::path& folder) {
        fs::create_directories(folder);
        const fs::path copy = folder / name;
        fs::copy_file(CV1_PROBE_LIBRARY, copy, fs::copy_options::overwrite_existing);
        copies.push_back(copy);
        return copy;
    }

    std::string name;
    fs::path scratch;
    fs::path previousDirectory;
    std::vector<fs::path> copies;
};

TEST_F(LibrarySearch, BareNamePlantedInCurrentDirectoryIsNotLoaded) {
    place(scratch);
    fs::current_path(scratch);

    DynamicLibrary library = DynamicLibrary::load(name);
    EXPECT_FALSE(library.loaded());
    EXPECT_NE(library.error().find(name), std::string::npos) << library.error();

    // The plain search of LoadLibrary does take it from here: the planted copy
    // is a real threat on this system, and the restricted search is what
    // keeps it out.
    HMODULE plain = LoadLibraryW(fs::path(name).c_str());
    EXPECT_NE(plain, nullptr) << "the planted copy should be reachable by the unrestricted search";
    if (plain != nullptr) FreeLibrary(plain);
}

TEST_F(LibrarySearch, BareNameBesideTheExecutableIsLoaded) {
    place(executableFolder());
    fs::current_path(scratch / "empty");

    DynamicLibrary library = DynamicLibrary::load(name);
    ASSERT_TRUE(library.loaded()) << library.error();
    EXPECT_EQ(answerOf(library), 0x30u);
}

TEST_F(LibrarySearch, MissingLibraryIsReportedInWords) {
    DynamicLibrary library = DynamicLibrary::load(name);
    EXPECT_FALSE(library.loaded());
    EXPECT_EQ(library.error().find(name), 0u) << library.error();
    EXPECT_NE(library.error().find("(error 126)"), std::string::npos) << library.error();
    EXPECT_EQ(library.error().find('\n'), std::string::npos) << "one line for the operator";
    EXPECT_EQ(library.symbol("CH341GetVerIC"), nullptr);
}

TEST_F(LibrarySearch, NameThatIsNotUtf8IsRefusedNotGuessed) {
    DynamicLibrary library = DynamicLibrary::load("cv1probe\xff.dll");
    EXPECT_FALSE(library.loaded());
    EXPECT_NE(library.error().find("UTF-8"), std::string::npos) << library.error();
}

// A name with a folder part loads exactly that file, also from a folder whose
// name is outside the ANSI code page and also when the folder is relative to
// the current directory.
struct PathForm {
    const char* label;
    std::string (*spell)(const fs::path& folder, const std::string& name);
};

const PathForm pathForms[] = {
    {"AbsoluteBackslashes", [](const fs::path& folder, const std::string& name) {
         return utf8FromPath((folder / name).make_preferred());
     }},
    {"AbsoluteForwardSlashes", [](const fs::path& folder, const std::string& name) {
         return utf8FromPath((folder / name).generic_u8string());
     }},
    {"RelativeToCurrentDirectory", [](const fs::path& folder, const std::string& name) {
         return utf8FromPath(folder.filename() / name);
     }},
};

void PrintTo(const PathForm& form, std::ostream* out) { *out << form.label; }

class LibraryPath : public LibrarySearch, public testing::WithParamInterface<PathForm> {};

TEST_P(LibraryPath, LoadsThatFile) {
    const fs::path folder = scratch / cv1::platform::pathFromUtf8("Prüfung 測試");
    place(folder);
    fs::current_path(scratch);

    const std::string spelled = GetParam().spell(folder, name);
    DynamicLibrary library = DynamicLibrary::load(spelled);
    ASSERT_TRUE(library.loaded()) << spelled << ": " << library.error();
    EXPECT_EQ(answerOf(library), 0x30u);
}

INSTANTIATE_TEST_SUITE_P(Forms, LibraryPath, testing::ValuesIn(pathForms),
                         [](const testing::TestParamInfo<PathForm>& info) { return std::string(info.param.label); });

}  // namespace
