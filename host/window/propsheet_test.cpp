/*
 * Tests the host's property sheets against a test module that holds two dialog templates. It
 * checks that page records are validated when made and that each page's callback hears of creation
 * and release exactly once, however the sheet ends. It also checks that page messages and apply
 * answers pass through the recording procedure, and that a scripted user can drive OK, Apply,
 * Cancel and clicks. Page builds a record whose callback tallies creations and releases per lParam
 * in global maps and whose dialog procedure is RecordingProc. Sheet wraps the handles in a header
 * and runs PropertySheet until the scripted user ends it. SetUp resets every global shared by the
 * callback, the recorder and the handler, so each test starts from empty logs.
 */
#include "linvhost/applied.h"
#include "linvhost/propsheet.h"
#include "linvhost/resourceset.h"
#include "linvhost/testhooks/resources.h"
#include "linvhost/user.h"

#include "testsupport/leak_check.h"
#include "testsupport/recording.h"
#include "testsupport/script_run.h"
#include "testsupport/templates.h"

#include <gtest/gtest.h>

#include <map>

using namespace testutil;

namespace {

// Template ids of the two dialogs SetUp puts in the module; 999, used below, is in neither.
constexpr uint16_t kPage = 200;
constexpr uint16_t kOther = 201;

// Release and create reports of the page callback, by the page's lParam.
std::map<LPARAM, int> gReleased;
// Tally of PSPCB_CREATE calls, by the page's lParam; a page never shown stays at 0.
std::map<LPARAM, int> gCreated;
// When set, the callback refuses creation of the page whose lParam is 3, and of no other page.
bool gRefuseCreate = false;

// The page callback is never given a window; it logs each message number, tallies releases and
// creations, and answers 0 only to a create of page 3 while gRefuseCreate is set, 1 to everything
// else.
uint16_t Callback(HWND hwnd, UINT msg, _PROPSHEETPAGE* ppsp) {
    EXPECT_EQ(hwnd, nullptr);
    gLog.push_back("callback " + std::to_string(msg));
    if (msg == PSPCB_RELEASE)
        ++gReleased[ppsp->lParam];
    if (msg == PSPCB_CREATE) {
        ++gCreated[ppsp->lParam];
        return gRefuseCreate && ppsp->lParam == 3 ? 0 : 1;
    }
    return 1;
}

class PropSheetTest : public LeakCheckedTest {
  protected:
    // Each test gets a fresh module with both templates; the globals are cleared here because they
    // outlive a single test.
    void SetUp() override {
        linvhost::res::ResourceSet r;
        r.dialogs.push_back(
            Dialog(kPage, "Port Properties", {Combo(1301, CBS_DROPDOWN), Button(1306, "&Help")}));
        r.dialogs.push_back(Dialog(kOther, "Other", {Button(1400, "Other")}));
        module = linvhost::res::CreateTestModule(std::move(r));
        gLog.clear();
        gHandler = nullptr;
        gReleased.clear();
        gCreated.clear();
        gRefuseCreate = false;
    }
    void TearDown() override {
        // The handler is dropped before the module goes, and the base class's leak check runs
        // last, after the module is destroyed.
        gHandler = nullptr;
        linvhost::res::DestroyTestModule(module);
        LeakCheckedTest::TearDown();
    }
    // Builds a V1-size page record on the test module; without a title PSP_USETITLE stays off, and
    // the transcript then names the page by its dialog caption, as "Port Properties" below.
    _PROPSHEETPAGE Page(LPARAM lParam, uint16_t tmpl = kPage, const char* title = nullptr) {
        _PROPSHEETPAGE psp{};
        psp.dwSize = PROPSHEETPAGE_V1_SIZE;
        psp.dwFlags = PSP_USECALLBACK | (title ? PSP_USETITLE : 0);
        psp.hInstance = module;
        psp.pszTemplate = MAKEINTRESOURCE(tmpl);
        psp.pszTitle = title;
        psp.pfnDlgProc = RecordingProc;
        psp.lParam = lParam;
        psp.pfnCallback = Callback;
        return psp;
    }
    // PSH_PROPTITLE makes the transcript's sheet title the caption followed by " Properties"; size
    // lets a test hand in a header size the sheet refuses.
    INT_PTR Sheet(std::vector<HPROPSHEETPAGE> pages, uint32_t size = PROPSHEETHEADER_V1_SIZE) {
        _PROPSHEETHEADER h{};
        h.dwSize = size;
        h.dwFlags = PSH_PROPTITLE;
        h.hInstance = module;
        h.pszCaption = "Zelkor Hub Z 8 Port 1";
        h.nPages = uint32_t(pages.size());
        // The header points into the vector, which lives until PropertySheet returns.
        h.phpage = pages.data();
        return PropertySheet(&h);
    }
    HINSTANCE module = nullptr;
};

TEST_F(PropSheetTest, PageCreationChecksTheRecord) {
    _PROPSHEETPAGE good = Page(1);
    // Copies the good record and changes one field before trying it, so each check below differs
    // from a valid record in that field only.
    auto bad = [&](auto change) {
        _PROPSHEETPAGE p = good;
        change(p);
        return CreatePropertySheetPage(&p);
    };
    EXPECT_EQ(CreatePropertySheetPage(nullptr), nullptr);
    // The size of the whole structure is refused, although the good record, of V1 size, is
    // accepted.
    EXPECT_EQ(bad([](auto& p) { p.dwSize = sizeof(_PROPSHEETPAGE); }), nullptr);
    EXPECT_EQ(bad([](auto& p) { p.pfnDlgProc = nullptr; }), nullptr);
    EXPECT_EQ(bad([](auto& p) { p.pszTemplate = MAKEINTRESOURCE(999); }), nullptr);
    EXPECT_TRUE(gReleased.empty()); // nothing was made, nothing is released
}

TEST_F(PropSheetTest, EveryPageIsReleasedExactlyOnce) {
    // A page made and destroyed without a sheet; destroying it again does nothing.
    _PROPSHEETPAGE p1 = Page(1);
    HPROPSHEETPAGE alone = CreatePropertySheetPage(&p1);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(DestroyPropertySheetPage(alone), 1);
    EXPECT_EQ(DestroyPropertySheetPage(alone), 0);
    EXPECT_EQ(gReleased[1], 1);
    // A page destroyed without ever being shown is released but never told of creation.
    EXPECT_EQ(gCreated[1], 0);

    // A sheet with a shown page, a page never shown and a page its callback refuses.
    gRefuseCreate = true;
    _PROPSHEETPAGE p2 = Page(2), p3 = Page(3, kOther, "Refused"), p4 = Page(4, kOther);
    HPROPSHEETPAGE shown = CreatePropertySheetPage(&p2);
    HPROPSHEETPAGE refused = CreatePropertySheetPage(&p3);
    HPROPSHEETPAGE never = CreatePropertySheetPage(&p4);
    {
        ScriptRun run("ok");
        EXPECT_EQ(Sheet({refused, shown, never}), 1); // the refused start page gives way
        EXPECT_EQ(run.Error(), std::nullopt);
        EXPECT_EQ(run.Lines(), (std::vector<std::string>{
                                   "sheet \"Zelkor Hub Z 8 Port 1 Properties\" opened",
                                   "page \"Refused\" refused",
                                   "page \"Port Properties\" shown",
                                   "sheet \"Zelkor Hub Z 8 Port 1 Properties\" applied",
                                   "sheet \"Zelkor Hub Z 8 Port 1 Properties\" ended 1",
                               }));
    }
    // All four tallies are compared at once, so an extra or missing release of any page fails.
    EXPECT_EQ(gReleased, (std::map<LPARAM, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}}));
    EXPECT_EQ(DestroyPropertySheetPage(shown), 0); // the sheet has released it

    // A header the sheet refuses still hands its pages back.
    _PROPSHEETPAGE p5 = Page(5);
    HPROPSHEETPAGE taken = CreatePropertySheetPage(&p5);
    // 40 is a header size the sheet refuses, and it returns -1 at once.
    EXPECT_EQ(Sheet({taken}, 40), -1);
    EXPECT_EQ(gReleased[5], 1);
}

