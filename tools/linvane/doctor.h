// linvane doctor: finds the damage that years of hand edits leave in the registry (numbers
// held twice, a serial device map out of step with the ports, an adapter's port names that
// disagree, lost driver keys, refused settings) and mends the part that is safe to mend.
//
// Kinds of finding (the `kind` strings are stable; scripts rely on them):
//   com-shared              a COM number held by two or more port devices
//   map-stale               a serial device map value that no port's "PortName" names
//   map-missing             a port whose "PortName" is not a serial device map value
//   serialcomm-mismatch     an adapter port whose "SerialComm" differs from its "PortName"
//   friendlyname-mismatch   a port whose "FRIENDLYNAME" does not carry its "PortName"
//   adapter-ports-mismatch  an adapter whose "Parameters" keys, port devices and model's
//                           port count do not match
//   no-driver-key           a port or adapter whose "Driver" value names no driver key
//   driver-orphaned         a "Ports" or "ZelkorLinvane" driver key that no device names
//   dcb-invalid             a stored "DCB" the comm entry points refuse, or whose byte
//                           size, parity or stop bits the comm API does not accept
//   com-above-256           a port number above 256, beyond the dialogs' in-use map
//   tcpport-invalid         an adapter whose "TcpPort" is outside 1-65535
//   forcebaud-too-high      a port whose "ForceBaud" is above its model's highest rate
//
// Only three kinds are mended, each only when it is unambiguous: a stale map value is
// removed; a missing map value is added (in the system's "length + 2" string form) when no
// other device holds the port's number and the port has its driver key; a "SerialComm" is
// rewritten to its port's "PortName" (only where the "Parameters\n" key exists). Every
// other finding carries the command that mends it, or says that none does.
//
// What counts is what the survey of the installation gathers (survey.h): its ports, its
// adapters with their ports, the COM numbers held (comholders.h) and the driver keys.
// The doctor's files follow its ideas: the checks (doctor_checks.cpp), the mending
// (doctor_mend.cpp) and the report (doctor_report.cpp). Map values and port names compare as the
// registry compares names, without regard to case. An adapter port's "FRIENDLYNAME" must be exactly
// what the system builds from its model, port number and name; any other port's (its description is
// its driver's) must end in " (COMn)".
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace linvane {

enum class DoctorFix {
    none,              // the finding is only reported
    removeMapValue,    // delete value `fixValue` of the serial device map
    addMapValue,       // add map value `fixValue` holding the same name
    rewriteSerialComm, // set "SerialComm" of key `fixKey` to `fixValue`
};

struct DoctorFinding {
    const char* kind = "";         // one of the kinds above (a string literal)
    std::string subject;           // what the finding is about: "COM5", a key path, an instance
    std::string summary;           // one line naming the keys and numbers involved
    std::string meaning;           // what it means for the user
    std::vector<std::string> keys; // registry keys (and "key: value") involved
    std::vector<uint32_t> comNumbers;
    std::string mend; // the command that mends it, when --fix does not; empty when none does
    DoctorFix fix = DoctorFix::none;
    std::string fixKey, fixValue;
    bool fixed = false;
    std::string change; // what --fix did, once fixed
};

struct DoctorReport {
    std::vector<DoctorFinding> findings;
};

// "text" in double quotes, as findings and changes quote names and values.
inline std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Checks the survey of the whole installation (one pass over the registry) and reports
// every finding, in the order of the kinds above and, within a kind, of the registry.
DoctorReport ExamineRegistry();
// Applies the safe fixes of the report to the registry and marks those findings fixed;
// returns how many were mended. A fix whose key has gone since the report is left unmended.
size_t MendRegistry(DoctorReport& report);
// The command that mends a finding not yet mended: "linvane doctor --fix" for the ones
// --fix mends, else `mend`; empty once mended or when no command does.
std::string MendCommand(const DoctorFinding& f);
// Findings not mended.
size_t Unmended(const DoctorReport& report);

// A JSON array of the findings, one object each (kind, subject, summary, meaning, keys,
// comNumbers, fixable, fixed, change, mend).
nlohmann::ordered_json ToJson(const DoctorReport& report);
// Text for a person: the changes made, then every finding left with its meaning and mend.
void Print(const DoctorReport& report, std::ostream& out);

} // namespace linvane
