// linvane models / install / remove / list: the tool as the platform's device installer.
// It creates an adapter's device key and hands the device to the class installer
// (liblinvinst.so) through its exported entry point, as the platform would.
#include "commands.h"
#include "device_actions.h"
#include "interrupt.h"
#include "inventory.h"
#include "printed_text.h"

#include "linvhost/devices.h"
#include "linvhost/devinst.h"
#include "linvhost/regstore.h"
#include "linvhost/ui.h"
#include "netaddress.h"
#include "reglayout.h"
#include "script.h"
#include "script/language.h"
#include "vc_dp.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>

namespace linvane {

namespace {

namespace reg = linvhost::reg;
using ClassInstallProc = uint16_t (*)(uint16_t, _DEVICE_INFO*);

struct InstallArgs {
    std::string model;
    std::optional<std::string> ip;
    std::optional<uint32_t> tcpPort;
    UserOptions user;
    bool json = false;
};

// The answers to the address prompt when no script is given: the typed address and port,
// or, without them, OK on what the prompt offers.
std::string PromptScript(const InstallArgs& a) {
    return AddressPromptAnswers(a.ip ? ParseIpAddress(*a.ip) : std::nullopt, a.tcpPort);
}

std::string NextInstance() {
    const reg::Key* root = reg::Find(AdapterRoot());
    for (unsigned n = 0; n <= 9999; ++n) {
        char name[8];
        std::snprintf(name, sizeof name, "%04u", n);
        if (!root || !reg::FindChild(*root, name))
            return name;
    }
    return {};
}

int RunInstall(Context& ctx, const InstallArgs& a) {
    const ModelEntry model = *FindModel(a.model);

    // Typed answers on the command line win over the terminal; without either, the
    // prompt is confirmed as offered.
    int chosen = kExitOk;
    auto user = ChooseUser(a.user, "(command line)", PromptScript(a), a.ip || a.tcpPort,
                           a.json ? std::cerr : std::cout, chosen);
    if (!user)
        return chosen;
    if (ctx.editSession)
        CatchInterrupts(user->Interactive(), ctx.RegistryPath());

    std::string path;
    const InstallOutcome outcome = InstallAdapter(ctx, model, path);
    if (outcome == InstallOutcome::failed)
        return kExitSystemError;
    if (auto error = user->Finish()) {
        if (!InterruptSignal())
            std::cerr << "linvane: " << *error << "\n";
        return kExitSystemError;
    }
    if (outcome == InstallOutcome::cancelled) {
        std::cerr << "linvane: installation cancelled; nothing was installed\n";
        return kExitSystemError;
    }

    if (auto survey = SurveyAdapterAt(path)) { // the adapter is its only one
        if (a.json) {
            std::cout << JsonText(ToJson(*survey, survey->adapters[0])) << "\n";
        } else {
            Utf8Stream out(std::cout);
            Print(*survey, survey->adapters[0], out);
        }
    }
    return kExitOk;
}

int RunRemove(Context& ctx, const std::string& arg) {
    auto path = ResolveAdapter(arg);
    if (!path) {
        Utf8Stream(std::cerr) << "linvane: no adapter " << arg << " (see linvane list)\n";
        return kExitSystemError;
    }
    if (!RemoveAdapter(ctx, *path))
        return kExitSystemError;
    Utf8Stream(std::cout) << "removed " << *path << "\n";
    return kExitOk;
}

} // namespace

std::string AddressPromptAnswers(std::optional<uint32_t> ip, std::optional<uint32_t> tcpPort) {
    namespace script = linvhost::script;
    using script::Arg;
    using script::Verb;
    auto type = [](int32_t box, uint32_t number) {
        return script::Write(
                   {Verb::Type, {Arg::OfNumber(box), Arg::OfText(std::to_string(number))}}) +
               "\n";
    };
    std::string s = script::Comment("answers to the address prompt") + "\n";
    if (ip) {
        const int32_t boxes[4] = {kDP_Ctrl_IpOctet1, kDP_Ctrl_IpOctet2, kDP_Ctrl_IpOctet3,
                                  kDP_Ctrl_IpOctet4};
        for (int i = 0; i < 4; ++i)
            s += type(boxes[i], *ip >> (24 - 8 * i) & 0xFF);
    }
    if (tcpPort)
        s += type(kDP_Ctrl_TcpPort, *tcpPort);
    return s + script::Write({Verb::Ok, {}}) + "\n";
}

InstallOutcome InstallAdapter(Context& ctx, const ModelEntry& model, std::string& path) {
    auto classInstall = reinterpret_cast<ClassInstallProc>(ctx.InstallerEntry("CLASSINSTALL"));
    if (!classInstall)
        return InstallOutcome::failed;

    // The device key of the new adapter, as the platform's enumerator creates it.
    const std::string instance = NextInstance();
    if (instance.empty()) {
        std::cerr << "linvane: no free adapter instance number\n";
        return InstallOutcome::failed;
    }
    path = AdapterRoot() + "\\" + instance;
    reg::Key* key = reg::Create(path);
    reg::WriteString(*key, kValHardwareID, model.prefix);
    reg::WriteString(*key, kValPortHdIdPrefix, model.prefix);

    _DEVICE_INFO* lpdi = nullptr;
    CreateDeviceRecord(&lpdi, nullptr, 0, HKEY_LOCAL_MACHINE, path.c_str(), kClassAdapter, nullptr);
    BuildCompatibleDrivers(lpdi);
    lpdi->lpSelectedDriver = lpdi->lpCompatDrvList;

    InstallOutcome outcome = InstallOutcome::installed;
    if (classInstall(DIF_NEWDEVICEWIZARD_FINISHINSTALL, lpdi) == ERR_DI_USER_CANCEL)
        outcome = InstallOutcome::cancelled;
    else
        classInstall(DIF_INSTALLDEVICE, lpdi);
    classInstall(DIF_DESTROYPRIVATEDATA, lpdi);
    DestroyDeviceRecord(lpdi);
    // A cancelled prompt leaves no trace: the key made for it goes again, so that a later
    // save (the home screen saves after each action) does not keep it.
    if (outcome == InstallOutcome::cancelled)
        reg::DeleteTree(path);
    return outcome;
}

bool RemoveAdapter(Context& ctx, const std::string& path) {
    auto classInstall = reinterpret_cast<ClassInstallProc>(ctx.InstallerEntry("CLASSINSTALL"));
    if (!classInstall)
        return false;
    _DEVICE_INFO* lpdi = nullptr;
    CreateDeviceRecord(&lpdi, nullptr, 0, HKEY_LOCAL_MACHINE, path.c_str(), kClassAdapter, nullptr);
    classInstall(DIF_REMOVE, lpdi);
    DestroyDeviceRecord(lpdi);
    // Then the device installer's own removal: the adapter with its ports and driver keys.
    linvhost::devinst::RemoveDevice(path);
    return true;
}

void AddDeviceCommands(CLI::App& app, Context& ctx) {
    auto* models = app.add_subcommand("models", "List the adapter models that can be installed");
    models->callback([&ctx] {
        ctx.needsRegistry = false;
        ctx.run = [] {
            for (const ModelEntry& m : Models())
                std::printf("%-18s %2u port%s  %s\n", m.prefix.c_str(), m.ports,
                            m.ports == 1 ? " " : "s", m.name.c_str());
            return int(kExitOk);
        };
    });

    auto* install = app.add_subcommand("install", "Install an adapter and name its ports");
    auto args = std::make_shared<InstallArgs>();
    install->add_option("MODEL", args->model, "Model, e.g. ZelkorHubZ4 (see linvane models)")
        ->required();
    auto* ip = install->add_option("--ip", args->ip, "The adapter's IP address, A.B.C.D");
    auto* port = install->add_option("--tcp-port", args->tcpPort, "The adapter's TCP port")
                     ->check(CLI::Range(kMinTcpPort, kMaxTcpPort));
    install->add_option("--script", args->user.script, "UI script that answers the address prompt")
        ->excludes(ip)
        ->excludes(port);
    AddRecordOption(install, args->user);
    AddDesktopOptions(install, args->user);
    install->add_flag("--json", args->json, "Print the installed adapter as JSON");
    install->callback([&ctx, args] {
        if (args->ip && !ParseIpAddress(*args->ip))
            throw CLI::ValidationError("--ip",
                                       "'" + *args->ip + "' is not four decimal octets 0-255");
        if (!FindModel(args->model))
            throw CLI::ValidationError("MODEL", "unknown model '" + args->model +
                                                    "' (linvane models lists them)");
        // A person or a UI script answers the prompt: no lock is held meanwhile, and the
        // save checks that no other command changed the file since it was loaded.
        ctx.editSession =
            args->user.script || (!args->ip && !args->tcpPort && linvhost::tui::OnTerminal());
        ctx.run = [&ctx, args] { return RunInstall(ctx, *args); };
    });

    auto* remove = app.add_subcommand("remove", "Remove an adapter and its ports");
    auto adapter = std::make_shared<std::string>();
    remove->add_option("ADAPTER", *adapter, "Device key path, ZelkorLinvane\\NNNN or NNNN")
        ->required()
        ->transform(RegistryName());
    remove->callback(
        [&ctx, adapter] { ctx.run = [&ctx, adapter] { return RunRemove(ctx, *adapter); }; });

    auto* list = app.add_subcommand("list", "List the adapters with their ports, and other ports");
    auto json = std::make_shared<bool>(false);
    list->add_flag("--json", *json, "Print one JSON object");
    list->callback([&ctx, json] {
        ctx.readOnly = true;
        ctx.run = [json] {
            const Survey survey = TakeSurvey();
            if (*json) {
                std::cout << JsonText(ToJson(survey)) << "\n";
            } else {
                Utf8Stream out(std::cout);
                Print(survey, out);
            }
            return int(kExitOk);
        };
    });
}

} // namespace linvane
