/*
 * Checks the five line-setting lists: reading a DCB into choices, writing choices back, and the
 * tables' order and string ids. Every DCB starts from a byte pattern, so fields that a case leaves
 * alone, or that an apply must not touch, keep known bytes. Whole records are then compared with
 * memcmp. A round trip applies each table entry and reads it back to show that choiceOf and apply
 * agree.
 */
#include "linesettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// A DCB whose every byte is set, so that a write to a field no list owns shows.
_WIN32DCB Filled() {
    _WIN32DCB dcb;
    // Every byte is 0xA5 before a case changes anything, so untouched fields hold predictable
    // values.
    std::memset(&dcb, 0xA5, sizeof dcb);
    return dcb;
}

struct ReadCase {
    const char* what;
    // Changes the filled DCB; fields it does not set keep the 0xA5 bytes.
    std::function<void(_WIN32DCB&)> set;
    // kLineNoChoice where the filled bytes or the case's own values match no entry.
    uint32_t baud, byteSize, parity, stopBits, flow; // the matching entries' values
};

TEST(LineSettings, DcbToChoices) {
    const ReadCase cases[] = {
        {"9600 8 N 1 hardware",
         [](_WIN32DCB& d) {
             d.BaudRate = 9600, d.ByteSize = 8, d.fParity = 0, d.Parity = 0, d.StopBits = 0;
             d.fOutX = 0, d.fOutxCtsFlow = 1;
         },
         9600, 8, kParityNone, kStopBitsOne, kFlowHardware},
        {"921600 5 odd 2 xon/xoff",
         [](_WIN32DCB& d) {
             d.BaudRate = 921600, d.ByteSize = 5, d.fParity = 1, d.Parity = 1, d.StopBits = 2;
             d.fOutX = 1, d.fOutxCtsFlow = 0;
         },
         921600, 5, kParityOdd, kStopBitsTwo, kFlowXonXoff},
        {"space parity, no flow control whatever fInX and fRtsControl say",
         [](_WIN32DCB& d) {
             // fInX and fRtsControl are set to show that reading flow control ignores them.
             d.fParity = 1, d.Parity = 4, d.fOutX = 0, d.fOutxCtsFlow = 0, d.fInX = 1;
             d.fRtsControl = 2;
         },
         kLineNoChoice, kLineNoChoice, kParitySpace, kLineNoChoice, kFlowNone},
        {"unlisted rate and byte size", [](_WIN32DCB& d) { d.BaudRate = 2000, d.ByteSize = 9; },
         kLineNoChoice, kLineNoChoice, kLineNoChoice, kLineNoChoice, kLineNoChoice},
        {"one and a half stop bits", [](_WIN32DCB& d) { d.StopBits = 1; }, kLineNoChoice,
         kLineNoChoice, kLineNoChoice, kLineNoChoice, kLineNoChoice},
        {"fParity with Parity 0", [](_WIN32DCB& d) { d.fParity = 1, d.Parity = 0; }, kLineNoChoice,
         kLineNoChoice, kLineNoChoice, kLineNoChoice, kLineNoChoice},
        {"parity code without fParity", [](_WIN32DCB& d) { d.fParity = 0, d.Parity = 2; },
         kLineNoChoice, kLineNoChoice, kLineNoChoice, kLineNoChoice, kLineNoChoice},
        {"both flow bits", [](_WIN32DCB& d) { d.fOutX = 1, d.fOutxCtsFlow = 1; }, kLineNoChoice,
         kLineNoChoice, kLineNoChoice, kLineNoChoice, kLineNoChoice},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        _WIN32DCB dcb = Filled();
        c.set(dcb);
        EXPECT_EQ(kLineBaudRate.choiceOf(&dcb), c.baud);
        EXPECT_EQ(kLineByteSize.choiceOf(&dcb), c.byteSize);
        EXPECT_EQ(kLineParity.choiceOf(&dcb), c.parity);
        EXPECT_EQ(kLineStopBits.choiceOf(&dcb), c.stopBits);
        EXPECT_EQ(kLineFlowCtl.choiceOf(&dcb), c.flow);
    }
    // Without a match the lists fall back to 9600, 8, None, 1 and Hardware; those defaults
    // are entries of their lists.
    const uint32_t defaults[] = {9600, 8, kParityNone, kStopBitsOne, kFlowHardware};
    for (size_t i = 0; i < std::size(kLineSettingLists); ++i) {
        const _LineSettingList& list = *kLineSettingLists[i];
        EXPECT_EQ(list.defaultValue, defaults[i]);
        // The default must be one of the list's own entries, so a fallback always selects a real
        // entry.
        bool listed = false;
        for (uint32_t r = 0; r < list.count; ++r)
            listed |= list.rows[r].value == list.defaultValue;
        EXPECT_TRUE(listed) << i;
    }
}

