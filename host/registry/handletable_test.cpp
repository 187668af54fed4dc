#include "handletable.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

using linvhost::reg::HandleTable;
using linvhost::reg::Key;

// Open handles and the keys they were given for, checked against the table.
struct Model {
    HandleTable table;
    std::map<HKEY, std::shared_ptr<Key>> open;
    std::set<HKEY> closed; // handles given once and closed since

    explicit Model(HKEY first = 1) : table(first) {}

    HKEY Open() {
        auto key = std::make_shared<Key>();
        HKEY h = table.Add(key);
        EXPECT_NE(h, 0u);
        EXPECT_LT(h, 0x80000000u) << "a handle among the predefined keys";
        EXPECT_EQ(open.count(h), 0u) << "handle " << h << " given twice";
        closed.erase(h);
        open.emplace(h, std::move(key));
        return h;
    }
    void Close(HKEY h) {
        EXPECT_TRUE(table.Remove(h)) << h;
        open.erase(h);
        closed.insert(h);
    }
    void Check() const {
        EXPECT_EQ(table.Count(), open.size());
        for (const auto& [h, key] : open) {
            const std::shared_ptr<Key>* found = table.Find(h);
            ASSERT_NE(found, nullptr) << h;
            EXPECT_EQ(found->get(), key.get()) << h;
        }
        for (HKEY h : closed) {
            EXPECT_EQ(table.Find(h), nullptr) << "closed handle " << h << " still works";
            EXPECT_FALSE(HandleTable(table).Remove(h)) << h; // on a copy: this one stays
        }
    }
};

// Patterns of opening and closing: every open handle finds its own key (through the
// table's growth), every closed one is refused, and no open handle is given twice.
TEST(HandleTableTest, OpenHandlesFindTheirKeysAndClosedOnesAreRefused) {
    struct Case {
        const char* what;
        HKEY first;
        int rounds;
        int openPerRound;
        int closePerRound; // the oldest handles still open
    };
    const Case cases[] = {
        {"one open and closed again and again", 1, 3000, 1, 1},
        {"a walk: a few held, many opened and closed", 1, 500, 7, 6},
        {"growth past the first table", 1, 40, 100, 30},
        {"values wrapping below the predefined keys", 0x7FFFFFF0u, 200, 3, 2},
        {"wrapping with a handle held across it", 0x7FFFFFFEu, 100, 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model m(c.first);
        std::vector<HKEY> order;
        for (int round = 0; round < c.rounds; ++round) {
            for (int i = 0; i < c.openPerRound; ++i)
                order.push_back(m.Open());
            for (int i = 0; i < c.closePerRound; ++i) {
                m.Close(order.front());
                order.erase(order.begin());
            }
        }
        m.Check();
        for (HKEY h : order)
            m.Close(h);
        m.Check();
        EXPECT_EQ(m.table.Count(), 0u);
    }
}

TEST(HandleTableTest, ValuesNeverGivenAreRefused) {
    HandleTable table;
    HKEY h = table.Add(std::make_shared<Key>());
    for (HKEY value : {HKEY(0), HKEY_LOCAL_MACHINE, h + 1, h + 16, h + 1024, HKEY(0x7FFFFFFF)}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(table.Find(value), nullptr);
        EXPECT_FALSE(table.Remove(value));
    }
    EXPECT_EQ(table.Count(), 1u);
    EXPECT_TRUE(table.Remove(h));
}

// A handle holds its key: a key the store has let go of stays alive until it is closed.
TEST(HandleTableTest, AHandleKeepsItsKeyAlive) {
    HandleTable table;
    auto key = std::make_shared<Key>();
    std::weak_ptr<Key> watch = key;
    HKEY h = table.Add(std::move(key));
    EXPECT_FALSE(watch.expired());
    EXPECT_TRUE(table.Remove(h));
    EXPECT_TRUE(watch.expired());
}

} // namespace
