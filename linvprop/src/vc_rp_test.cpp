/*
 * Tests the Renumber Ports dialog by driving it with UI scripts and checking the transcript it
 * leaves, whether the confirmation message came up, and the COM numbers and names left in the
 * eight port records. Each case reloads the registry, may change it, builds the adapter's records,
 * may change those, and then opens the view on one port or on the adapter row. A second test saves
 * after shifting every port by one and compares the serial device map with the ports. A third test
 * covers the help button and a view constructor that cannot allocate.
 */
#include "vc_rp.h"

#include "adapter_test.h"
#include "adapters.h"
#include "linvhost/testhooks/loader.h"
#include "portlist.h"

#include <functional>
#include <set>

namespace {

namespace reg = linvhost::reg;
using linvtest::DialogRun;

// Only a prefix of the message line: a transcript line counts as the warning when it starts with
// this text, so the rest of the message text is not checked.
constexpr char kWarning[] = "message \"Confirmation Required\" \"Some of the COM numbers used to "
                            "renumber the ports are currently in use by other ports.";

// Builds the line the dump writes for one row of list 1012: the row index, the quoted text, and "
// selected" only when the row is drawn selected.
std::string Row(int row, const std::string& text, bool selected) {
    return "row 1012 #" + std::to_string(row) + " \"" + text + "\"" + (selected ? " selected" : "");
}
// A zero newCom means no preview and an unselected row, so a selected row without a preview has to
// be built with Row directly. For example, PortRow(3, 7, 10) gives "... Port 3 (COM7) -> (COM10)"
// selected.
std::string PortRow(int port, int com, int newCom = 0) {
    std::string text =
        "Zelkor Hub Z 8 Port " + std::to_string(port) + " (COM" + std::to_string(com) + ")";
    if (newCom)
        text += " -> (COM" + std::to_string(newCom) + ")";
    return Row(port, text, newCom != 0);
}

class RenumberPorts : public linvtest::DialogTest {
  protected:
    // A null hotport opens the view from the adapter row. The constructor is expected to hand back
    // a view and to store that same view in klpView before the script runs against it.
    DialogRun Open(_PortClass* hotport, const std::string& script) {
        _RP_ViewClass* view = nullptr;
        RP_View_Constructor(&view, model, hotport, ports.data());
        EXPECT_NE(view, nullptr);
        EXPECT_EQ(klpView, view);
        return Run(view, kRP_Template, RP_Ctrl_DialogProc, RP_View_Destructor, script);
    }
    // The ports' current numbers in port order, for comparing with a case's expected list.
    std::vector<uint32_t> Comnums() const {
        std::vector<uint32_t> out;
        for (const _PortClass* p : ports)
            out.push_back(p->comnum);
        return out;
    }
};

struct RenumberCase {
    const char* what;
    int hotport; // port index, -1 when opened from the adapter row
    std::string script;
    // Whether any transcript line started with kWarning.
    bool warned;
    std::vector<uint32_t> comnums; // of ports 1 to 8 afterwards
    // Lines that must appear somewhere in the transcript; an empty list checks none.
    std::vector<std::string> rows = {};
    std::function<void()> before = [] {}; // changes the registry before the records are built
    std::function<void(std::vector<_PortClass*>&)> changed = [](auto&) {}; // then the records
};

// The numbers the built adapter starts with: port 1 on COM5 up to port 8 on COM12.
const std::vector<uint32_t> kUnchanged = {5, 6, 7, 8, 9, 10, 11, 12};
// Starting at port 3 with COM10: ports 1 and 2 keep 5 and 6, and ports 3 to 8 take 10 to 15 in
// turn.
const std::vector<uint32_t> kFromPort3At10 = {5, 6, 10, 11, 12, 13, 14, 15};

TEST_F(RenumberPorts, PreviewWarningsAndRenaming) {
    // Entry #9 of list 1011 gives COM10; the cases below show entry #n giving COM n+1, as with #19
    // giving 20 and #255 giving 256.
    const std::string toCom10 = "select 1011 #9\n";
    // Expects the warning, answers No, then cancels, so no port is renamed.
    const std::string refuse = "expect message \"Some of the COM numbers\"\nanswer no\ncancel\n";
    // In the second case, port 5 is deselected after COM10 is picked. Ports 3 and 4 take 10 and
    // 11, port 5 keeps COM9, and numbering goes on at 12 for ports 6 to 8.
    const RenumberCase cases[] = {
        {"from port 3 to COM10: ports 3 to 8 previewed and renamed, no warning for their own "
         "numbers",
         2,
         toCom10 + "dump\nok\n",
         false,
         kFromPort3At10,
         {Row(0, "Zelkor Hub Z 8", false), PortRow(1, 5), PortRow(2, 6), PortRow(3, 7, 10),
          PortRow(4, 8, 11), PortRow(5, 9, 12), PortRow(6, 10, 13), PortRow(7, 11, 14),
          PortRow(8, 12, 15)}},
        {"deselecting port 5 uses up no number",
         2,
         toCom10 + "deselect-rows 1012 5\ndump\nok\n",
         false,
         {5, 6, 10, 11, 9, 12, 13, 14},
         {PortRow(4, 8, 11), PortRow(5, 9), PortRow(6, 10, 12), PortRow(8, 12, 14)}},
        {"a number held by an unselected port of the adapter warns; No keeps the dialog", 2,
         toCom10 + "deselect-rows 1012 6\nok\n" + refuse, true, kUnchanged},
        {"a number held by another device warns; Yes renames",
         2,
         toCom10 + "ok\nexpect message \"Some of the COM numbers\"\nanswer yes\n",
         true,
         kFromPort3At10,
         {},
         [] {
             // A device key outside the adapter whose PortName is COM14, which lies inside the
             // range 10 to 15 the ports would take.
             reg::WriteString("Enum\\BIOS\\*PNP0501\\0E", "Class", "Ports");
             reg::WriteString("Enum\\BIOS\\*PNP0501\\0E", "Driver", "Ports\\0000");
             reg::WriteString("Enum\\BIOS\\*PNP0501\\0E", "PortName", "COM14");
         }},
        {"a number given to an unselected port on this page, not yet saved, warns",
         2,
         toCom10 + "ok\n" + refuse,
         true,
         {5, 13, 7, 8, 9, 10, 11, 12},
         {},
         [] {},
         [](std::vector<_PortClass*>& p) { Port_SetNewPortName(p[1], 13, ZelkorHubZ8Adapter); }},
        {"the adapter row gets no number and is never drawn selected",
         2,
         "select-rows 1012 0\n" + toCom10 + "dump\nok\n",
         false,
         kFromPort3At10,
         {Row(0, "Zelkor Hub Z 8", false), PortRow(3, 7, 10), PortRow(8, 12, 15)}},
        {"from the adapter row every port is selected",
         -1,
         "select 1011 #19\ndump\nok\n",
         false,
         {20, 21, 22, 23, 24, 25, 26, 27},
         {PortRow(1, 5, 20), PortRow(8, 12, 27)}},
        {"De-Select All renames nothing and does not warn", 2, toCom10 + "click 1022\nok\n", false,
         kUnchanged},
        {"OK without a starting number renames nothing",
         2,
         "dump\nok\n",
         false,
         kUnchanged,
         {Row(3, "Zelkor Hub Z 8 Port 3 (COM7)", true),
          Row(8, "Zelkor Hub Z 8 Port 8 (COM12)", true)}},
        {"numbers above 256 are never judged free", 2, "select 1011 #253\nok\n" + refuse, true,
         kUnchanged},
        {"numbers above 256 are given on Yes",
         6,
         "select 1011 #255\nok\nanswer yes\n",
         true,
         {5, 6, 7, 8, 9, 10, 256, 257}},
    };
    // Load runs for each case, so no case sees changes left by the one before it.
    for (const RenumberCase& c : cases) {
        SCOPED_TRACE(c.what);
        Load();
        // Runs before BuildAdapter so the records are built from the changed registry; `changed`
        // then edits the built records.
        c.before();
        BuildAdapter();
        c.changed(ports);
        DialogRun run = Open(c.hotport < 0 ? nullptr : ports[size_t(c.hotport)], c.script);
        // An ASSERT failure returns from the whole test, so the cases after it do not run.
        ASSERT_EQ(run.error, "");
        bool warned = false;
        for (const std::string& line : run.lines)
            warned |= line.rfind(kWarning, 0) == 0;
        EXPECT_EQ(warned, c.warned);
        for (const std::string& row : c.rows)
            EXPECT_TRUE(run.Has(row)) << row;
        EXPECT_EQ(Comnums(), c.comnums);
        // Renamed or not, each port's name and friendly name must agree with its comnum, and the
        // friendly name uses port number i+1.
        for (uint32_t i = 0; i < ports.size(); ++i) {
            std::string name = "COM" + std::to_string(ports[i]->comnum);
            EXPECT_EQ(ports[i]->szPortName, name);
            EXPECT_EQ(ports[i]->szFriendlyName,
                      "Zelkor Hub Z 8 Port " + std::to_string(i + 1) + " (" + name + ")");
        }
    }
}

// Shifting every port onto its neighbour's number and saving them in port order keeps
// the serial device map holding exactly the numbers the ports hold.
TEST_F(RenumberPorts, ShiftingAllPortsByOneKeepsTheMapWhole) {
    // "#5" makes the ports start at COM6, so each port takes the next one's old number (5..12
    // becomes 6..13); "#3" makes them start at COM4 (4..11).
    const struct {
        const char* what;
        const char* start; // entry index of the starting number
        uint32_t first;
    } cases[] = {{"up", "#5", 6}, {"down", "#3", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Load();
        // Opened from the adapter row, so all eight ports are renamed. No message is expected,
        // because the numbers involved are held only by the adapter's own ports.
        DialogRun run = Open(nullptr, std::string("select 1011 ") + c.start + "\nok\n");
        ASSERT_EQ(run.error, "");
        EXPECT_EQ(run.Lines("message").size(), 0u);
        SavePorts();
        // COM1 is expected to stay in the map beside the eight new numbers, and nothing else may
        // be in it.
        std::set<std::string> expected = {"COM1"};
        for (uint32_t i = 0; i < 8; ++i) {
            std::string name = "COM" + std::to_string(c.first + i);
            expected.insert(name);
            EXPECT_EQ(reg::ReadString(linvtest::PortKey(i), "PortName"), name);
            EXPECT_EQ(reg::ReadString(std::string(linvtest::kAdapterKey) + "\\Parameters\\" +
                                          std::to_string(i),
                                      "SerialComm"),
                      name);
        }
        std::set<std::string> map;
        for (const auto& v : reg::Find(linvtest::kSerialMap)->values) {
            map.insert(v.name);
            // Each map entry's data must equal its own name.
            EXPECT_EQ(reg::ReadString(linvtest::kSerialMap, v.name.c_str()), v.name);
        }
        EXPECT_EQ(map, expected);
    }
}

// Button 1013 must write a help line naming the help file, context 2030 and the dialog title.
TEST_F(RenumberPorts, HelpAndNoViewWithoutMemory) {
    Load();
    DialogRun run = Open(nullptr, "click 1013\ncancel\n");
    EXPECT_TRUE(run.Has("help \"zelnet.hlp\" 2030 \"Renumber Ports\"")) << run.error;

    _RP_ViewClass* view = nullptr;
    // Allocation is limited only around the constructor call, which must then leave the view null.
    linvhost::LocalAllocFailAfter(0);
    RP_View_Constructor(&view, model, nullptr, ports.data());
    linvhost::LocalAllocFailAfter(-1);
    EXPECT_EQ(view, nullptr);
}

} // namespace
