// GoogleTest main for the window tests: starts wx without running its main
// loop, so tests build windows and send them events directly.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstring>
#include <iostream>

namespace {

// A failed wx assertion would open a modal box and stall the run; make it a
// test failure instead.
void FailOnAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message) {
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wx assertion \"" << condition.utf8_str().data() << "\" in " << function.utf8_str().data() << ": "
        << message.utf8_str().data();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (as ctest's discovery does) needs no display.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::cerr << "cv1_gui_tests: wx could not start (is there a display? run under xvfb-run)\n";
        return 1;
    }
    wxSetAssertHandler(FailOnAssert);
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
