// linvane comm: the comm API's get-default and set-default calls and its
// comm-configuration dialog on a port, made through the provider library's exported entry
// points.
#include "comm_provider.h"
#include "commands.h"
#include "interrupt.h"
#include "line_words.h"
#include "printed_text.h"
#include "script.h"

#include "commcfg.h"
#include "linesettings.h"
#include "linvhost/types.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace linvane {

namespace {

// What a result code of the comm API's calls on port `name` means here.
std::string ResultMeaning(uint32_t code, const std::string& name) {
    // Any code not listed here reads as a registry error.
    switch (code) {
    case ERROR_SUCCESS:
        return "success";
    case ERROR_NOT_ENOUGH_MEMORY: // the provider builds no dialog for the port
        return name + " is not a port of an adapter";
    case ERROR_INVALID_PARAMETER:
        return "invalid parameter";
    case ERROR_INSUFFICIENT_BUFFER:
        return "record too small";
    case ERROR_BADDB:
        return "stored configuration is damaged";
    case ERROR_BADKEY:
        return "no port of that name";
    case ERROR_CANCELLED:
        return "cancelled by the user";
    default:
        return "registry error";
    }
}

// The code's number followed by its meaning; for example, ERROR_BADKEY gives its number and ": no
// port of that name".
std::string ResultLine(uint32_t code, const std::string& name) {
    return std::to_string(code) + ": " + ResultMeaning(code, name);
}

// Every DCB field by its name, in record order.
nlohmann::ordered_json DcbJson(const _WIN32DCB& d) {
    nlohmann::ordered_json j;
    j["DCBLength"] = d.DCBLength;
    j["BaudRate"] = d.BaudRate;
    j["fBinary"] = d.fBinary;
    j["fParity"] = d.fParity;
    j["fOutxCtsFlow"] = d.fOutxCtsFlow;
    j["fOutxDsrFlow"] = d.fOutxDsrFlow;
    j["fDtrControl"] = d.fDtrControl;
    j["fDsrSensitivity"] = d.fDsrSensitivity;
    j["fTXContinueOnXoff"] = d.fTXContinueOnXoff;
    j["fOutX"] = d.fOutX;
    j["fInX"] = d.fInX;
    j["fErrorChar"] = d.fErrorChar;
    j["fNull"] = d.fNull;
    j["fRtsControl"] = d.fRtsControl;
    j["fAbortOnError"] = d.fAbortOnError;
    j["fDummy2"] = d.fDummy2;
    j["wReserved"] = d.wReserved;
    j["XonLim"] = d.XonLim;
    j["XoffLim"] = d.XoffLim;
    j["ByteSize"] = d.ByteSize;
    j["Parity"] = d.Parity;
    j["StopBits"] = d.StopBits;
    j["XonChar"] = static_cast<uint8_t>(d.XonChar);
    j["XoffChar"] = static_cast<uint8_t>(d.XoffChar);
    j["ErrorChar"] = static_cast<uint8_t>(d.ErrorChar);
    j["EofChar"] = static_cast<uint8_t>(d.EofChar);
    j["EvtChar"] = static_cast<uint8_t>(d.EvtChar);
    return j;
}

// Without a record, only result and resultText are set; PrintConfig tells the two shapes apart by
// whether "dcb" is present.
nlohmann::ordered_json ConfigJson(uint32_t result, const std::string& name,
                                  const _COMM_CONFIG* cc) {
    nlohmann::ordered_json j;
    j["result"] = result;
    j["resultText"] = ResultMeaning(result, name);
    if (cc) {
        j["dwSize"] = cc->dwSize;
        j["wVersion"] = cc->wVersion;
        j["dcb"] = DcbJson(cc->dcb);
        j["dwProviderSubType"] = cc->dwProviderSubType;
        j["dwProviderOffset"] = cc->dwProviderOffset;
        j["dwProviderSize"] = cc->dwProviderSize;
    }
    return j;
}

// Values go through dump(), so they print in their JSON form.
void PrintConfig(const nlohmann::ordered_json& j) {
    Utf8Stream out(std::cout);
    out << "result: " << j["result"].get<uint32_t>() << " (" << j["resultText"].get<std::string>()
        << ")\n";
    if (!j.contains("dcb"))
        return;
    for (const char* name :
         {"dwSize", "wVersion", "dwProviderSubType", "dwProviderOffset", "dwProviderSize"})
        out << name << ": " << j[name].dump() << "\n";
    out << "dcb:\n";
    for (const auto& [name, value] : j["dcb"].items())
        out << "  " << name << ": " << value.dump() << "\n";
}

// An unset optional leaves that field as it was read. parity, stopBits and flow hold words the
// option checks have already accepted. dcbHex replaces the whole record.
struct SetArgs {
    std::string name;
    std::optional<uint32_t> baud;
    std::optional<unsigned> dataBits;
    std::optional<std::string> parity, stopBits, flow, dcbHex;
};

// Parses 28 bytes of hex, with or without separators; false on anything else.
bool ParseDcbHex(const std::string& text, _WIN32DCB& dcb) {
    std::string digits;
    // Hex digits are kept and the separators space, comma, colon and dash are skipped; any other
    // character fails the parse.
    for (char c : text) {
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
        else if (c != ' ' && c != ',' && c != ':' && c != '-')
            return false;
    }
    // Two digits per byte, so a 28-byte record needs exactly 56 digits.
    if (digits.size() != 2 * sizeof dcb)
        return false;
    uint8_t bytes[sizeof dcb];
    for (size_t i = 0; i < sizeof dcb; ++i)
        bytes[i] = std::stoi(digits.substr(2 * i, 2), nullptr, 16);
    std::memcpy(&dcb, bytes, sizeof dcb);
    return true;
}

// The choice of a word the option's check has accepted.
uint32_t ChoiceOf(const LineWords& words, const std::string& word) {
    // A word missing from the list can only mean the option check and the word list disagree, so
    // this is treated as a logic error and not a user error.
    if (auto choice = ChoiceOfWord(words, word))
        return *choice;
    throw std::logic_error("unchecked option word " + word);
}

// Applies the line-setting options through the mapping the Port Settings page applies.
void ApplySettings(const SetArgs& a, _WIN32DCB& dcb) {
    // Only the options that were given are applied, in the order baud, data bits, parity, stop
    // bits, flow. Fields not named keep the values read from the port.
    if (a.baud)
        kLineBaudRate.apply(&dcb, *a.baud);
    if (a.dataBits)
        kLineByteSize.apply(&dcb, *a.dataBits);
    if (a.parity)
        kLineParity.apply(&dcb, ChoiceOf(kParityWords, *a.parity));
    if (a.stopBits)
        kLineStopBits.apply(&dcb, ChoiceOf(kStopBitsWords, *a.stopBits));
    if (a.flow)
        kLineFlowCtl.apply(&dcb, ChoiceOf(kFlowWords, *a.flow));
}

int RunGet(Context& ctx, const std::string& name, bool json) {
    auto get = GetDefaultCommConfig(ctx);
    if (!get)
        return kExitSystemError;
    _COMM_CONFIG cc{};
    // size goes in as the record's capacity and is passed by pointer, so the call can change it.
    uint32_t size = sizeof cc;
    uint32_t result = get(name.c_str(), &cc, &size);
    // The record is meaningful when it was read, or read and found damaged.
    const bool filled = result == ERROR_SUCCESS || result == ERROR_BADDB;
    auto j = ConfigJson(result, name, filled ? &cc : nullptr);
    if (json)
        std::cout << JsonText(j) << "\n";
    else
        PrintConfig(j);
    // In JSON mode the failure shows only through the printed result.
    if (result != ERROR_SUCCESS && !json)
        Utf8Stream(std::cerr) << "linvane: " << ResultLine(result, name) << "\n";
    return result == ERROR_SUCCESS ? kExitOk : kExitSystemError;
}

int RunSet(Context& ctx, const SetArgs& a) {
    auto get = GetDefaultCommConfig(ctx);
    auto set = SetDefaultCommConfig(ctx);
    if (!get || !set)
        return kExitSystemError;
    // With --dcb-hex the stored configuration is not read. The zeroed record gets only dwSize and
    // the parsed DCB, so its other header fields go out as zero.
    _COMM_CONFIG cc{};
    uint32_t size = sizeof cc;
    if (a.dcbHex) {
        cc.dwSize = sizeof cc;
        if (!ParseDcbHex(*a.dcbHex, cc.dcb)) {
            std::cerr << "linvane: --dcb-hex needs exactly 28 bytes in hex\n";
            return kExitUsage;
        }
    } else {
        // Otherwise the current configuration is read first and only the named settings are
        // changed, so everything else is written back as stored.
        uint32_t result = get(a.name.c_str(), &cc, &size);
        if (result != ERROR_SUCCESS) {
            // A damaged stored record cannot be edited field by field, so the message points to
            // replacing it whole.
            Utf8Stream(std::cerr) << "linvane: cannot read the current configuration: "
                                  << ResultLine(result, a.name)
                                  << (result == ERROR_BADDB ? " (replace it whole with --dcb-hex)"
                                                            : "")
                                  << "\n";
            return kExitSystemError;
        }
        ApplySettings(a, cc.dcb);
    }
    uint32_t result = set(a.name.c_str(), &cc, sizeof cc);
    // The outcome is told once it is in the file: a save that fails says only why.
    if (result == ERROR_SUCCESS && !ctx.SaveRegistry())
        return kExitSystemError;
    // Reached when the set failed, or when it succeeded and the save succeeded, so a printed
    // success means the change was saved.
    Utf8Stream(std::cout) << "result: " << ResultLine(result, a.name) << "\n";
    return result == ERROR_SUCCESS ? kExitOk : kExitSystemError;
}

// As an application does: reads the port's current default configuration, hands it to the
// comm-configuration dialog and prints the result code with the record it got back. The
// dialog ran when the result is 0 (applied) or 1223 (closed without applying); the
// registry is only read.
int RunDialog(Context& ctx, const std::string& name, const UserOptions& options, bool json) {
    auto get = GetDefaultCommConfig(ctx);
    auto dialog = CommConfigDialog(ctx);
    if (!get || !dialog)
        return kExitSystemError;
    int status = kExitOk;
    // On failure ChooseUser returns no user and leaves the exit status in `status`. The transcript
    // goes to standard error when JSON owns standard output.
    auto user = ChooseUser(options, "", "", false, json ? std::cerr : std::cout, status);
    if (!user)
        return status;
    // Set up before the dialog opens, so an interrupt during it is caught.
    CatchInterrupts(user->Interactive(), ctx.RegistryPath());
    _COMM_CONFIG cc{};
    uint32_t size = sizeof cc;
    uint32_t result = get(name.c_str(), &cc, &size);
    // A damaged stored configuration still fills the record: the dialog starts from it.
    if (result == ERROR_SUCCESS || result == ERROR_BADDB)
        result = dialog(name.c_str(), nullptr, &cc);
    const bool ran = result == ERROR_SUCCESS || result == ERROR_CANCELLED;
    // Lines left over for a dialog that never opened are no error of their own.
    if (ran || user->Failed()) {
        // Finish reports a user failure, such as a script that went wrong. After an interrupt the
        // failure still decides the exit status, but no message is printed for it.
        if (auto failure = user->Finish()) {
            if (!InterruptSignal())
                std::cerr << "linvane: " << *failure << "\n";
            return kExitSystemError;
        }
    }
    // The record is printed only when the dialog ran; other results print only their code.
    auto j = ConfigJson(result, name, ran ? &cc : nullptr);
    if (json)
        std::cout << JsonText(j) << "\n";
    else
        PrintConfig(j);
    if (!ran && !json)
        Utf8Stream(std::cerr) << "linvane: " << ResultLine(result, name) << "\n";
    return ran ? kExitOk : kExitSystemError;
}

} // namespace

