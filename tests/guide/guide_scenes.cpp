// The scenes of the operator's guide, one picture each, in the guide's order.

#include "guide_scenes.h"

#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "edid/edid_files.h"
#include "firmware/firmware_update.h"
#include "firmware/update_preparation.h"
#include "edid/edid_mend.h"
#include "gui/advice_words.h"
#include "gui/edid_build_dlg.h"
#include "gui/edid_details_dlg.h"
#include "resources/edid_editor_ids.h"
#include "resources/usb30_dialog_ids.h"
#include "transfer/transfer_texts.h"

namespace cv1::guide {

namespace M = gui::MainId;
namespace U = resources::Usb30DialogId;

void SceneWindows::clickOn(wxWindow& window, int id) {
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(window.FindWindow(id));
    window.GetEventHandler()->ProcessEvent(event);
}

void SceneWindows::select(int id, const std::string& entry) {
    auto* list = main.control<wxChoice>(id);
    const int position = list->FindString(wxString::FromUTF8(entry));
    list->SetSelection(position);
    wxCommandEvent event(wxEVT_CHOICE, id);
    event.SetEventObject(list);
    event.SetInt(position);
    main.GetEventHandler()->ProcessEvent(event);
}

void SceneWindows::type(int id, const std::string& text) { main.control<wxTextCtrl>(id)->SetValue(wxString::FromUTF8(text)); }

bool SceneWindows::labelIs(int id, const std::string& text) const {
    return main.FindWindow(id)->GetLabel().utf8_string() == text;
}

bool SceneWindows::progressShows(const std::string& text, int percent) const {
    gui::DialogProgress& progress = main.progressWindow();
    return progress.IsShown() && progress.text().utf8_string().starts_with(text) && progress.barPosition() >= percent;
}

void SceneWindows::picture(wxTopLevelWindow& window) {
    window.Raise();
    pictured_(window.GetTitle().utf8_string());
}

namespace {

using W = SceneWindows;

// Connected, "Load" pressed, and then `then` once the file's date shows.
std::vector<Step> LoadFirmware(W& w, std::function<void()> then) {
    return {{[&w] { return w.connected(); }, [&w] { w.click(M::Load); }},
            {[&w] { return !w.labelIs(M::Date, "Date:"); }, std::move(then)}};
}

// Connected, the firmware file loaded and "Update" pressed.
std::vector<Step> StartUpdate(W& w) {
    return LoadFirmware(w, [&w] { w.click(M::Update); });
}

// Connected, the file loaded, MODEL set to "DP Split" although the converter
// reports a "DP Emulator", and "Update" pressed.
std::vector<Step> UpdateAsTheOtherModel(W& w) {
    return LoadFirmware(w, [&w] {
        w.select(M::Model, modelName(Model::Split));
        w.click(M::Update);
    });
}

// The update stopped in the phase with this caption at `percent`, and the
// progress window showing it.
std::vector<Step> HoldUpdate(W& w, std::string caption, int percent) {
    StateCells& cells = w.state.cells;
    w.holdWhen([&cells, caption, percent] {
        return cells.ProgressCaption.get() == caption && cells.ProgressValue.load() >= percent;
    });
    std::vector<Step> steps = StartUpdate(w);
    steps.push_back({[&w, caption, percent] { return w.held() && w.progressShows(caption, percent); },
                     [&w] { w.picture(w.main.progressWindow()); }});
    return steps;
}

// The progress window caught at `text` with its bar at `percent` or beyond,
// and the operation stopped there.
std::vector<Step> HoldProgress(W& w, std::vector<Step> steps, std::string text, int percent) {
    steps.push_back({[&w, text, percent] { return w.progressShows(text, percent); },
                     [&w] { w.holdWhen([] { return true; }); }});
    steps.push_back({[&w] { return w.held(); }, [&w] { w.picture(w.main.progressWindow()); }});
    return steps;
}

std::vector<Step> PictureMainWhen(W& w, std::function<bool()> when) {
    return {{std::move(when), [&w] { w.picture(w.main); }}};
}

std::vector<Step> SetEdid(W& w, std::string entry) {
    return {{[&w] { return w.connected(); },
             [&w, entry] {
                 w.select(M::EdidList, entry);
                 w.click(M::EdidSet);
             }}};
}

// The editor showing and no operation running.
bool EditorIdle(W& w) { return w.main.editor().IsShown() && !w.state.session.arbiter().busy(); }

// Connected, the monitor on Out2 studied, and then `then` once the editor
// shows its EDID.
std::vector<Step> StudyOut2(W& w, std::function<void()> then) {
    return {{[&w] { return w.connected(); },
             [&w] {
                 w.select(M::OutPort, "Out2");
                 w.click(M::EdidStudy);
             }},
            {[&w] { return EditorIdle(w); }, std::move(then)}};
}

// `entry` set on the converter, the converter's EDID exported into the
// editor, and then `then` once the editor shows it.
std::vector<Step> SetAndExport(W& w, std::string entry, std::function<void()> then) {
    std::vector<Step> steps = SetEdid(w, std::move(entry));
    steps.push_back({[&w] { return w.op.saw(transfer::EdidOkText) && !w.state.session.arbiter().busy(); },
                     [&w] { w.click(M::EdidExport); }});
    steps.push_back({[&w] { return EditorIdle(w); }, std::move(then)});
    return steps;
}

// The editor's "Details" pressed.
void OpenDetails(W& w) { w.clickOn(w.main.editor(), resources::EdidEditorId::Details); }

// The details window showing, and then its button `id` pressed.
Step InDetailsClick(W& w, int id) {
    return {[&w] { return w.main.editor().details() != nullptr && w.main.editor().details()->IsShown(); },
            [&w, id] { w.clickOn(*w.main.editor().details(), id); }};
}

// The "USB 3.0" window opened and both its files loaded.
gui::CUsb30Dllg& Usb30WithFiles(W& w) {
    w.click(M::Usb30);
    gui::CUsb30Dllg& dialog = w.main.usb30();
    w.clickOn(dialog, U::LoadHub);
    w.clickOn(dialog, U::LoadPd);
    return dialog;
}

const std::string Demo = "demo-emulator.hex";

const std::string SilentBridgeText =
    "The bridge gives no chip version.\nUnplug the bridge and plug it in again; if it stays silent, try another USB "
    "port or cable.\ncv1 doctor checks the bridge step by step.";

}  // namespace

const std::vector<Scene>& AllScenes() {
    static const std::vector<Scene> scenes{
        {"main-not-connected", "emulator,absent", {}, {}, {},
         [](W& w) { return PictureMainWhen(w, [&w] { return w.labelIs(M::Indicator, "Connect..."); }); }},
        {"main-emulator", "emulator", {}, {}, {}, [](W& w) { return PictureMainWhen(w, [&w] { return w.connected(); }); }},
        {"main-split", "split", {}, {}, {}, [](W& w) { return PictureMainWhen(w, [&w] { return w.connected(); }); }},
        {"main-no-converter", "emulator,no-converter", {}, {}, {},
         [](W& w) { return PictureMainWhen(w, [&w] { return w.labelIs(M::Indicator, NoConverterCaption); }); }},
        // A bridge plugged in but silent: "Connect", and the window says what to do.
        {"main-silent-bridge", "emulator,silent", {}, SilentBridgeText, {}, [](W&) { return std::vector<Step>{}; }},
        // The connection round finds the converter in its boot loader and says so.
        {"main-no-firmware", "split,blank-flash", {}, NoFirmwareText, {}, [](W&) { return std::vector<Step>{}; }},
        {"firmware-loaded", "emulator", {Demo}, {}, {},
         [](W& w) { return LoadFirmware(w, [&w] { w.picture(w.main); }); }},
        {"firmware-confirm", "emulator", {Demo}, firmware::ConfirmText, {}, StartUpdate},
        {"firmware-model-question", "emulator", {Demo}, gui::UpdateModelQuestion({Model::Emulator, Model::Split}),
         {}, UpdateAsTheOtherModel},
        {"firmware-programming", "emulator", {Demo}, {}, {},
         [](W& w) { return HoldUpdate(w, firmware::ProgrammingCaption, 40); }},
        {"firmware-verifying", "emulator", {Demo}, {}, {},
         [](W& w) { return HoldUpdate(w, firmware::VerifyingCaption, 60); }},
        {"firmware-completed", "emulator", {Demo}, firmware::CompletedText, {}, StartUpdate},
        {"firmware-failed", "emulator,flip=0x100:0", {Demo},
         std::string(firmware::FailedText) + "\n" + firmware::ReadBackDiffersText, {}, StartUpdate},
        {"edid-customize", "emulator", {}, {}, {},
         [](W& w) {
             return std::vector<Step>{{[&w] { return w.connected(); },
                                       [&w] {
                                           w.select(M::EdidList, "Customize");
                                           w.type(M::CustomWidth, "2560");
                                           w.type(M::CustomHeight, "1440");
                                           w.type(M::CustomRate, "75");
                                           w.picture(w.main);
                                       }}};
         }},
        {"edid-set-progress", "emulator", {}, {}, {},
         [](W& w) { return HoldProgress(w, SetEdid(w, "1920x1080@60"), transfer::EdidUpdateText, 30); }},
        {"edid-set-ok", "emulator", {}, transfer::EdidOkText, {}, [](W& w) { return SetEdid(w, "1920x1080@60"); }},
        {"edid-set-usb-fail", "emulator,edid-never-ready", {}, transfer::UsbFailText, {},
         [](W& w) { return SetEdid(w, "1920x1080@60"); }},
        {"edid-study", "split", {}, {}, {},
         [](W& w) { return StudyOut2(w, [&w] { w.picture(w.main.editor()); }); }},
        {"edid-details", "split", {}, {}, {},
         [](W& w) {
             std::vector<Step> steps = StudyOut2(w, [&w] { OpenDetails(w); });
             steps.push_back(InDetailsClick(w, gui::EdidDetailsId::CompareStored));
             steps.push_back(
                 {[&w] {
                      return w.main.editor().details()->ComparisonSummary().rfind("Compared", 0) == 0 &&
                             !w.state.session.arbiter().busy();
                  },
                  [&w] { w.picture(*w.main.editor().details()); }});
             return steps;
         }},
        {"edid-mend", "emulator", {}, {}, {},
         [](W& w) {
             // The converter's own preset, read back and mended.
             std::vector<Step> steps = SetAndExport(w, "1920x1080@60", [&w] { OpenDetails(w); });
             steps.push_back(InDetailsClick(w, gui::EdidDetailsId::Mend));
             // Mended, the window shows the mended EDID, which has nothing left to mend.
             steps.push_back({[&w] {
                                  const edid::MendedEdid again = edid::MendEdid(w.main.editor().details()->ShownBytes());
                                  return again.sound() && again.steps.empty();
                              },
                              [&w] { w.picture(*w.main.editor().details()); }});
             return steps;
         }},
        {"edid-build", "emulator", {"monitor.txt"}, {}, {},
         [](W& w) {
             return std::vector<Step>{
                 {[] { return true; }, [&w] { w.click(M::EdidImport); }},
                 {[&w] { return w.main.editor().IsShown(); }, [&w] { OpenDetails(w); }},
                 InDetailsClick(w, gui::EdidDetailsId::Build),
                 {[&w] { return w.main.editor().details()->buildWindow() != nullptr; },
                  [&w] {
                      gui::EdidBuildDlg& build = *w.main.editor().details()->buildWindow();
                      static_cast<wxTextCtrl*>(build.FindWindow(gui::EdidBuildId::Timings))
                          ->SetValue("2560x1440@144:rb2\n1920x1080@60");
                      static_cast<wxTextCtrl*>(build.FindWindow(gui::EdidBuildId::Name))->SetValue("Studio 27");
                      static_cast<wxTextCtrl*>(build.FindWindow(gui::EdidBuildId::Size))->SetValue("597x336");
                      w.clickOn(build, gui::EdidBuildId::Build);
                  }},
                 {[&w] { return !w.main.editor().details()->buildWindow()->ResultText().empty(); },
                  [&w] { w.picture(*w.main.editor().details()->buildWindow()); }}};
         }},
        {"edid-export", "emulator", {}, {}, {},
         [](W& w) { return SetAndExport(w, "2560x1440@120", [&w] { w.picture(w.main.editor()); }); }},
        {"editor", "emulator", {"monitor.txt"}, {}, {},
         [](W& w) {
             return std::vector<Step>{{[] { return true; }, [&w] { w.click(M::EdidImport); }},
                                      {[&w] { return w.main.editor().IsShown(); }, [&w] { w.picture(w.main.editor()); }}};
         }},
        {"import-too-long", "emulator", {"too-long.bin"},
         std::string(edid::EdidFileErrMessage) + "\nthe file holds 5000 bytes; an EDID file may hold at most 4096", {},
         [](W& w) { return std::vector<Step>{{[] { return true; }, [&w] { w.click(M::EdidImport); }}}; }},
        {"usb30", "emulator", {"hub.bin", "pd.bin"}, {}, "version",
         [](W& w) {
             return std::vector<Step>{{[] { return true; },
                                       [&w] { w.clickOn(Usb30WithFiles(w), U::Scan); }},
                                      {[&w] { return !w.main.usb30().FindWindow(U::Version)->GetLabel().StartsWith("VER..."); },
                                       [&w] { w.picture(w.main.usb30()); }}};
         }},
        {"usb30-no-hub", "emulator", {}, "The hub tool printed no", "no-hub",
         [](W& w) {
             return std::vector<Step>{{[] { return true; },
                                       [&w] {
                                           w.click(M::Usb30);
                                           w.screen.setOwner(&w.main.usb30());
                                           w.clickOn(w.main.usb30(), U::Scan);
                                       }}};
         }},
        {"debug-question", "emulator", {"hub.bin", "pd.bin"}, "Debug runs the hub tool", "update-pass",
         [](W& w) {
             return std::vector<Step>{{[] { return true; },
                                       [&w] { Usb30WithFiles(w).Hide(); }},
                                      {[&w] { return w.connected(); }, [&w] { w.click(M::Debug); }}};
         }},
    };
    return scenes;
}

}  // namespace cv1::guide