TEST_F(PropSheetTest, PageMessagesAndApplyAnswersThroughSlotZero) {
    int applies = 0;
    LPARAM initView = 0;
    // WM_INITDIALOG brings the page record, whose lParam is noted; apply results go in the
    // DWL_MSGRESULT slot with a return of 1, so DefDlgProc hands back the slot's value instead of
    // the return.
    gHandler = [&](HWND h, UINT msg, WPARAM, LPARAM l) -> int16_t {
        if (msg == WM_INITDIALOG) {
            initView = reinterpret_cast<_PROPSHEETPAGE*>(l)->lParam;
            return 1;
        }
        if (msg == WM_NOTIFY && reinterpret_cast<tagNMHDR*>(l)->code == PSN_APPLY) {
            // The first apply is refused: the sheet stays open on the page.
            SetWindowLong(h, DWL_MSGRESULT, ++applies == 1 ? PSNRET_INVALID : PSNRET_NOERROR);
            return 1;
        }
        return 0;
    };
    // The program hears of the accepted apply only, while the sheet is still open.
    std::vector<std::string> heard;
    // The listener notes how many log entries exist when it is called, which places the call
    // within the message sequence.
    linvhost::SheetAppliedListening listening([&](const std::string& title) {
        heard.push_back(title + " after " + std::to_string(gLog.size()) + " messages");
    });
    _PROPSHEETPAGE p = Page(7);
    HPROPSHEETPAGE page = CreatePropertySheetPage(&p);
    // The script checks the title, presses OK (refused), checks that combo 1301 is still empty,
    // then presses OK again.
    ScriptRun run(
        "expect title \"Zelkor Hub Z 8 Port 1 Properties\"\nok\nexpect text 1301 \"\"\nok");
    EXPECT_EQ(Sheet({page}), 1);
    EXPECT_EQ(run.Error(), std::nullopt);
    EXPECT_EQ(initView, 7);
    EXPECT_EQ(applies, 2);
    // The first ten entries of the log below run up to the second apply, so the program hears of
    // it after that PSN_APPLY and before the page is destroyed.
    EXPECT_EQ(heard,
              (std::vector<std::string>{"Zelkor Hub Z 8 Port 1 Properties after 10 messages"}));
    // The font message precedes WM_INITDIALOG in the order CreateDialogWindow sends them, and the
    // combo, as the page's first tab stop, reports gaining and then losing the focus as commands.
    EXPECT_EQ(gLog, (std::vector<std::string>{
                        "callback 2", "48", "272", "78 -200", // made, then activated
                        "273 1301 3",                         // the page's first control
                        "273 1301 4", "78 -201", "78 -202",   // OK: refused
                        "78 -201", "78 -202",                 // OK again: accepted
                        "2", "callback 1",                    // destroyed, then released
                    }));
}

