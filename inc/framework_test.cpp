// The framework run with a small dialog module of the tests' own ("TV"): a page with a
// combo box and an Advanced... button, a modal dialog of shape A and one of shape B, each
// described by its table of handlers.
#include "framework.h"

#include "testsupport/leak_check.h"
#include "testsupport/script_run.h"
#include "testsupport/templates.h"

#include "linvhost/loader.h"
#include "linvhost/resources.h"
#include "linvhost/resourceset.h"
#include "linvhost/testhooks/resources.h"
#include "linvhost/ui.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

// The shared code refers to the library's instance handle; this program is its library.
HINSTANCE gHInstance = nullptr;

namespace {

constexpr uint16_t kPageTemplate = 600;
constexpr uint16_t kModalA = 601;
constexpr uint16_t kModalB = 602;
constexpr uint32_t kTV_HelpContext = 2000;

struct _TV_Model {
    uint32_t value;
};

struct _TV_ViewClass {
    HWND hWnd;
    _TV_Model* model; // owned by a page's view, borrowed by a modal one
};

// The help of the tests' records, found by FW_DisplayHelp as a library's own would be.
void Model_DisplayHelp(_TV_Model*, HWND hwnd, uint32_t section) {
    WinHelp(hwnd, "zelnet.hlp", HELP_CONTEXT, section);
}

_TV_ViewClass* klpView = nullptr; // the view most recently built
int16_t kTV_Ctrl_PageRecurse = 0;

std::vector<std::string> gInner; // messages the page's inner procedure got
int gDestructed = 0, gApplied = 0, gSaved = 0, gVerifies = 0, gReleases = 0;
int gRefusals = 0;                       // verifications still to refuse
std::vector<_TV_ViewClass*> gEarlyViews; // the views the font and measure handlers got
HFONT gFontAtInit = nullptr, gFontWithoutView = nullptr;
LRESULT gKeyAnswer = 0, gNotifyAnswer = 0;
std::function<void(_TV_ViewClass*)> gOnInitModal; // what a test does in the modal's init

void TV_View_Constructor(_TV_ViewClass** lpthis, _TV_Model* model) {
    *lpthis = static_cast<_TV_ViewClass*>(LocalAlloc(LMEM_ZEROINIT, sizeof(_TV_ViewClass)));
    if (*lpthis) {
        (*lpthis)->model = model;
        klpView = *lpthis;
    }
}

// Frees the view and the model it holds (a page's view owns its model).
void TV_View_Destructor(_TV_ViewClass** lpthis) {
    if (*lpthis == nullptr)
        return;
    ++gDestructed;
    if ((*lpthis)->model)
        LocalFree((*lpthis)->model);
    LocalFree(*lpthis);
    *lpthis = nullptr;
}

void TV_Detach(_TV_ViewClass* self) {
    self->model = nullptr;
}

int16_t TV_Ctrl_VerifySettings(_TV_ViewClass* self) {
    ++gVerifies;
    if (gRefusals == 0)
        return 1;
    --gRefusals;
    MessageBox(self->hWnd, "The value is not valid.", "Invalid Settings", 0x30);
    return 0;
}
void TV_Ctrl_OnApply(_TV_ViewClass* self) {
    ++gApplied;
    self->model->value += 1;
}
void TV_Ctrl_ApplyAndSave(_TV_ViewClass* self) {
    TV_Ctrl_OnApply(self);
    ++gSaved;
}

int16_t TV_Ctrl_OnCommandModal(_TV_ViewClass* self, WPARAM wParam, LPARAM) {
    if (LOWORD(wParam) == 1306) {
        FW_DisplayHelp(self, kTV_HelpContext);
        return 0;
    }
    int16_t r = FW_ModalOkCancel(self, wParam, TV_Ctrl_VerifySettings, TV_Ctrl_OnApply);
    return r < 0 ? 0 : r;
}

// Shape A with detaching: the modal dialog borrows the page's model.
const _FW_DialogMessages<_TV_ViewClass> kTV_Ctrl_MessagesA = {
    .onInitDialog =
        [](_TV_ViewClass* self) {
            if (gOnInitModal)
                gOnInitModal(self);
        },
    .onCommand = TV_Ctrl_OnCommandModal,
    .destructor = TV_View_Destructor,
    .detach = TV_Detach,
};

int16_t TV_Ctrl_DialogProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return FW_DialogProc(hWnd, msg, wParam, lParam, kTV_Ctrl_MessagesA);
}

