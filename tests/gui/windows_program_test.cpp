// What only the Windows build has: the item in the real system menu (and no
// right-click stand-in), the program icon as a resource and what the manifest
// asks of Windows. The test program links the same resources as
// ZorvanC_V1.exe.

// <windows.h> the way wx needs it (Unicode), before anything else includes it.
#include <wx/msw/wrapwin.h>
#include <wx/testing.h>

#include <cwctype>
#include <set>
#include <string>

#include "gui_fixture.h"

namespace cv1::test {
namespace {

class WindowsMainWindow : public MainWindowFixture {};

std::wstring MenuText(HMENU menu, UINT position) {
    wchar_t text[256] = {};
    GetMenuStringW(menu, position, text, static_cast<int>(std::size(text)), MF_BYPOSITION);
    return text;
}

TEST_F(WindowsMainWindow, SystemMenuEndsWithASeparatorAndTheEditorItem) {
    start();
    HMENU menu = GetSystemMenu(window->GetHWND(), FALSE);
    ASSERT_NE(menu, nullptr);
    const int count = GetMenuItemCount(menu);
    ASSERT_GE(count, 2);
    EXPECT_TRUE(GetMenuState(menu, count - 2, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(GetMenuItemID(menu, count - 1), 0x0010u);
    EXPECT_EQ(MenuText(menu, count - 1), std::wstring(L"关于 ZorvanC_V1(&A)..."));
}

// The second, modal EDID editor, closed with OK.
class ExpectModalEditor : public wxExpectModalBase<gui::CAboutDlg, ExpectModalEditor> {
public:
    explicit ExpectModalEditor(gui::CAboutDlg* modeless) : modeless_(modeless) {}

protected:
    int OnInvoked(gui::CAboutDlg* editor) const override {
        EXPECT_NE(editor, modeless_);
        return wxID_OK;
    }

private:
    gui::CAboutDlg* modeless_;
};

TEST_F(WindowsMainWindow, ChoosingTheSystemMenuItemOpensAModalEditor) {
    start();
    // Windows keeps the low four bits of the command for itself and may set
    // them; the item must still be recognised.
    for (WPARAM command : {WPARAM{0x0010}, WPARAM{0x0013}}) {
        wxTEST_DIALOG(SendMessageW(window->GetHWND(), WM_SYSCOMMAND, command, 0),
                      ExpectModalEditor(&window->editor()).Describe("the EDID editor"));
    }
    EXPECT_FALSE(window->editor().IsShown());
}

TEST_F(WindowsMainWindow, RightClickOpensNoMenu) {
    start();
    wxContextMenuEvent rightClick(wxEVT_CONTEXT_MENU, window->GetId(), wxPoint(20, 20));
    rightClick.SetEventObject(window);
    EXPECT_FALSE(window->GetEventHandler()->ProcessEvent(rightClick));
}

TEST(WindowsResources, ProgramIconComesIn32And16Pixels) {
    HMODULE program = GetModuleHandleW(nullptr);
    HRSRC group = FindResourceW(program, MAKEINTRESOURCEW(128), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    ASSERT_NE(group, nullptr) << "no icon 128 in the program";
    const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(program, group)));
    ASSERT_NE(directory, nullptr);
    // A group is three 16-bit words (the third is the count), then 14 bytes
    // per image whose first byte is its width.
    const WORD images = *reinterpret_cast<const WORD*>(directory + 4);
    std::set<int> widths;
    for (WORD i = 0; i < images; ++i) widths.insert(directory[6 + 14 * i]);
    EXPECT_EQ(widths, (std::set<int>{16, 32}));
    EXPECT_NE(LoadImageW(program, MAKEINTRESOURCEW(128), IMAGE_ICON, 16, 16, 0), nullptr);
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(c));
    return text;
}

// A windowsSettings value of the program's manifest as Windows read it.
std::wstring ManifestSetting(const wchar_t* space, const wchar_t* name) {
    wchar_t value[64] = {};
    SIZE_T written = 0;
    if (!QueryActCtxSettingsW(0, nullptr, space, name, value, std::size(value), &written)) return L"(none)";
    return value;
}

TEST(WindowsResources, ManifestSelectsCommonControlsSix) {
    // Version 6 lives side by side, under WinSxS; without the manifest the
    // system folder's version 5 is the one loaded.
    HMODULE controls = GetModuleHandleW(L"comctl32.dll");
    ASSERT_NE(controls, nullptr);
    wchar_t path[MAX_PATH * 2] = {};
    GetModuleFileNameW(controls, path, static_cast<DWORD>(std::size(path)));
    const std::wstring loaded = Lower(path);
    EXPECT_NE(loaded.find(L"\\winsxs\\"), std::wstring::npos) << "comctl32 from " << wxString(path);
    EXPECT_NE(loaded.find(L"common-controls_6595b64144ccf1df_6.0."), std::wstring::npos) << wxString(path);
}

TEST(WindowsResources, ManifestAsksForSystemDpiAwareness) {
    EXPECT_EQ(ManifestSetting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"), L"true");
    EXPECT_EQ(ManifestSetting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"), L"system");
}

}  // namespace
}  // namespace cv1::test
