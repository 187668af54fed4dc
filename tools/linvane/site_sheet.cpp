/*
 * Turns one adapter's sheet changes into a UI script for its property sheet, built up as text by a
 * small Writer. Changes are sorted into per-port advanced settings and the adapter's own
 * properties; line settings fall into neither group and are left out. Each port with changes is
 * opened from its row, edited on Advanced Settings and closed with OK. The adapter row's Device
 * Properties follow, then a last OK saves the whole sheet. The COM list index depends on the
 * port's current number, taken from `ports`, and `heldAtOpen` decides where a Yes answer is
 * scripted.
 */
#include "site_sheet.h"

#include "comholders.h"
#include "script/language.h"

// The provider's names of its controls.
#include "linvprop/src/vc_as.h"
#include "linvprop/src/vc_dc.h"
#include "linvprop/src/vc_dp.h"
#include "linvprop/src/vc_pp.h"

#include <map>

namespace linvane {

namespace {

namespace script = linvhost::script;
using script::Arg;
using script::Verb;

// Collects the script, one statement per line each ending in a newline; Switch turns a bool into a
// Check or Uncheck of the control.
struct Writer {
    std::string text;
    void Line(Verb verb, std::vector<Arg> args = {}) {
        text += script::Write({verb, std::move(args)}) + "\n";
    }
    void Comment(const std::string& c) { text += script::Comment(c) + "\n"; }
    void Switch(int32_t id, bool on) {
        Line(on ? Verb::Check : Verb::Uncheck, {Arg::OfNumber(id)});
    }
    void Type(int32_t id, const std::string& t) {
        Line(Verb::Type, {Arg::OfNumber(id), Arg::OfText(t)});
    }
};

} // namespace

std::string SheetScript(const std::vector<SiteChange>& changes, const std::vector<SheetPort>& ports,
                        const std::set<uint32_t>& heldAtOpen) {
    Writer w;
    // The label comes from the first change, so every change must belong to the same adapter; with
    // no changes the comment names nobody.
    w.Comment("the site file's changes of " + (changes.empty() ? std::string() : changes[0].label));
    // A std::map, so ports are scripted in ascending port number whatever order the plan gave.
    std::map<uint32_t, std::vector<const SiteChange*>> byPort;
    std::vector<const SiteChange*> own;
    for (const SiteChange& c : changes) {
        if (IsAdvancedSetting(c.kind))
            byPort[c.port].push_back(&c);
        else if (IsAdapterProperty(c.kind))
            own.push_back(&c);
    }
    // A port missing from `ports` is treated as holding no COM number.
    auto currentCom = [&](uint32_t port) {
        for (const SheetPort& p : ports)
            if (p.port == port)
                return p.currentCom;
        return kNoComnum;
    };
    for (const auto& [port, list] : byPort) {
        // Row index is the port number itself; the adapter's own row is index 0, as selected
        // further down.
        w.Line(Verb::Select, {Arg::OfNumber(kDC_Ctrl_List), Arg::OfIndex(int32_t(port))});
        w.Line(Verb::Click, {Arg::OfNumber(kDC_Ctrl_Properties)});
        w.Line(Verb::Click, {Arg::OfNumber(kPP_Ctrl_Advanced)});
        bool asks = false;
        for (const SiteChange* c : list) {
            switch (c->kind) {
            case ChangeKind::ComName: {
                // COM1 is the first entry, after the port's own name when it holds no
                // number.
                const int32_t first = currentCom(port) == kNoComnum ? 1 : 0;
                w.Line(Verb::Select, {Arg::OfNumber(kAS_Ctrl_PortName),
                                      Arg::OfIndex(first + int32_t(c->number) - 1)});
                // A number already held as the sheet opened makes the page ask, so a Yes is queued
                // for after this port's Advanced Settings OK.
                asks = heldAtOpen.count(c->number) > 0;
                break;
            }
            case ChangeKind::ForcedBaud:
                // A forced rate of 0 clears the box and types no rate.
                w.Switch(kAS_Ctrl_ForceBaud, c->number != 0);
                if (c->number != 0)
                    w.Type(kAS_Ctrl_ForceBaudRate, std::to_string(c->number));
                break;
            case ChangeKind::WriteImmediately:
                w.Switch(kAS_Ctrl_WriteImmed, c->number != 0);
                break;
            case ChangeKind::OpenWhenNetworkDown:
                w.Switch(kAS_Ctrl_AllowOpens, c->number != 0);
                break;
            default:
                break;
            }
        }
        w.Line(Verb::Ok); // Advanced Settings
        if (asks)
            w.Line(Verb::Answer, {Arg::OfWord("yes")});
        w.Line(Verb::Ok); // Port Properties
    }
    if (!own.empty()) {
        w.Line(Verb::Select, {Arg::OfNumber(kDC_Ctrl_List), Arg::OfIndex(0)});
        w.Line(Verb::Click, {Arg::OfNumber(kDC_Ctrl_Properties)});
        for (const SiteChange* c : own) {
            switch (c->kind) {
            case ChangeKind::Description:
                w.Type(kDP_Ctrl_Description, c->text);
                break;
            case ChangeKind::Address: {
                const int32_t boxes[4] = {kDP_Ctrl_IpOctet1, kDP_Ctrl_IpOctet2, kDP_Ctrl_IpOctet3,
                                          kDP_Ctrl_IpOctet4};
                for (int i = 0; i < 4; ++i)
                    w.Type(boxes[i], std::to_string(c->number >> (24 - 8 * i) & 0xFF));
                break;
            }
            case ChangeKind::TcpPort:
                w.Type(kDP_Ctrl_TcpPort, std::to_string(c->number));
                break;
            case ChangeKind::KeepAlive:
                w.Switch(kDP_Ctrl_KeepAlive, c->number != 0);
                break;
            default:
                break;
            }
        }
        w.Line(Verb::Ok); // Device Properties
    }
    // Written even when no change was scripted.
    w.Line(Verb::Ok); // the sheet: every port, then the adapter, saved
    if (!own.empty())
        w.Line(Verb::Answer, {Arg::OfWord("ok")}); // close open ports
    return w.text;
}

} // namespace linvane