// Shape B: an owner-drawn list whose font and measure messages come before initialisation.
const _FW_DialogMessages<_TV_ViewClass> kTV_Ctrl_MessagesB = {
    .onInitDialog =
        [](_TV_ViewClass* self) {
            for (int i = 0; i < 3; ++i)
                SendDlgItemMessage(self->hWnd, 1003, LB_ADDSTRING, 0, i);
        },
    .onCommand = TV_Ctrl_OnCommandModal,
    .destructor = TV_View_Destructor,
    .ownerDraw =
        {
            .onDrawItem = [](_TV_ViewClass*, DRAWITEMSTRUCT*) -> int16_t { return 1; },
            .onMeasureItem =
                [](_TV_ViewClass* self, MEASUREITEMSTRUCT* mis) {
                    gEarlyViews.push_back(self);
                    mis->itemHeight = 15;
                },
            .onVKeyToItem = [](_TV_ViewClass*, UINT, HWND, uint16_t) -> int16_t { return -1; },
            .onSetFont = [](_TV_ViewClass* self, HFONT, uint16_t) { gEarlyViews.push_back(self); },
        },
    .lastBuilt = [] { return klpView; },
};

int16_t TV_Ctrl_DialogProcB(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return FW_DialogProc(hWnd, msg, wParam, lParam, kTV_Ctrl_MessagesB);
}