// The callbacks only store ctx.run, so the chosen command runs later, after parsing. The parsed
// values live in shared_ptrs captured by those lambdas so they outlive this function, and ctx is
// captured by reference and must outlive the run.
void AddCommCommands(CLI::App& app, Context& ctx) {
    auto* comm = app.add_subcommand("comm", "Read and replace a port's default configuration");
    // Exactly one of get, dialog or set must be given.
    comm->require_subcommand(1);

    auto* get = comm->add_subcommand("get", "Print a port's default configuration");
    // add_option binds to a reference, so the target has to stay alive until the callback's run
    // lambda uses it.
    auto getName = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    get->add_option("NAME", *getName, "Port name (COM5) or friendly name")
        ->required()
        ->transform(RegistryName());
    get->add_flag("--json", *json, "Print one JSON object");
    get->callback([&ctx, getName, json] {
        ctx.readOnly = true;
        ctx.run = [&ctx, getName, json] { return RunGet(ctx, *getName, *json); };
    });

    auto* dialog = comm->add_subcommand(
        "dialog", "Run the comm-configuration dialog on a port's default configuration");
    auto dialogName = std::make_shared<std::string>();
    auto dialogUser = std::make_shared<UserOptions>();
    auto dialogJson = std::make_shared<bool>(false);
    dialog->add_option("NAME", *dialogName, "Port name (COM5) or friendly name")
        ->required()
        ->transform(RegistryName());
    dialog->add_option("--script", dialogUser->script,
                       "UI script that acts as the user ('-': standard input; default: the "
                       "person at the terminal)");
    AddRecordOption(dialog, *dialogUser);
    AddDesktopOptions(dialog, *dialogUser);
    dialog->add_flag("--json", *dialogJson,
                     "Print one JSON object (the transcript goes to standard error)");
    dialog->callback([&ctx, dialogName, dialogUser, dialogJson] {
        ctx.readOnly = true;
        ctx.run = [&ctx, dialogName, dialogUser, dialogJson] {
            return RunDialog(ctx, *dialogName, *dialogUser, *dialogJson);
        };
    });

    auto* set = comm->add_subcommand("set", "Change a port's default configuration");
    auto args = std::make_shared<SetArgs>();
    set->add_option("NAME", args->name, "Port name (COM5) or friendly name")
        ->required()
        ->transform(RegistryName());
    // Zero bits per second is rejected.
    auto* baud = set->add_option("--baud", args->baud, "Bits per second")
                     ->check(CLI::Range(1u, 0xFFFFFFFFu));
    auto* bits =
        set->add_option("--data-bits", args->dataBits, "Data bits")->check(CLI::Range(5, 8));
    auto* parity = set->add_option("--parity", args->parity, "Parity")
                       ->check(CLI::IsMember(Names(kParityWords)));
    auto* stop = set->add_option("--stop-bits", args->stopBits, "Stop bits")
                     ->check(CLI::IsMember(Names(kStopBitsWords)));
    auto* flow = set->add_option("--flow", args->flow, "Flow control")
                     ->check(CLI::IsMember(Names(kFlowWords)));
    auto* hex = set->add_option("--dcb-hex", args->dcbHex, "The whole 28-byte DCB in hex");
    // --dcb-hex given together with any line-setting option is rejected during parsing.
    for (auto* opt : {baud, bits, parity, stop, flow})
        hex->excludes(opt);
    set->callback([&ctx, args] {
        // A set with nothing to change is a usage error. Unlike get and dialog, set leaves
        // readOnly unset because it writes the registry.
        if (!args->baud && !args->dataBits && !args->parity && !args->stopBits && !args->flow &&
            !args->dcbHex)
            throw CLI::ValidationError("comm set", "give at least one setting or --dcb-hex");
        ctx.run = [&ctx, args] { return RunSet(ctx, *args); };
    });
}

} // namespace linvane
