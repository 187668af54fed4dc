// The line reader of site files gives yaml-cpp's tree (values and positions) for every text
// it takes, and gives up on the rest.
#include "site_tree.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace linvane {

// Shown when two trees differ.
void PrintTo(const SiteNode& n, std::ostream* os) {
    *os << "{" << int(n.kind) << " @" << n.pos.line << ":" << n.pos.column << " '" << n.text << "'";
    for (const auto& [k, v] : n.map) {
        *os << " ";
        PrintTo(k, os);
        *os << "=";
        PrintTo(v, os);
    }
    for (const SiteNode& i : n.items) {
        *os << " ";
        PrintTo(i, os);
    }
    *os << "}";
}

namespace {

const char kExported[] = R"(adapters:
  - model: ZelkorWave16
    key: ZelkorLinvane\0000
    description: ""
    address: 10.0.0.1
    tcp-port: 771
    keep-alive: false
    ports:
      - port: 1
        name: COM5
        stop-bits: "1.5"
        flow: none
      - port: 2
        name: COM6
  - model: ZelkorHubZ4
    description: Rack 1 (left) / A_2
    ports:
      - port: 3
)";

TEST(SiteTreeTest, TakenTextsReadAsYamlCppReadsThem) {
    const char* texts[] = {
        kExported,
        "adapters:\n- model: a\n  key: b\n- model: c\n", // a sequence at the key's column
        "adapters:\n\n  # a comment\n  - model: x   # after a value\n\n    address: 1.2.3.4\n",
        "adapters:   \n    -   model: x\n        ports:\n        - port: 1\n",
        "adapters:\n  - model: x\n    description: Rack 1 # rack\n",
        "adapters:\n  - model: x\n    description: \"a # b: c\"  # d\n",
        "adapters:\n  - just a scalar\n  - model: y\n",
        "adapters:\n  - model: x\n    ports:\n      - port: 1\n        baud: 9600", // no last \n
        "other: 1\nadapters:\n  - model: x\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const auto simple = ReadSimpleSiteTree(text);
        ASSERT_TRUE(simple.has_value());
        EXPECT_EQ(*simple, ReadYamlSiteTree(text));
    }
}

TEST(SiteTreeTest, GivesUpOnWhatItDoesNotRead) {
    const char* texts[] = {
        "",
        "# only a comment\n",
        "adapters: []\n",
        "adapters:\n  - {model: x}\n",
        "adapters:\n",                                      // an empty value
        "adapters:\n  - model:\n",                          // an empty value in an item
        "adapters:\n  - model: x\n    description: null\n", // null, not a text
        "adapters:\n  - model: x\n    description: 'q'\n",
        "adapters:\n  - model: x\n    description: \"a\\tb\"\n",  // an escape
        "adapters:\n  - model: x\n    description: a\n      b\n", // a folded plain scalar
        "adapters:\n  - model: x\n    description: a: b\n",
        "adapters:\n  - model: x\n    description: &a x\n",
        "adapters:\n  - model: x\n    model: y\n", // a key given twice
        "adapters:\n  - model: x\n\tkey: y\n",
        "adapters:\r\n  - model: x\r\n",
        "---\nadapters:\n  - model: x\n",
        "adapters:\n  - model: x\n  key: y\n", // a key at the sequence's column
        "adapters:\n  - model: x\n     key: y\n",
        "adapters:\n  - - model: x\n",
        "adapters:\n  - model: \xc3\xa9\n",
        "\"adapters\":\n  - model: x\n",
        "adapters: x\n  - model: y\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ReadSimpleSiteTree(text).has_value());
    }
}

} // namespace
} // namespace linvane