// The DCB fields each list may write, compared as a whole record afterwards.
struct ApplyCase {
    const char* what;
    const _LineSettingList* list;
    uint32_t value;
    std::function<void(_WIN32DCB&)> expect; // the change from the filled DCB; none: unchanged
};

TEST(LineSettings, ChoiceToDcbTouchesOnlyItsFields) {
    // Out-of-range values show which applies store the low byte (0x107 gives 7, 0x302 gives parity
    // 2) and which refuse (parity 5 and flow 3 leave every byte as filled).
    const ApplyCase cases[] = {
        {"rate", &kLineBaudRate, 2000, [](_WIN32DCB& d) { d.BaudRate = 2000; }},
        {"data bits: low byte", &kLineByteSize, 0x107, [](_WIN32DCB& d) { d.ByteSize = 7; }},
        {"parity none", &kLineParity, kParityNone,
         [](_WIN32DCB& d) { d.fParity = 0, d.Parity = 0; }},
        {"parity mark", &kLineParity, kParityMark,
         [](_WIN32DCB& d) { d.fParity = 1, d.Parity = 3; }},
        {"parity by low byte", &kLineParity, 0x302,
         [](_WIN32DCB& d) { d.fParity = 1, d.Parity = 2; }},
        {"parity 5 changes nothing", &kLineParity, 5, nullptr},
        {"stop bits 1.5", &kLineStopBits, kStopBitsOneAndHalf,
         [](_WIN32DCB& d) { d.StopBits = 1; }},
        {"stop bits 2", &kLineStopBits, kStopBitsTwo, [](_WIN32DCB& d) { d.StopBits = 2; }},
        {"xon/xoff", &kLineFlowCtl, kFlowXonXoff,
         [](_WIN32DCB& d) { d.fOutX = 1, d.fInX = 1, d.fOutxCtsFlow = 0, d.fRtsControl = 0; }},
        {"hardware", &kLineFlowCtl, kFlowHardware,
         [](_WIN32DCB& d) { d.fOutX = 0, d.fInX = 0, d.fOutxCtsFlow = 1, d.fRtsControl = 2; }},
        {"none", &kLineFlowCtl, kFlowNone,
         [](_WIN32DCB& d) { d.fOutX = 0, d.fInX = 0, d.fOutxCtsFlow = 0, d.fRtsControl = 0; }},
        {"flow 3 changes nothing", &kLineFlowCtl, 3, nullptr},
    };
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // want starts from the same fill and gets only the expected change, so memcmp catches a
        // write to any other field.
        _WIN32DCB got = Filled(), want = Filled();
        c.list->apply(&got, c.value);
        if (c.expect)
            c.expect(want);
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0);
    }
    // Every entry applied to any DCB reads back as itself.
    for (const _LineSettingList* list : kLineSettingLists)
        for (uint32_t r = 0; r < list->count; ++r) {
            _WIN32DCB dcb = Filled();
            // Starting from the fill shows that each apply writes every field its own choiceOf
            // reads.
            list->apply(&dcb, list->rows[r].value);
            // The entry's strres identifies the failing entry in the message.
            EXPECT_EQ(list->choiceOf(&dcb), list->rows[r].value) << list->rows[r].strres;
        }
}

TEST(LineSettings, ListsHoldTheirEntriesInDisplayOrder) {
    // Renders a list as value:strres pairs, so each list needs only one comparison.
    auto texts = [](const _LineSettingList& l) {
        std::string s;
        for (uint32_t i = 0; i < l.count; ++i)
            s += std::to_string(l.rows[i].value) + ":" + std::to_string(l.rows[i].strres) + " ";
        return s;
    };
    EXPECT_EQ(kLineBaudRate.count, 22u);
    EXPECT_EQ(kLineBaudRate.rows[0].value, 75u);
    EXPECT_EQ(kLineBaudRate.rows[21].value, 921600u);
    for (uint32_t i = 0; i < kLineBaudRate.count; ++i) {
        // Rate string ids run from 200 upward in table order, and the rates strictly increase.
        EXPECT_EQ(kLineBaudRate.rows[i].strres, 200 + i);
        if (i > 0) {
            EXPECT_LT(kLineBaudRate.rows[i - 1].value, kLineBaudRate.rows[i].value);
        }
    }
    EXPECT_EQ(texts(kLineByteSize), "5:300 6:301 7:302 8:303 ");
    // Parity is shown as Even, Odd, None, Mark, Space, not in code order, which is why choices are
    // named by value rather than by position.
    EXPECT_EQ(texts(kLineParity), "2:304 1:305 0:306 3:307 4:308 ");
    EXPECT_EQ(texts(kLineStopBits), "0:309 2:311 ");
    EXPECT_EQ(texts(kLineFlowCtl), "0:312 1:313 2:314 ");
}

} // namespace
