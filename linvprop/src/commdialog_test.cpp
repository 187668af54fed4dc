// The comm-configuration dialog entry as an application calls it: the result code, the
// DCB handed back, and a registry left as it was.
#include "commdialog.h"

#include "dialogs_test.h"
#include "linvhost/regfile.h"
#include "linvhost/testhooks/loader.h"
#include "linvprop.h"

#include <cstring>
#include <functional>
#include <vector>

namespace {

using linvproptest::DialogTest;

// Every byte of the caller's record is filled with this mark, so a write anywhere outside the
// expected DCB change shows up in the byte comparison.
constexpr uint8_t kMark = 0xA5;

// The caller's record as an application fills it: marked bytes, its size, the port's
// current default DCB.
_COMM_CONFIG CallerRecord(uint32_t dwSize = sizeof(_COMM_CONFIG)) {
    _COMM_CONFIG cc;
    // The mark covers padding and every field; only dwSize and the DCB are then set, as an
    // application would.
    std::memset(&cc, kMark, sizeof cc);
    cc.dwSize = dwSize;
    SetDefaultDCB(&cc.dcb);
    return cc;
}

class CommDialogTest : public DialogTest {};

TEST_F(CommDialogTest, ResultAndDcbHandedBackWithoutTouchingTheRegistry) {
    struct Case {
        const char* what;
        const char* name;
        const char* script;
        uint32_t result;
        // Applied to the expected record only when the result is 0; after a cancel or a failure
        // the record must come back byte for byte as it was passed in.
        std::function<void(_WIN32DCB&)> change; // what the returned DCB differs in
        std::vector<std::string> lines, absent;
    };
    const auto none = [](_WIN32DCB&) {};
    // COM6 checks that a PortName match alone finds the port and that its page has no control
    // 1308; COM1 is a built-in port, so no sheet opens and the result is 8.
    const Case cases[] = {
        {"OK after a new rate",
         "COM5",
         "select 1301 \"19200\"\nok",
         0,
         [](_WIN32DCB& d) { d.BaudRate = 19200; },
         {"sheet \"Zelkor Wave 2 Port 1 Properties\" opened"},
         {}},
        {"Apply, then a change, then Cancel: the applied settings",
         "COM5",
         "select 1301 \"38400\"\napply\nselect 1301 \"57600\"\ncancel",
         0,
         [](_WIN32DCB& d) { d.BaudRate = 38400; },
         {},
         {}},
        {"Cancel at once", "COM5", "cancel", ERROR_CANCELLED, none, {}, {}},
        {"a name matching only a PortName; no Advanced... button",
         "COM6",
         "expect title \"Zelkor Wave 2 Port 2 Properties\"\ndump\nok",
         0,
         none,
         {"control 1307 button \"Restore &Defaults\" enabled"},
         {"control 1308"}},
        {"the friendly name finds the port; the caption is its description",
         "stale friendly name",
         "ok",
         0,
         none,
         {"sheet \"Zelkor Wave 2 Port 1 Properties\" opened"},
         {}},
        {"a port of no known adapter model",
         "COM1",
         "",
         ERROR_NOT_ENOUGH_MEMORY,
         none,
         {},
         {"sheet"}},
        {"no port of that name", "COM77", "", ERROR_BADKEY, none, {}, {}},
    };
    // The registry is exported once, before any case, and every case is compared with it, so a
    // case that writes the registry fails and later cases still start from the same state.
    const std::string registry = *linvhost::regfile::ExportText("");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        _COMM_CONFIG cc = CallerRecord();
        _COMM_CONFIG expected = cc;
        if (c.result == 0)
            c.change(expected.dcb);
        testutil::ScriptRun run(c.script, "comm.ui");
        EXPECT_EQ(drvCommConfigDialog(c.name, nullptr, &cc), c.result);
        EXPECT_EQ(run.Error(), std::nullopt);
        // The comparison covers the whole record, marked bytes included; the baud rate is printed
        // to show which rate came back when it differs.
        EXPECT_EQ(std::memcmp(&cc, &expected, sizeof cc), 0) << "baud " << cc.dcb.BaudRate;
        for (const std::string& line : c.lines)
            EXPECT_TRUE(Has(run, line)) << line << "\n" << run.transcript.str();
        for (const std::string& line : c.absent)
            EXPECT_FALSE(Has(run, line)) << line << "\n" << run.transcript.str();
        EXPECT_EQ(*linvhost::regfile::ExportText(""), registry);
        // No block may stay allocated after a call, whether it applied, was cancelled or failed.
        EXPECT_EQ(linvhost::LocalAllocLiveBlocks(), 0u);
    }
}

TEST_F(CommDialogTest, BadArgumentsAndFailuresToBuild) {
    _COMM_CONFIG cc = CallerRecord();
    EXPECT_EQ(drvCommConfigDialog(nullptr, nullptr, &cc), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(drvCommConfigDialog("COM5", nullptr, nullptr), ERROR_INVALID_PARAMETER);
    // A dwSize one byte short of the full record is refused with 122.
    _COMM_CONFIG small = CallerRecord(sizeof(_COMM_CONFIG) - 1);
    EXPECT_EQ(drvCommConfigDialog("COM5", nullptr, &small), ERROR_INSUFFICIENT_BUFFER);

    // No memory for the adapter record, the port record, the view: 8, nothing left over.
    for (long failAfter : {0L, 1L, 2L}) {
        SCOPED_TRACE(failAfter);
        testutil::ScriptRun run("", "comm.ui");
        linvhost::LocalAllocFailAfter(failAfter);
        EXPECT_EQ(drvCommConfigDialog("COM5", nullptr, &cc), ERROR_NOT_ENOUGH_MEMORY);
        // Failing allocations are switched off again with -1 before the checks below, so only the
        // call above runs under the failure.
        linvhost::LocalAllocFailAfter(-1);
        EXPECT_EQ(run.Error(), std::nullopt);
        EXPECT_EQ(linvhost::LocalAllocLiveBlocks(), 0u);
    }
    // A page the sheet does not take.
    _PROPSHEETHEADER full{
        PROPSHEETHEADER_V1_SIZE, PSH_PROPTITLE, nullptr, nullptr, "x", 1, 0, nullptr};
    // The header already counts one page, so the page is refused with 0 and phpage, which is null
    // here, is never written.
    EXPECT_EQ(AddInstallerPropPage(nullptr, reinterpret_cast<LPARAM>(&full)), 0);
}

} // namespace
