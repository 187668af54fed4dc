// Reading and writing the site file (grammar in site_file.h).
#include "site_file.h"

#include "comholders.h"
#include "line_words.h"
#include "netaddress.h"
#include "registry/codepage.h"
#include "site_tree.h"
#include "survey.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

namespace linvane {

namespace {

// A fault of the file, at a node.
struct SiteFault : std::runtime_error {
    // The place the fault is reported at; ParseSiteFile turns it into "file:line:column" through
    // SiteFile::Where.
    SitePos pos;
    SiteFault(SitePos p, const std::string& what) : std::runtime_error(what), pos(p) {}
};

SitePos PosOf(const SiteNode& node) {
    return node.pos;
}

// Returns the node's text only when it is a scalar; anything else throws, naming the key and the
// caller's `expected` wording, so each message says what was wanted there.
std::string Scalar(const SiteNode& node, const std::string& key, const std::string& expected) {
    if (!node.IsScalar())
        throw SiteFault(PosOf(node), "'" + key + "' must be " + expected);
    return node.text;
}

// Decimal digits only, within [low, high].
uint32_t Number(const SiteNode& node, const std::string& key, uint32_t low, uint32_t high) {
    // Built once so that both the not-a-scalar message and the out-of-range message read the same,
    // e.g. "a number 5..8".
    const std::string expected = "a number " + std::to_string(low) + ".." + std::to_string(high);
    const std::string text = Scalar(node, key, expected);
    uint64_t n = 0;
    // At most 10 digits, so n cannot overflow the 64-bit accumulator (9999999999 fits). Longer
    // text is refused even when it has leading zeros, and so is empty text.
    bool ok = !text.empty() && text.size() <= 10;
    for (char c : text) {
        // Once a non-digit is seen, ok stays false and accumulation stops; "12a" is refused.
        ok = ok && c >= '0' && c <= '9';
        if (ok)
            n = n * 10 + uint64_t(c - '0');
    }
    // The range is checked on the 64-bit value, so "4294967296" is refused rather than wrapped by
    // the cast below. Example: data-bits "9" gives n = 9 > 8 and is refused.
    if (!ok || n < low || n > high)
        throw SiteFault(PosOf(node), "'" + key + "' must be " + expected + ", not '" + text + "'");
    return uint32_t(n);
}

// Only exact lowercase "true" and "false" are accepted; "True", "yes" or "1" are refused.
bool Bool(const SiteNode& node, const std::string& key) {
    const std::string text = Scalar(node, key, "true or false");
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    throw SiteFault(PosOf(node), "'" + key + "' must be true or false, not '" + text + "'");
}

// Maps a word to its choice number through ChoiceOfWord. The list of every name in `words` is
// built before Scalar runs, so the not-a-scalar message lists the allowed words too.
uint32_t Word(const SiteNode& node, const std::string& key, const LineWords& words) {
    std::string expected;
    for (const std::string& w : Names(words))
        expected += (expected.empty() ? "" : ", ") + w;
    const std::string text = Scalar(node, key, "one of " + expected);
    if (auto choice = ChoiceOfWord(words, text))
        return *choice;
    throw SiteFault(PosOf(node),
                    "'" + key + "' must be one of " + expected + ", not '" + text + "'");
}

// How messages name a file's adapter: by its key as the file writes it, else by its model
// and address.
std::string AdapterName(const SiteAdapter& a, bool byKey) {
    // The key is used only when asked for and present. Otherwise the adapter is named by model,
    // with its address when given.
    if (byKey && a.key)
        return "adapter " + a.key->value;
    return "the " + a.model.prefix + " adapter" +
           (a.address ? " at " + DottedIp(a.address->value) : std::string());
}

// A text value of the file (UTF-8) as the registry holds it (Windows-1252); a text that
// is no UTF-8 or holds a character the code page has none for is refused at its place,
// with the adapter it belongs to named.
void StoreAsRegistryText(std::optional<SiteValue<std::string>>& text, const std::string& key,
                         const std::string& adapter) {
    // An absent value stays absent.
    if (!text)
        return;
    std::string bytes, why;
    // On failure TextOfUtf8 leaves its reason in `why`, and the fault is placed at the value
    // itself rather than at the adapter.
    if (!linvhost::codepage::TextOfUtf8(text->value, bytes, why))
        throw SiteFault(text->pos, "the " + key + " of " + adapter + " cannot be stored: " + why);
    // Replaced in place, so after parsing the key and description hold code-page bytes;
    // WriteSiteFile and error messages convert them back with Utf8OfText.
    text->value = std::move(bytes);
}

// Pairs a parsed value with its node's position, so later checks and the plan can point back at
// where it was written.
template <class T> SiteValue<T> At(const SiteNode& node, T value) {
    return SiteValue<T>{std::move(value), PosOf(node)};
}

// Calls `take` for each key of a mapping; a key none of `known` names is refused.
void ForEachKey(const SiteNode& map, const std::string& what, const std::vector<std::string>& known,
                const std::function<void(const std::string&, const SiteNode&)>& take) {
    // A scalar or a sequence where a mapping belongs is refused, with `what` naming the place.
    if (!map.IsMap())
        throw SiteFault(PosOf(map), what + " must be a mapping of keys to values");
    std::set<std::string> seen;
    for (const auto& item : map.map) {
        // A non-scalar key becomes "", which is then refused as an unknown key.
        const std::string key = item.first.IsScalar() ? item.first.text : "";
        // An unknown key is refused, and the message lists every known key.
        if (std::find(known.begin(), known.end(), key) == known.end()) {
            std::string list;
            for (const std::string& k : known)
                list += (list.empty() ? "" : ", ") + k;
            throw SiteFault(PosOf(item.first),
                            "unknown key '" + key + "' in " + what + " (expected " + list + ")");
        }
        // The second occurrence of a key in the same mapping is refused at that occurrence.
        if (!seen.insert(key).second)
            throw SiteFault(PosOf(item.first), "'" + key + "' is given twice in " + what);
        // Called in the file's key order, so a callback cannot count on another key having been
        // seen; this is why ParseAdapter reads the model beforehand.
        take(key, item.second);
    }
}

// "COMn" (any case) with n from 1.
uint32_t ComName(const SiteNode& node) {
    const std::string text = Scalar(node, "name", "a COM name (COM1, COM2, ...)");
    uint64_t n = 0;
    // Needs at least one digit after the prefix, and at most 10 digits so n cannot overflow. The
    // prefix is compared by uppercasing each file character against "COM". Refusing '0' as the
    // first digit rules out "COM0" and "COM01".
    bool ok = text.size() > 3 && text.size() <= 13 &&
              std::equal(text.begin(), text.begin() + 3, "COM",
                         [](char a, char b) { return std::toupper((unsigned char)a) == b; }) &&
              text[3] != '0';
    for (size_t i = 3; ok && i < text.size(); ++i) {
        // A non-digit clears ok and ends the loop; the value added to n in that step is then
        // discarded by the check below.
        ok = text[i] >= '0' && text[i] <= '9';
        n = n * 10 + uint64_t(text[i] - '0');
    }
    // The cap refuses e.g. "COM4294967295" as well as any value beyond 32 bits.
    if (!ok || n > 0xFFFFFFFEu)
        throw SiteFault(PosOf(node),
                        "'name' must be a COM name (COM1, COM2, ...), not '" + text + "'");
    return uint32_t(n);
}

// Takes the adapter's model so `port` is checked against its count. Example: with a 4-port model,
// "port: 5" is refused as "a number 1..4".
SitePort ParsePort(const SiteNode& node, const ModelEntry& model) {
    SitePort p;
    p.pos = PosOf(node);
    // Needed because `port` has no optional; its default 0 cannot show whether the key was given.
    bool hasPort = false;
    ForEachKey(node, "a port",
               {"port", "name", "allow-above-com256", "baud", "data-bits", "parity", "stop-bits",
                "flow", "forced-baud", "write-immediately", "open-when-network-down"},
               [&](const std::string& key, const SiteNode& v) {
                   if (key == "port") {
                       p.port = Number(v, key, 1, model.ports);
                       hasPort = true;
                   } else if (key == "name") {
                       p.com = At(v, ComName(v));
                   } else if (key == "allow-above-com256") {
                       p.aboveCom256 = Bool(v, key);
                   } else if (key == "baud") {
                       p.baud = At(v, Number(v, key, 1, 0xFFFFFFFFu));
                   } else if (key == "data-bits") {
                       p.dataBits = At(v, Number(v, key, 5, 8));
                   } else if (key == "parity") {
                       p.parity = At(v, Word(v, key, kParityWords));
                   } else if (key == "stop-bits") {
                       p.stopBits = At(v, Word(v, key, kStopBitsWords));
                   } else if (key == "flow") {
                       p.flow = At(v, Word(v, key, kFlowWords));
                   } else if (key == "forced-baud") {
                       // Unlike baud, 0 is allowed here; the grammar gives 0 the meaning "none".
                       p.forcedBaud = At(v, Number(v, key, 0, 0xFFFFFFFFu));
                   } else if (key == "write-immediately") {
                       p.writeImmediately = At(v, Bool(v, key));
                   } else {
                       // Only open-when-network-down is left here, because ForEachKey has already
                       // refused every other key.
                       p.openWhenNetworkDown = At(v, Bool(v, key));
                   }
               });
    // Checked after the loop, since keys may come in any order.
    if (!hasPort)
        throw SiteFault(p.pos, "a port needs 'port' (1.." + std::to_string(model.ports) + ")");
    // A name above kMaxComnum needs allow-above-com256 in the same port mapping, whichever order
    // the two keys come in. The fault is placed at the name.
    if (p.com && p.com->value > kMaxComnum && !p.aboveCom256)
        throw SiteFault(p.com->pos, "COM" + std::to_string(p.com->value) +
                                        " is above COM256, which nothing records as held; "
                                        "say 'allow-above-com256: true' to use it");
    return p;
}

SiteAdapter ParseAdapter(const SiteNode& node) {
    SiteAdapter a;
    a.pos = PosOf(node);
    const SiteNode* ports = nullptr;
    bool hasModel = false;
    // The model first: a port's number is checked against its count.
    if (const SiteNode* found = node.IsMap() ? node.Find("model") : nullptr) {
        const SiteNode& m = *found;
        const std::string text = Scalar(m, "model", "a model name (see linvane models)");
        auto model = FindModel(text);
        if (!model)
            throw SiteFault(PosOf(m), "unknown model '" + text + "' (linvane models lists them)");
        a.model = *model;
        hasModel = true;
    }
    // "model" stays in the known list so ForEachKey accepts it; the callback has no branch for it,
    // since it was handled above.
    ForEachKey(node, "an adapter",
               {"model", "key", "description", "address", "tcp-port", "keep-alive", "ports"},
               [&](const std::string& key, const SiteNode& v) {
                   if (key == "key") {
                       a.key = At(v, Scalar(v, key, "a device key (ZelkorLinvane\\NNNN)"));
                   } else if (key == "description") {
                       a.description = At(v, Scalar(v, key, "a text"));
                   } else if (key == "address") {
                       const std::string text = Scalar(v, key, "an IP address A.B.C.D");
                       auto ip = ParseIpAddress(text);
                       if (!ip)
                           throw SiteFault(PosOf(v), "'address' must be four decimal octets "
                                                     "0-255 (A.B.C.D), not '" +
                                                         text + "'");
                       a.address = At(v, *ip);
                   } else if (key == "tcp-port") {
                       a.tcpPort = At(v, Number(v, key, kMinTcpPort, kMaxTcpPort));
                   } else if (key == "keep-alive") {
                       a.keepAlive = At(v, Bool(v, key));
                   } else if (key == "ports") {
                       // Only remembered here; the ports are parsed after the adapter-level
                       // checks, so those faults are reported first.
                       ports = &v;
                   }
               });
    // Reached only for a mapping without "model", because ForEachKey has already refused a
    // non-mapping.
    if (!hasModel)
        throw SiteFault(a.pos, "an adapter needs 'model' (see linvane models)");
    if (!a.key && !a.address)
        throw SiteFault(a.pos, "an adapter needs 'key' or 'address' to be found or installed");
    // The description is converted first and names the adapter by its key while that is still the
    // file's UTF-8 text. The key is converted next and names the adapter by model and address,
    // since a refused key cannot name itself.
    StoreAsRegistryText(a.description, "description", AdapterName(a, true));
    StoreAsRegistryText(a.key, "key", AdapterName(a, false));
    // "ports:" with no value is taken as no ports, the same as leaving the key out.
    if (ports && !ports->IsNull()) {
        if (!ports->IsSequence())
            throw SiteFault(PosOf(*ports), "'ports' must be a sequence of ports");
        std::map<uint32_t, SitePos> seen;
        for (const SiteNode& p : ports->items) {
            SitePort port = ParsePort(p, a.model);
            if (auto it = seen.find(port.port); it != seen.end())
                throw SiteFault(port.pos, "port " + std::to_string(port.port) +
                                              " is listed twice (first at line " +
                                              std::to_string(it->second.line) + ")");
            seen[port.port] = port.pos;
            a.ports.push_back(port);
        }
    }
    return a;
}

} // namespace

std::string SiteFile::Where(SitePos pos) const {
    return name + ":" + std::to_string(pos.line) + ":" + std::to_string(pos.column);
}

bool ParseSiteFile(const std::string& text, const std::string& name, SiteFile& site,
                   std::string& error) {
    // Cleared so no adapters from an earlier call remain. The name is set before parsing so every
    // error can go through Where; on failure, `site` keeps the adapters parsed before the fault.
    site = SiteFile{};
    site.name = name;
    try {
        // A syntax error here throws YAML::Exception, which is caught below.
        const SiteNode root = ReadSiteTree(text);
        // An empty document has a null root with no useful position, so it is reported at 1:1.
        if (!root.IsMap() || !root.Find("adapters"))
            throw SiteFault(!root.IsNull() ? PosOf(root) : SitePos{1, 1},
                            "a site file is a mapping with 'adapters'");
        ForEachKey(root, "the site file", {"adapters"}, [&](const std::string&, const SiteNode& v) {
            // "adapters:" with no value stands for an empty list.
            if (v.IsNull())
                return;
            if (!v.IsSequence())
                throw SiteFault(PosOf(v), "'adapters' must be a sequence of adapters");
            for (const SiteNode& a : v.items)
                site.adapters.push_back(ParseAdapter(a));
        });
        // Keys are checked across adapters once all are parsed, and compared after FoldedName, so
        // two spellings that fold alike clash.
        std::map<std::string, SitePos> keys;
        for (const SiteAdapter& a : site.adapters) {
            if (!a.key)
                continue;
            auto [it, fresh] = keys.emplace(FoldedName(a.key->value), a.key->pos);
            if (!fresh)
                throw SiteFault(a.key->pos, "key " + linvhost::codepage::Utf8OfText(a.key->value) +
                                                " is given twice (first at line " +
                                                std::to_string(it->second.line) + ")");
        }
    } catch (const YAML::Exception& e) {
        // The library's marks are 0-based; adding 1 matches SitePos's 1-based line and column.
        error = site.Where({e.mark.line + 1, e.mark.column + 1}) + ": " + e.msg;
        return false;
    } catch (const SiteFault& f) {
        error = site.Where(f.pos) + ": " + f.what();
        return false;
    }
    return true;
}

std::string WriteSiteFile(const SiteFile& site) {
    YAML::Emitter out;
    out << YAML::BeginMap << YAML::Key << "adapters" << YAML::Value << YAML::BeginSeq;
    auto word = [](const LineWords& words, uint32_t choice) { return WordOfChoice(words, choice); };
    auto yesNo = [](bool b) { return b ? "true" : "false"; };
    // The registry's text (Windows-1252) as the file's (UTF-8).
    auto text = [](const std::string& s) { return linvhost::codepage::Utf8OfText(s); };
    for (const SiteAdapter& a : site.adapters) {
        out << YAML::BeginMap;
        // The model is always written, as its prefix; the other adapter values only when given.
        out << YAML::Key << "model" << YAML::Value << a.model.prefix;
        if (a.key)
            out << YAML::Key << "key" << YAML::Value << text(a.key->value);
        if (a.description)
            out << YAML::Key << "description" << YAML::Value << text(a.description->value);
        if (a.address)
            out << YAML::Key << "address" << YAML::Value << DottedIp(a.address->value);
        if (a.tcpPort)
            out << YAML::Key << "tcp-port" << YAML::Value << a.tcpPort->value;
        if (a.keepAlive)
            out << YAML::Key << "keep-alive" << YAML::Value << yesNo(a.keepAlive->value);
        // Always written, even as an empty sequence.
        out << YAML::Key << "ports" << YAML::Value << YAML::BeginSeq;
        for (const SitePort& p : a.ports) {
            out << YAML::BeginMap << YAML::Key << "port" << YAML::Value << p.port;
            if (p.com)
                out << YAML::Key << "name" << YAML::Value << "COM" + std::to_string(p.com->value);
            // Written exactly when the name is above kMaxComnum, so the output reads back without
            // ParsePort refusing it; the aboveCom256 field itself is not consulted.
            if (p.com && p.com->value > kMaxComnum)
                out << YAML::Key << "allow-above-com256" << YAML::Value << "true";
            if (p.baud)
                out << YAML::Key << "baud" << YAML::Value << p.baud->value;
            if (p.dataBits)
                out << YAML::Key << "data-bits" << YAML::Value << p.dataBits->value;
            if (p.parity)
                out << YAML::Key << "parity" << YAML::Value << word(kParityWords, p.parity->value);
            // The stop-bits word is double-quoted, so values such as 1.5 appear as quoted strings
            // rather than plain numbers.
            if (p.stopBits)
                out << YAML::Key << "stop-bits" << YAML::Value << YAML::DoubleQuoted
                    << word(kStopBitsWords, p.stopBits->value);
            if (p.flow)
                out << YAML::Key << "flow" << YAML::Value << word(kFlowWords, p.flow->value);
            if (p.forcedBaud)
                out << YAML::Key << "forced-baud" << YAML::Value << p.forcedBaud->value;
            if (p.writeImmediately)
                out << YAML::Key << "write-immediately" << YAML::Value
                    << yesNo(p.writeImmediately->value);
            if (p.openWhenNetworkDown)
                out << YAML::Key << "open-when-network-down" << YAML::Value
                    << yesNo(p.openWhenNetworkDown->value);
            out << YAML::EndMap;
        }
        out << YAML::EndSeq << YAML::EndMap;
    }
    out << YAML::EndSeq << YAML::EndMap;
    // The text ends with a newline.
    return std::string(out.c_str()) + "\n";
}

} // namespace linvane