TEST_F(PropSheetTest, CancelResetsAndApplyKeepsTheSheetOpen) {
    _PROPSHEETPAGE p = Page(8, kOther, "Device Configuration");
    HPROPSHEETPAGE page = CreatePropertySheetPage(&p);
    ScriptRun run("apply\ndump\ncancel");
    // Cancel ends the sheet with 0 after one apply; the page is told to apply and then to reset.
    EXPECT_EQ(Sheet({page}), 0);
    EXPECT_EQ(run.Error(), std::nullopt);
    EXPECT_EQ(gLog, (std::vector<std::string>{"callback 2", "48", "272", "78 -200", "78 -201",
                                              "78 -202", "78 -203", "2", "callback 1"}));
    // On failure the whole transcript is printed; the dump shows the sheet's OK, Cancel and Apply
    // buttons after the page's control, with the focus left on Apply by the scripted apply.
    std::string t = run.transcript.str();
    EXPECT_NE(t.find("dump sheet \"Zelkor Hub Z 8 Port 1 Properties\"\n"
                     "page \"Device Configuration\" active\n"
                     "control 1400 button \"Other\" enabled\n"
                     "control 1 default-button \"OK\" enabled\n"
                     "control 2 button \"Cancel\" enabled\n"
                     "control 12321 button \"&Apply\" enabled focus\n"),
              std::string::npos)
        << t;
}

TEST_F(PropSheetTest, AFailedRunReleasesThePages) {
    _PROPSHEETPAGE p = Page(9);
    HPROPSHEETPAGE page = CreatePropertySheetPage(&p);
    // No window has id 4242, so the script fails at its first line, the sheet returns -1, and page
    // 9 is still released.
    ScriptRun run("click 4242\n");
    EXPECT_EQ(Sheet({page}), -1);
    EXPECT_EQ(run.Error(),
              "test.ui:1: sheet \"Zelkor Hub Z 8 Port 1 Properties\" has no control 4242");
    EXPECT_EQ(gReleased[9], 1);
}

TEST_F(PropSheetTest, AMissingSheetButtonIsNamed) {
    struct Case {
        int button;
        const char* script;
        const char* error;
    };
    const std::vector<Case> cases = {
        {ID_APPLY_NOW, "apply\n", "has no Apply button"},
        {IDOK, "ok\n", "has no OK button"},
        {IDCANCEL, "cancel\n", "has no Cancel button"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // The page takes the button off its sheet when it is made.
        gHandler = [&](HWND h, UINT msg, WPARAM, LPARAM) -> int16_t {
            if (msg == WM_INITDIALOG)
                DestroyWindow(GetDlgItem(GetParent(h), c.button));
            return 0;
        };
        _PROPSHEETPAGE p = Page(10);
        ScriptRun run(c.script);
        EXPECT_EQ(Sheet({CreatePropertySheetPage(&p)}), -1);
        EXPECT_EQ(run.Error(),
                  std::string("test.ui:1: sheet \"Zelkor Hub Z 8 Port 1 Properties\" ") + c.error);
    }
}

// A page that destroys its sheet ends the sheet's run; the sheet still destroys its
// windows and releases its pages.
TEST_F(PropSheetTest, DestroyingTheSheetEndsIt) {
    HWND waiting = nullptr;
    // The click on button 1400 destroys the sheet from inside the page's procedure while the sheet
    // is still waiting for the user; waiting records the wait that was in progress then.
    gHandler = [&](HWND h, UINT msg, WPARAM w, LPARAM) -> int16_t {
        if (msg == WM_COMMAND && LOWORD(w) == 1400) {
            waiting = linvhost::InnermostWaitingWindow();
            DestroyWindow(GetParent(h));
        }
        return 0;
    };
    _PROPSHEETPAGE p = Page(11, kOther);
    HPROPSHEETPAGE page = CreatePropertySheetPage(&p);
    ScriptRun run("click 1400\n");
    EXPECT_EQ(Sheet({page}), -1);
    EXPECT_EQ(run.Error(), std::nullopt);
    EXPECT_NE(waiting, nullptr);
    // Once the sheet has returned, no wait is left behind.
    EXPECT_EQ(linvhost::InnermostWaitingWindow(), nullptr);
    EXPECT_EQ(gReleased[11], 1);
}

} // namespace
