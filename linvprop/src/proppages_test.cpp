// The property-page provider entry as the Device Manager calls it: which devices get a
// page, what is reported when none can be built, and that nothing is left behind.
#include "proppages.h"

#include "dialogs_test.h"
#include "linvhost/devinst.h"
#include "linvhost/draw.h"
#include "linvhost/regfile.h"
#include "linvhost/testhooks/draw.h"
#include "linvhost/testhooks/loader.h"

#include <cstring>
#include <vector>

namespace {

using linvproptest::DialogTest;
using linvproptest::kDriver0;
using linvproptest::kPort0;
namespace reg = linvhost::reg;

// A built-in serial port's key that lies under no adapter; the cases below expect no page and no
// message for it.
constexpr char kBuiltInCom1[] = "Enum\\BIOS\\*PNP0501\\0D";
// The start of the transcript line of the Port Settings memory message; Has matches the starts of
// lines, so the text stops before the closing quote.
constexpr char k502[] = "message \"Cannot Continue\" \"There is not enough memory to view the "
                        "Port Settings property sheet.";

// The Device Manager's sheet: takes pages until it is full, or refuses every page.
struct Sheet {
    // Room for four pages; AddToSheet refuses a fifth, so header.nPages never goes past 4.
    HPROPSHEETPAGE pages[4] = {};
    // The header's page array is pages, and AddToSheet raises header.nPages as it stores each
    // page; PropertySheet later runs on this header.
    _PROPSHEETHEADER header{PROPSHEETHEADER_V1_SIZE,
                            PSH_PROPTITLE,
                            nullptr,
                            nullptr,
                            "Zelkor Wave 2 Port 1 (COM5)",
                            0,
                            0,
                            pages};
    // When set, every page is refused, which drives the path where the sheet does not take the
    // page and the message is shown.
    bool refuse = false;
};

// The add-page callback: lParam carries the Sheet. It returns 0 when the sheet refuses or already
// holds four pages; otherwise it stores the page and returns 1.
int16_t AddToSheet(HPROPSHEETPAGE hpage, LPARAM lParam) {
    auto* sheet = reinterpret_cast<Sheet*>(lParam);
    if (sheet->refuse || sheet->header.nPages == 4)
        return 0;
    sheet->pages[sheet->header.nPages++] = hpage;
    return 1;
}

class PropPagesTest : public DialogTest {
  protected:
    // EnumPropPages for the device, then the sheet of the pages it added.
    int16_t Open(const char* path, const char* className, Sheet& sheet, long failAfter = -1) {
        _DEVICE_INFO* lpdi = nullptr;
        // Builds the device record that the provider receives, for the given key path and class
        // name.
        CreateDeviceRecord(&lpdi, nullptr, 0, HKEY_LOCAL_MACHINE, path, className, nullptr);
        // Makes the allocator fail inside EnumPropPages alone: 0 fails the first allocation, 1 the
        // second, and so on; -1 fails none. It is reset before the device record is destroyed.
        linvhost::LocalAllocFailAfter(failAfter);
        int16_t added = EnumPropPages(lpdi, AddToSheet, reinterpret_cast<LPARAM>(&sheet));
        linvhost::LocalAllocFailAfter(-1);
        // The device record is destroyed before the sheet runs, so the added page runs without it.
        DestroyDeviceRecord(lpdi);
        // Runs the sheet, driven by the UI script, only when a page was added; a refused or
        // unbuilt page leaves nPages at 0.
        if (sheet.header.nPages > 0)
            PropertySheet(&sheet.header);
        return added;
    }
};

TEST_F(PropPagesTest, PortOfAnAdapterGetsThePageThatSavesOnApply) {
    Sheet sheet;
    // The script dumps the page, selects 7 in 1302 and presses OK, which must save the settings
    // under the driver key.
    testutil::ScriptRun run("dump\nselect 1302 \"7\"\nok", "props.ui");
    EXPECT_EQ(Open(kPort0, "Ports", sheet), 1);
    EXPECT_EQ(run.Error(), std::nullopt);
    EXPECT_TRUE(Has(run, "control 1308 button \"&Advanced...\" enabled")) << run.transcript.str();
    // The DCB is stored as a 28-byte value, and byte 18 (ByteSize) must now hold the 7 that was
    // chosen.
    const reg::Value* dcb = reg::FindValue(*reg::Find(kDriver0), "DCB");
    ASSERT_NE(dcb, nullptr);
    ASSERT_EQ(dcb->data.size(), 28u);
    EXPECT_EQ(dcb->data[18], 7); // ByteSize
}

TEST_F(PropPagesTest, DevicesWithoutAPageAndPagesThatCannotBeBuilt) {
    struct Case {
        const char* what;
        const char* path;
        const char* className;
        bool refuse;
        long failAfter;
        const char* script;
        int16_t added;
    };
    // The script for cases that must show the memory message: it waits for the message and answers
    // OK.
    const std::string refused = std::string("expect message \"There is not enough memory to view "
                                            "the Port Settings property sheet.\"\nanswer ok");
    // Class names are compared whole and without regard to case, so "pORTS" gets the page while
    // "Port" does not. failAfter 0 fails the adapter record and ends quietly; 1 and 2 fail the
    // port record and the view, and both show the message.
    const Case cases[] = {
        {"class name in another letter case", kPort0, "pORTS", false, -1, "cancel", 1},
        {"an ordinary serial port: no page, no message", kBuiltInCom1, "Ports", false, -1, "", 0},
        {"a device of another class", kPort0, "Modem", false, -1, "", 0},
        {"a class name that only begins like Ports", kPort0, "Port", false, -1, "", 0},
        {"the sheet refuses the page", kPort0, "Ports", true, -1, refused.c_str(), 0},
        {"no memory for the adapter record: no page, no message", kPort0, "Ports", false, 0, "", 0},
        {"no memory for the port record", kPort0, "Ports", false, 1, refused.c_str(), 0},
        {"no memory for the page's view", kPort0, "Ports", false, 2, refused.c_str(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet sheet;
        sheet.refuse = c.refuse;
        testutil::ScriptRun run(c.script, "props.ui");
        EXPECT_EQ(Open(c.path, c.className, sheet, c.failAfter), c.added);
        EXPECT_EQ(run.Error(), std::nullopt);
        // The message must appear exactly in the cases whose script is refused; the c_str pointers
        // are compared, and each such case uses refused.c_str().
        EXPECT_EQ(Has(run, k502), c.script == refused.c_str()) << run.transcript.str();
        // Every record the call built is gone again.
        EXPECT_EQ(linvhost::LocalAllocLiveBlocks(), 0u);
    }
}

} // namespace

namespace {

TEST_F(PropPagesTest, AdapterGetsTheDeviceConfigurationPageOrMessage501) {
    // An adapter's own key, so the Device Configuration page is built instead of the port page.
    constexpr char kAdapter[] = "Enum\\Root\\ZelkorLinvane\\0000";
    const std::string refused = "expect message \"There is not enough memory to view the Port "
                                "Configuration property sheet.\"\nanswer ok";
    struct Case {
        const char* what;
        const char* className;
        bool refuse;
        long failAfter;
        std::string script;
        int16_t added;
    };
    // For an adapter, failAfter counts 0 for the adapter record, 1 for the view, 2 for the port
    // array and 4 for the second port record. Every case except the first of these shows the Port
    // Configuration message.
    const Case cases[] = {
        {"class name in another letter case", "zELKORlinvane", false, -1,
         "expect text 1102 \"Version: 1.0.10.0\"\ncancel", 1},
        {"the sheet refuses the page", "ZelkorLinvane", true, -1, refused, 0},
        {"no memory for the adapter record: no page, no message", "ZelkorLinvane", false, 0, "", 0},
        {"no memory for the page's view", "ZelkorLinvane", false, 1, refused, 0},
        {"no memory for the port array", "ZelkorLinvane", false, 2, refused, 0},
        {"no memory for the second port record", "ZelkorLinvane", false, 4, refused, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet sheet;
        sheet.refuse = c.refuse;
        testutil::ScriptRun run(c.script, "props.ui");
        EXPECT_EQ(Open(kAdapter, c.className, sheet, c.failAfter), c.added);
        EXPECT_EQ(run.Error(), std::nullopt);
        EXPECT_EQ(Has(run, "message \"Cannot Continue\" \"There is not enough memory to view the "
                           "Port Configuration property sheet."),
                  c.script == refused)
            << run.transcript.str();
        EXPECT_EQ(linvhost::LocalAllocLiveBlocks(), 0u);
        // No drawing object may remain either, whether the sheet closed or the page failed.
        EXPECT_EQ(linvhost::draw::LiveObjects(), 0u);
    }
}

} // namespace
