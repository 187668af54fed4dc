// The report of `linvane doctor`: what is left to mend and how, as text for a person and
// as JSON.
#include "doctor.h"

#include <algorithm>

namespace linvane {

// The result is empty for a mended finding. Otherwise it is "linvane doctor --fix" when the
// finding has a fix, or else its own mend, which can itself be empty, as for driver-orphaned.
std::string MendCommand(const DoctorFinding& f) {
    if (f.fixed)
        return {};
    return f.fix != DoctorFix::none ? "linvane doctor --fix" : f.mend;
}

// This counts the findings not marked fixed; before MendRegistry runs, that is every finding.
size_t Unmended(const DoctorReport& report) {
    return static_cast<size_t>(std::count_if(report.findings.begin(), report.findings.end(),
                                             [](const DoctorFinding& f) { return !f.fixed; }));
}

// One object is emitted per finding, in report order, and ordered_json keeps the keys in insertion
// order. "mend" goes through MendCommand, so it is empty for a finding that has been fixed.
nlohmann::ordered_json ToJson(const DoctorReport& report) {
    auto list = nlohmann::ordered_json::array();
    for (const DoctorFinding& f : report.findings) {
        nlohmann::ordered_json j;
        j["kind"] = f.kind;
        j["subject"] = f.subject;
        j["summary"] = f.summary;
        j["meaning"] = f.meaning;
        j["keys"] = f.keys;
        j["comNumbers"] = f.comNumbers;
        j["fixable"] = f.fix != DoctorFix::none;
        j["fixed"] = f.fixed;
        j["change"] = f.change;
        j["mend"] = MendCommand(f);
        list.push_back(std::move(j));
    }
    return list;
}

// Mended findings are printed first as "fixed" lines, then the rest with their meaning and mend.
// The closing line depends on the counts. For example, after --fix, 4 findings with 3 mended print
// "4 findings: 3 mended, 1 left.". Before --fix, the line instead says how many findings --fix
// would mend.
void Print(const DoctorReport& report, std::ostream& out) {
    for (const DoctorFinding& f : report.findings)
        if (f.fixed)
            out << "fixed " << f.kind << ": " << f.change << "\n";
    for (const DoctorFinding& f : report.findings) {
        if (f.fixed)
            continue;
        out << f.kind << ": " << f.summary << "\n"
            << "    what it means: " << f.meaning << "\n";
        if (const std::string mend = MendCommand(f); !mend.empty())
            out << "    to mend: " << mend << "\n";
    }
    const size_t left = Unmended(report);
    const size_t fixed = report.findings.size() - left;
    const size_t mendable = static_cast<size_t>(
        std::count_if(report.findings.begin(), report.findings.end(),
                      [](const DoctorFinding& f) { return !f.fixed && f.fix != DoctorFix::none; }));
    const size_t count = report.findings.size();
    if (count == 0)
        out << "No problems found.\n";
    else if (fixed > 0)
        out << count << " finding" << (count == 1 ? "" : "s") << ": " << fixed << " mended, "
            << left << " left.\n";
    else
        out << count << " finding" << (count == 1 ? "" : "s")
            << (mendable ? " (" + std::to_string(mendable) + " mended by linvane doctor --fix)"
                         : std::string())
            << ".\n";
}

} // namespace linvane