// The page's handlers.
LRESULT TV_Ctrl_OnInitPage(_TV_ViewClass* self, HWND, LPARAM) {
    gFontAtInit = reinterpret_cast<HFONT>(SendMessage(self->hWnd, WM_GETFONT, 0, 0));
    // A message reaching the wrapper while slot 8 is empty gets default processing.
    SetWindowLong(self->hWnd, DWL_USER, 0);
    gFontWithoutView = reinterpret_cast<HFONT>(SendMessage(self->hWnd, WM_GETFONT, 0, 0));
    SetWindowLong(self->hWnd, DWL_USER, reinterpret_cast<LONG_PTR>(self));
    gKeyAnswer = SendMessage(self->hWnd, WM_VKEYTOITEM, VK_DOWN, 0);
    tagNMHDR nm{self->hWnd, 0, 77};
    gNotifyAnswer = SendMessage(self->hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
    return 1;
}

void TV_Ctrl_OnCommandPage(_TV_ViewClass* self, uint16_t id, HWND, uint16_t) {
    if (id != 1308)
        return;
    // Advanced...: a modal dialog on the page's own model.
    _TV_ViewClass* modal = nullptr;
    TV_View_Constructor(&modal, self->model);
    FW_RunModalDialog(modal, kModalA, self->hWnd, TV_Ctrl_DialogProc, TV_View_Destructor);
}

LRESULT TV_Ctrl_OnNotify(_TV_ViewClass* self, WPARAM, const tagNMHDR* nm) {
    if (nm->code == 77)
        return 7;
    return FW_PageOnNotify(self, nm, TV_Ctrl_VerifySettings, TV_Ctrl_ApplyAndSave);
}

const _FW_PageMessages<_TV_ViewClass> kTV_Ctrl_PageMessages = {
    .onInitDialog = TV_Ctrl_OnInitPage,
    .onCommand = TV_Ctrl_OnCommandPage,
    .onNotify = TV_Ctrl_OnNotify,
    .ownerDraw = {.onVKeyToItem = [](_TV_ViewClass*, UINT, HWND, uint16_t) -> int16_t {
        return -1;
    }},
};

// The page's inner procedure: records the message, then dispatches.
LRESULT TV_Ctrl_PageProc(_TV_ViewClass* self, UINT msg, WPARAM wParam, LPARAM lParam) {
    gInner.push_back(std::to_string(msg));
    return FW_PageDlgProc(self, msg, wParam, lParam, &kTV_Ctrl_PageRecurse, kTV_Ctrl_PageMessages);
}

int16_t TV_Ctrl_PageWrapper(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return FW_PageDlgProcWrapper<_TV_ViewClass>(hWnd, msg, wParam, lParam, &kTV_Ctrl_PageRecurse,
                                                TV_Ctrl_PageProc);
}

uint16_t TV_Ctrl_PageCallback(HWND, UINT msg, _PROPSHEETPAGE* ppsp) {
    if (msg == PSPCB_RELEASE)
        ++gReleases;
    return FW_PageCallback(msg, ppsp, TV_View_Destructor);
}

// The add function of a one-page sheet; refuses a second page.
int16_t AddPage(HPROPSHEETPAGE hpage, LPARAM lParam) {
    auto* h = reinterpret_cast<_PROPSHEETHEADER*>(lParam);
    if (h->nPages > 0)
        return 0;
    h->phpage[h->nPages++] = hpage;
    return 1;
}

using testutil::Control;

// A template of the tests' module; the page's template is a child dialog, as a page is.
linvhost::res::DialogTemplate Template(uint16_t id, const char* caption,
                                       std::vector<linvhost::res::ControlTemplate> controls,
                                       bool page = false) {
    linvhost::res::DialogTemplate d = testutil::Dialog(id, caption, std::move(controls));
    if (page)
        d.style = DS_SETFONT | WS_CHILD;
    return d;
}

// A settings list of the tests: rates with their texts.
const _ValStrresTable kTV_Rates[] = {{75, 200}, {110, 201}, {135, 202}, {150, 203}, {300, 204}};
const std::pair<uint16_t, const char*> kRateTexts[] = {
    {200, "75"}, {201, "110"}, {202, "135"}, {203, "150"}, {204, "300"}};

class FrameworkTest : public testutil::LeakCheckedTest {
  protected:
    void SetUp() override {
        linvhost::res::ResourceSet r;
        r.dialogs.push_back(Template(kPageTemplate, "Port Properties",
                                     {Control(1301, "COMBOBOX", CBS_DROPDOWN),
                                      Control(1308, "BUTTON", BS_PUSHBUTTON, "&Advanced...")},
                                     true));
        r.dialogs.push_back(Template(kModalA, "Advanced Settings",
                                     {Control(1302, "COMBOBOX", CBS_DROPDOWNLIST),
                                      Control(1, "BUTTON", BS_DEFPUSHBUTTON, "OK"),
                                      Control(2, "BUTTON", BS_PUSHBUTTON, "Cancel"),
                                      Control(1306, "BUTTON", BS_PUSHBUTTON, "&Help")}));
        for (const auto& [id, text] : kRateTexts)
            r.strings.push_back({id, text});
        r.dialogs.push_back(Template(
            kModalB, "Copy Port Settings",
            {Control(1002, "COMBOBOX", CBS_DROPDOWNLIST),
             Control(1003, "LISTBOX",
                     LBS_OWNERDRAWFIXED | LBS_MULTIPLESEL | LBS_NOTIFY | LBS_WANTKEYBOARDINPUT),
             Control(1, "BUTTON", BS_DEFPUSHBUTTON, "OK"),
             Control(2, "BUTTON", BS_PUSHBUTTON, "Cancel")}));
        savedInstance = gHInstance;
        gHInstance = linvhost::res::CreateTestModule(std::move(r));
        gInner.clear();
        gEarlyViews.clear();
        gDestructed = gApplied = gSaved = gVerifies = gReleases = 0;
        gRefusals = 0;
        gOnInitModal = nullptr;
    }
    void TearDown() override {
        linvhost::res::DestroyTestModule(gHInstance);
        gHInstance = savedInstance;
        EXPECT_EQ(kTV_Ctrl_PageRecurse, 0);
        testutil::LeakCheckedTest::TearDown();
    }
    _TV_Model* NewModel() {
        return static_cast<_TV_Model*>(LocalAlloc(LMEM_ZEROINIT, sizeof(_TV_Model)));
    }
    // Builds a page over a new model and runs it in a one-page sheet under `script`.
    INT_PTR RunPage(const std::string& script, std::string* transcript = nullptr) {
        _TV_ViewClass* view = nullptr;
        TV_View_Constructor(&view, NewModel());
        HPROPSHEETPAGE pages[1] = {};
        _PROPSHEETHEADER h{
            PROPSHEETHEADER_V1_SIZE, PSH_PROPTITLE, nullptr, gHInstance, "Test Port", 0, 0, pages};
        EXPECT_EQ(FW_DisplaySheet(view, PSP_USECALLBACK, kPageTemplate, nullptr,
                                  TV_Ctrl_PageWrapper, TV_Ctrl_PageCallback, AddPage,
                                  reinterpret_cast<LPARAM>(&h)),
                  1);
        testutil::ScriptRun run(script, "page.ui");
        INT_PTR result = PropertySheet(&h);
        auto error = run.Error();
        EXPECT_FALSE(error) << *error;
        if (transcript)
            *transcript = run.transcript.str();
        return result;
    }
    HINSTANCE savedInstance = nullptr;
};

TEST_F(FrameworkTest, PageWrapperAnswersAndGuard) {
    EXPECT_EQ(RunPage("cancel"), 0);
    // The font message came before the initialise message: default processing, not the
    // inner procedure. Then the sheet's notifications; destroy goes to the inner procedure.
    EXPECT_EQ(gInner, (std::vector<std::string>{"272", "49", "46", "78", // init and its sends
                                                "78", "273",             // activated, focus
                                                "273", "78", "2"}));     // cancel: reset
    EXPECT_NE(gFontAtInit, nullptr);          // a pointer answer through slot 0
    EXPECT_EQ(gFontWithoutView, gFontAtInit); // also without a view in slot 8
    EXPECT_EQ(gKeyAnswer, -1);                // returned directly
    EXPECT_EQ(gNotifyAnswer, 7);              // through slot 0
    EXPECT_EQ(gReleases, 1);
    EXPECT_EQ(gDestructed, 1); // the page's release destroyed the view and its model
}

TEST_F(FrameworkTest, PageAppliesOnlyAfterVerification) {
    struct Case {
        int refusals;
        const char* script;
        INT_PTR result;
        int verifies, applied, saved;
    };
    const std::vector<Case> cases = {
        {0, "ok", 1, 1, 1, 1},
        {0, "apply\ncancel", 0, 1, 1, 1}, // what was applied stays applied
        {1, "ok\nexpect message \"The value\"\nanswer ok\nok", 1, 2, 1, 1},
        {1, "ok\nanswer ok\ncancel", 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        gVerifies = gApplied = gSaved = gDestructed = 0;
        gRefusals = c.refusals;
        EXPECT_EQ(RunPage(c.script), c.result);
        EXPECT_EQ(gVerifies, c.verifies);
        EXPECT_EQ(gApplied, c.applied);
        EXPECT_EQ(gSaved, c.saved);
        EXPECT_EQ(gDestructed, 1); // released once, with its model
    }
}

TEST_F(FrameworkTest, RefusedPageLeavesTheViewToTheCaller) {
    _TV_ViewClass* view = nullptr;
    TV_View_Constructor(&view, NewModel());
    HPROPSHEETPAGE pages[1] = {};
    _PROPSHEETHEADER full{PROPSHEETHEADER_V1_SIZE,
                          PSH_PROPTITLE,
                          nullptr,
                          gHInstance,
                          "x",
                          1,
                          0,
                          pages}; // already holds a page: the add function refuses
    EXPECT_EQ(FW_DisplaySheet(view, PSP_USECALLBACK, kPageTemplate, nullptr, TV_Ctrl_PageWrapper,
                              TV_Ctrl_PageCallback, AddPage, reinterpret_cast<LPARAM>(&full)),
              0);
    EXPECT_EQ(gReleases, 1);   // the host reported the release once...
    EXPECT_EQ(gDestructed, 0); // ...and the view is still the caller's
    EXPECT_NE(view->model, nullptr);
    TV_View_Destructor(&view);
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(gDestructed, 1);

    // A page that cannot be created: no page, the view untouched.
    TV_View_Constructor(&view, NewModel());
    EXPECT_EQ(FW_DisplaySheet(view, PSP_USECALLBACK, 999, nullptr, TV_Ctrl_PageWrapper,
                              TV_Ctrl_PageCallback, AddPage, 0),
              0);
    TV_View_Destructor(&view);
    EXPECT_EQ(gDestructed, 2);
}

TEST_F(FrameworkTest, ModalDialogBorrowsThePageModelAndFreesOnlyItsView) {
    // Advanced... opens the shape A dialog twice: Cancel, then OK.
    EXPECT_EQ(RunPage("click 1308\nexpect title \"Advanced Settings\"\ncancel\n"
                      "click 1308\nok\ncancel"),
              0);
    EXPECT_EQ(gApplied, 1); // the modal OK applied to the borrowed model
    EXPECT_EQ(gSaved, 0);   // the sheet was cancelled
    // Two modal views and the page's view; the model went once, with the page.
    EXPECT_EQ(gDestructed, 3);
}

TEST_F(FrameworkTest, ShapeBUsesTheLastBuiltViewBeforeInitialisation) {
    _TV_ViewClass* view = nullptr;
    TV_View_Constructor(&view, NewModel());
    testutil::ScriptRun run("select-rows 1003 1\nkey 1003 down\nok", "b.ui");
    EXPECT_EQ(DialogBoxParam(gHInstance, MAKEINTRESOURCE(kModalB), nullptr, TV_Ctrl_DialogProcB,
                             reinterpret_cast<LPARAM>(view)),
              1);
    EXPECT_FALSE(run.Error());
    // Font then measure, both before the initialise message, both on the built view.
    EXPECT_EQ(gEarlyViews, (std::vector<_TV_ViewClass*>{view, view}));
    EXPECT_EQ(gDestructed, 1);
}

TEST_F(FrameworkTest, ShapeAWithoutAViewEndsAtOnce) {
    testutil::ScriptRun run("", "a.ui");
    EXPECT_EQ(DialogBoxParam(gHInstance, MAKEINTRESOURCE(kModalA), nullptr, TV_Ctrl_DialogProc, 0),
              -1);
    EXPECT_FALSE(run.Error());
}

TEST_F(FrameworkTest, ModalRunFreesAViewNoDialogTookOver) {
    struct Case {
        const char* what;
        uint16_t idTemplate;
        const char* script;
        INT_PTR end;
        const char* transcript; // a line the transcript must hold
    };
    const Case cases[] = {
        {"no such template: the run frees the view", 999, "", -1, ""},
        {"the dialog took the view and freed it with its window", kModalA, "click 1306\nok", 1,
         "help \"zelnet.hlp\" 2000"},
        {"cancelled", kModalA, "cancel", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gDestructed = 0;
        _TV_Model* model = NewModel();
        _TV_ViewClass* view = nullptr;
        TV_View_Constructor(&view, model);
        testutil::ScriptRun run(c.script, "modal.ui");
        EXPECT_EQ(
            FW_RunModalDialog(view, c.idTemplate, nullptr, TV_Ctrl_DialogProc, TV_View_Destructor),
            c.end);
        auto error = run.Error();
        EXPECT_FALSE(error) << *error;
        EXPECT_NE(run.transcript.str().find(c.transcript), std::string::npos)
            << run.transcript.str();
        EXPECT_EQ(gDestructed, 1); // exactly once
        if (c.end != -1)
            LocalFree(model); // the dialog detached the borrowed model; without a dialog the
                              // destructor freed it with the view
    }
}

TEST_F(FrameworkTest, SettingsListFilledFromATableAndSelectedByValue) {
    struct Seen {
        uint32_t added = 0;
        std::vector<std::string> texts;
        int32_t found = 0, missing = 0, selected = 0;
        bool hadSelection = true;
        uint32_t value = 0;
    } seen;
    gOnInitModal = [&seen](_TV_ViewClass* self) {
        HWND h = self->hWnd;
        seen.hadSelection = FW_SelectedComboValue(h, 1302, &seen.value);
        seen.added = FW_FillCombo(h, 1302, kTV_Rates, uint32_t(std::size(kTV_Rates)), 150);
        for (LRESULT i = 0; i < SendDlgItemMessage(h, 1302, CB_GETCOUNT, 0, 0); ++i) {
            char text[16] = {};
            SendDlgItemMessage(h, 1302, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
            seen.texts.push_back(text);
        }
        seen.found = FW_SelectComboValue(h, 1302, 135);
        seen.missing = FW_SelectComboValue(h, 1302, 300); // beyond the limit: not listed
        seen.selected = int32_t(SendDlgItemMessage(h, 1302, CB_GETCURSEL, 0, 0));
        FW_SelectedComboValue(h, 1302, &seen.value);
    };
    _TV_ViewClass* view = nullptr;
    TV_View_Constructor(&view, nullptr);
    testutil::ScriptRun run("cancel", "list.ui");
    EXPECT_EQ(FW_RunModalDialog(view, kModalA, nullptr, TV_Ctrl_DialogProc, TV_View_Destructor), 2);
    EXPECT_FALSE(run.Error());
    EXPECT_FALSE(seen.hadSelection); // an empty list has no selection
    EXPECT_EQ(seen.added, 4u);       // stopped before the first value above 150
    EXPECT_EQ(seen.texts, (std::vector<std::string>{"75", "110", "135", "150"}));
    EXPECT_EQ(seen.found, 2);
    EXPECT_EQ(seen.missing, -1);
    EXPECT_EQ(seen.selected, 2); // a value not listed leaves the selection as it was
    EXPECT_EQ(seen.value, 135u);
}

} // namespace
