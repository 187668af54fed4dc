/*
 * Describes what is installed in the site file's own terms. DescribeSite keeps only the surveyed
 * adapters whose model is known, and DescribeAdapter fills in each one's properties and its ports
 * by child number. DescribePort reads line settings from the DCB the `dcbOf` callback gives, and
 * the advanced settings from the port's own values. Every value carries an empty position, since
 * it comes from the installation rather than from a file.
 */
#include "site_state.h"

#include "line_words.h"
#include "linesettings.h"
#include "reglayout.h"

namespace linvane {

namespace {

std::optional<SiteValue<uint32_t>> Given(uint32_t value) {
    return SiteValue<uint32_t>{value, {}};
}

// kLineNoChoice means the lists have no word for the DCB's value, so the setting is left out
// instead of guessed.
std::optional<SiteValue<uint32_t>> Choice(uint32_t choice) {
    if (choice == kLineNoChoice)
        return std::nullopt;
    return SiteValue<uint32_t>{choice, {}};
}

SitePort DescribePort(uint32_t number, const SurveyPort& p, const DcbOfPort& dcbOf) {
    SitePort s;
    s.port = number;
    if (p.com != kNoComnum)
        s.com = Given(p.com);
    // Lets the plan tell a port already numbered above kMaxComnum; a port with no number is never
    // flagged.
    s.aboveCom256 = p.com != kNoComnum && p.com > kMaxComnum;
    const _WIN32DCB dcb = dcbOf(p);
    s.baud = Given(dcb.BaudRate);
    s.dataBits = Given(dcb.ByteSize);
    s.parity = Choice(kLineParity.choiceOf(&dcb));
    // One and a half stop bits has no list entry, but the site file has a word for it.
    s.stopBits = Choice(dcb.StopBits == kStopBitsOneAndHalf ? kStopBitsOneAndHalf
                                                            : kLineStopBits.choiceOf(&dcb));
    s.flow = Choice(kLineFlowCtl.choiceOf(&dcb));
    // Data bits outside 5..8 are dropped like an unlisted choice.
    if (s.dataBits && (s.dataBits->value < 5 || s.dataBits->value > 8))
        s.dataBits.reset();
    // A value missing from the port key reads as 0, or false; `p.key` is dereferenced, so it must
    // be set.
    s.forcedBaud = Given(NumberValue(*p.key, kValForceBaud).value_or(0));
    s.writeImmediately =
        SiteValue<bool>{NumberValue(*p.key, kValDoWriteImmed).value_or(0) != 0, {}};
    s.openWhenNetworkDown =
        SiteValue<bool>{NumberValue(*p.key, kValNoNetwDoAllowOpens).value_or(0) != 0, {}};
    return s;
}

} // namespace

SiteAdapter DescribeAdapter(const Survey& survey, const SurveyAdapter& a, const DcbOfPort& dcbOf) {
    SiteAdapter s;
    s.model = ModelEntry{a.hdIdPrefix, a.modelName ? a.modelName : "", a.numPorts};
    // A known model's entry replaces the one built from the survey's own fields.
    if (auto model = FindModel(a.hdIdPrefix))
        s.model = *model;
    s.key = SiteValue<std::string>{a.instance, {}};
    s.description = SiteValue<std::string>{a.displayName, {}};
    s.address = Given(a.ipAddress);
    s.tcpPort = Given(a.tcpPort);
    s.keepAlive = SiteValue<bool>{a.keepAlive, {}};
    // Children at or beyond numPorts are skipped; child 0 becomes port 1.
    for (const auto& [child, index] : a.ports)
        if (child < a.numPorts)
            s.ports.push_back(DescribePort(child + 1, survey.ports[index], dcbOf));
    return s;
}

SiteFile DescribeSite(const Survey& survey, const DcbOfPort& dcbOf) {
    SiteFile site;
    for (const SurveyAdapter& a : survey.adapters)
        if (a.modelName && FindModel(a.hdIdPrefix))
            site.adapters.push_back(DescribeAdapter(survey, a, dcbOf));
    return site;
}

} // namespace linvane
