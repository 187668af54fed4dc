// linvane props: the tool as the platform's Device Manager. It builds the device record of
// a port or an adapter, asks the property-page provider (liblinvprop.so) for the device's
// pages through its exported entry point, and runs the sheet of the pages it was given
// under a UI script. The registry is loaded without the lock while the person works, and
// saved at each OK and Apply.
#include "commands.h"
#include "device_actions.h"
#include "interrupt.h"
#include "inventory.h"
#include "printed_text.h"
#include "script.h"
#include "session_saving.h"

#include "linvhost/devinst.h"
#include "linvhost/propsheet.h"
#include "linvhost/regstore.h"
#include "portlookup.h"
#include "reglayout.h"

#include <iostream>
#include <optional>
#include <vector>

namespace linvane {

namespace {

namespace reg = linvhost::reg;
using EnumPropPagesProc = int16_t (*)(_DEVICE_INFO*, LPFNADDPROPSHEETPAGE, LPARAM);

// A port by its friendly name or port name (the first "Ports" device whose "FRIENDLYNAME",
// else "PortName", equals the argument), else an adapter by its key path,
// "ZelkorLinvane\NNNN" or "NNNN".
std::optional<DeviceRef> ResolveDevice(const std::string& arg) {
    char path[kMaxPath];
    if (FindPortSubkey(arg.c_str(), EnumNameForDeviceSubkey, path))
        return DeviceRef{path, false};
    if (auto adapter = ResolveAdapter(arg))
        return DeviceRef{*adapter, true};
    return std::nullopt;
}

// The sheet's caption names the device as the Device Manager does: its friendly name,
// else its description, else its key.
std::string Caption(const std::string& path) {
    for (const char* name : {kValFriendlyName, kValDeviceDesc})
        if (auto text = reg::ReadString(path, name); text && !text->empty())
            return *text;
    return path;
}

struct PageList {
    std::vector<HPROPSHEETPAGE> pages;
};

int16_t AddPage(HPROPSHEETPAGE hpage, LPARAM lParam) {
    reinterpret_cast<PageList*>(lParam)->pages.push_back(hpage);
    return 1;
}

int RunProps(Context& ctx, const std::string& arg, const UserOptions& options) {
    std::optional<DeviceRef> device = ResolveDevice(arg);
    if (!device) {
        Utf8Stream(std::cerr)
            << "linvane: no device " << arg
            << " (a port's name or friendly name, or an adapter; see linvane list)\n";
        return kExitSystemError;
    }
    int status = kExitOk;
    auto user = ChooseUser(options, "", "", false, std::cout, status);
    if (!user)
        return status;
    SessionSaving saving(ctx, user->Interactive());

    const SheetOutcome outcome = ShowDeviceSheet(ctx, *device);
    if (outcome == SheetOutcome::failed)
        return kExitSystemError;
    if (outcome == SheetOutcome::noPages) {
        // A message the provider showed may have failed the script; lines left over for a
        // sheet that never came are no error of their own.
        if (user->Failed() && !InterruptSignal())
            std::cerr << "linvane: " << *user->Finish() << "\n";
        Utf8Stream(std::cerr) << "linvane: " << arg << " (" << device->path
                              << ") gets no property page from liblinvprop.so\n";
        return kExitSystemError;
    }
    return saving.End(*user, "what was applied before is saved");
}

} // namespace

SheetOutcome ShowDeviceSheet(Context& ctx, const DeviceRef& device) {
    auto enumPages = reinterpret_cast<EnumPropPagesProc>(ctx.ProviderEntry("ENUMPROPPAGES"));
    if (!enumPages)
        return SheetOutcome::failed;
    const std::string className =
        device.adapter ? std::string(kClassAdapter)
                       : reg::ReadString(device.path, kValClass).value_or(kClassPorts);
    _DEVICE_INFO* lpdi = nullptr;
    CreateDeviceRecord(&lpdi, nullptr, 0, HKEY_LOCAL_MACHINE, device.path.c_str(),
                       className.c_str(), nullptr);
    PageList list;
    enumPages(lpdi, AddPage, reinterpret_cast<LPARAM>(&list));
    DestroyDeviceRecord(lpdi);
    if (list.pages.empty())
        return SheetOutcome::noPages;

    const std::string caption = Caption(device.path);
    _PROPSHEETHEADER header{PROPSHEETHEADER_V1_SIZE,
                            PSH_PROPTITLE,
                            nullptr,
                            nullptr,
                            caption.c_str(),
                            uint32_t(list.pages.size()),
                            0,
                            list.pages.data()};
    PropertySheet(&header); // each OK and Apply told the caller's listener
    return SheetOutcome::closed;
}

void AddPropsCommands(CLI::App& app, Context& ctx) {
    auto* props = app.add_subcommand(
        "props", "Show a port's or an adapter's property sheet, as the Device Manager does");
    auto device = std::make_shared<std::string>();
    auto options = std::make_shared<UserOptions>();
    props
        ->add_option("DEVICE", *device,
                     "Port name (COM5), friendly name, or adapter (key path, "
                     "ZelkorLinvane\\NNNN or NNNN)")
        ->required()
        ->transform(RegistryName());
    props->add_option("--script", options->script,
                      "UI script that acts as the user ('-': standard input; default: the "
                      "person at the terminal)");
    AddRecordOption(props, *options);
    AddDesktopOptions(props, *options);
    props->callback([&ctx, device, options] {
        ctx.editSession = true;
        ctx.savesWhenApplied = true;
        ctx.run = [&ctx, device, options] { return RunProps(ctx, *device, *options); };
    });
}

} // namespace linvane
