// The site file's text as a tree of mappings, sequences and scalars, each with where it was
// written. The common shape (block mappings and sequences of simple scalars, as `site
// export` writes them) is read by a direct line reader; anything else, and every file the
// line reader is unsure of, goes through yaml-cpp, whose reading and messages are the
// reference: both give the same tree for the files the line reader takes.
#pragma once

#include "site_file.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace linvane {

struct SiteNode {
    enum class Kind { Null, Scalar, Map, Sequence };
    Kind kind = Kind::Null;
    SitePos pos;                                    // 1-based, as yaml-cpp marks it
    std::string text;                               // a scalar's value
    std::vector<std::pair<SiteNode, SiteNode>> map; // a mapping's keys and values, in order
    std::vector<SiteNode> items;                    // a sequence's items

    bool IsNull() const { return kind == Kind::Null; }
    bool IsScalar() const { return kind == Kind::Scalar; }
    bool IsMap() const { return kind == Kind::Map; }
    bool IsSequence() const { return kind == Kind::Sequence; }
    // The value of a mapping's scalar key `key`, or null.
    const SiteNode* Find(std::string_view key) const;
};

bool operator==(const SitePos& a, const SitePos& b);
bool operator==(const SiteNode& a, const SiteNode& b);

// The tree of the common shape, or nullopt when the text is anything else.
std::optional<SiteNode> ReadSimpleSiteTree(std::string_view text);

// The tree as yaml-cpp reads it; throws YAML::Exception on a malformed text.
SiteNode ReadYamlSiteTree(const std::string& text);

// The line reader's tree when it takes the text, else yaml-cpp's.
SiteNode ReadSiteTree(const std::string& text);

} // namespace linvane
