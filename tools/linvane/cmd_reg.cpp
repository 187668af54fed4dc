// linvane reg: export, import and show the registry, and create its file.
#include "commands.h"
#include "printed_text.h"

#include "linvhost/regfile.h"
#include "linvhost/regstore.h"
#include "linvhost/types.h"

#include <filesystem>
#include <functional>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>

namespace linvane {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRootName = "HKEY_LOCAL_MACHINE";

// Accepts "HKEY_LOCAL_MACHINE\X", "HKLM\X" or a path relative to the root.
std::string RelativeKeyPath(std::string path) {
    for (std::string_view root : {kRootName, std::string_view("HKLM")}) {
        if (linvhost::reg::NamesEqual(std::string_view(path).substr(0, root.size()), root) &&
            (path.size() == root.size() || path[root.size()] == '\\')) {
            path.erase(0, std::min(path.size(), root.size() + 1));
            break;
        }
    }
    while (!path.empty() && path.back() == '\\')
        path.pop_back();
    return path;
}

std::string TypeName(uint32_t type) {
    switch (type) {
    case REG_SZ:
        return "string";
    case REG_BINARY:
        return "binary";
    case REG_DWORD:
        return "dword";
    default:
        return "type " + std::to_string(type);
    }
}

std::string ShowData(const linvhost::reg::Value& v) {
    std::ostringstream out;
    if (v.type == REG_SZ && !v.data.empty()) {
        // Show the text up to its terminator, as readers of the value see it.
        std::string text(v.data.begin(), v.data.end());
        text = text.substr(0, text.find('\0'));
        out << '"' << text << '"';
        return out.str();
    }
    if (v.type == REG_DWORD && v.data.size() == 4) {
        uint32_t n = v.data[0] | v.data[1] << 8 | v.data[2] << 16 | uint32_t(v.data[3]) << 24;
        out << n;
        return out.str();
    }
    out << std::hex << std::setfill('0');
    for (size_t i = 0; i < v.data.size(); ++i)
        out << (i ? " " : "") << std::setw(2) << int(v.data[i]);
    if (v.type == REG_BINARY && (v.data.size() == 4 || v.data.size() == 2)) {
        uint32_t n = 0;
        for (size_t i = v.data.size(); i-- > 0;)
            n = n << 8 | v.data[i];
        out << std::dec << "  (" << n << ")";
    }
    return out.str();
}

void ShowTree(const linvhost::reg::Key& key, int depth, std::ostream& out) {
    std::string indent(depth * 2, ' ');
    for (const auto& v : key.values)
        out << indent << (v.name.empty() ? "@" : v.name) << " (" << TypeName(v.type) << ", "
            << v.data.size() << " bytes) = " << ShowData(v) << "\n";
    for (const auto& sub : key.subkeys) {
        out << indent << sub->name << "\\\n";
        ShowTree(*sub, depth + 1, out);
    }
}

// True when writing to `output` would replace the registry file at `registry` (however
// named: a symbolic link, a relative path, another hard link), its lock file or a
// temporary file of one of its saves.
bool IsRegistryFile(const std::string& output, const std::string& registry) {
    std::error_code ec;
    // Resolved from an absolute path: a relative one whose file is missing stays relative.
    auto resolved = [&ec](const std::string& path) {
        return fs::weakly_canonical(fs::absolute(path, ec), ec);
    };
    const fs::path out = resolved(output);
    if (ec)
        return false;
    for (const fs::path& base : {resolved(registry), fs::absolute(registry, ec)}) {
        if (base.empty())
            continue;
        const std::string b = base.string();
        const std::string o = out.string();
        if (o == b || o == b + ".lock" || o.rfind(b + ".tmp.", 0) == 0)
            return true;
    }
    for (const std::string& file : {registry, registry + ".lock"})
        if (fs::exists(file, ec) && fs::exists(out, ec) && fs::equivalent(file, out, ec))
            return true;
    return false;
}

const linvhost::reg::Key* FindOrComplain(const std::string& path) {
    const auto* key = linvhost::reg::Find(path);
    if (!key)
        Utf8Stream(std::cerr) << "linvane: no key " << kRootName << (path.empty() ? "" : "\\")
                              << path << "\n";
    return key;
}

using linvhost::regfile::ExportStatus;
using ExportProducer =
    std::function<ExportStatus(const linvhost::regdisk::PieceWriter& write, std::string& badPath)>;

// True, after saying so, when `output` is the registry file or one of its own files.
bool RefusedOutput(const Context& ctx, const std::string& output) {
    if (output.empty() || !IsRegistryFile(output, ctx.RegistryPath()))
        return false;
    std::cerr << "linvane: " << output << " is the registry file " << ctx.RegistryPath()
              << " or one of its own files: an export is never written over it\n";
    return true;
}

// Writes an export to standard output, or atomically to the file `output`; `produce`
// hands the text to the writer it is given, in pieces. Returns the exit status.
int WriteExport(const std::string& output, const ExportProducer& produce) {
    std::string badPath, error;
    auto unwritable = [&] {
        return "a name holds a NUL, CR or LF and cannot be written: " + badPath;
    };
    if (output.empty()) {
        auto status =
            produce([](std::string_view piece) { return bool(std::cout << piece); }, badPath);
        if (status == ExportStatus::ok)
            return int(kExitOk);
        std::cerr << "linvane: "
                  << (status == ExportStatus::unwritableName ? unwritable()
                                                             : "cannot write the output")
                  << "\n";
        return int(kExitSystemError);
    }
    auto toFile = [&](const linvhost::regdisk::PieceWriter& write, std::string& why) {
        auto status = produce(write, badPath);
        if (status == ExportStatus::unwritableName)
            why = output + ": " + unwritable();
        return status == ExportStatus::ok;
    };
    if (!linvhost::regdisk::WriteFileAtomic(output, toFile, error)) {
        std::cerr << "linvane: " << error << "\n";
        return int(kExitSystemError);
    }
    return int(kExitOk);
}

} // namespace

void AddRegCommands(CLI::App& app, Context& ctx) {
    auto* reg = app.add_subcommand("reg", "Export, import and show the registry");
    reg->require_subcommand(1);

    auto* exp = reg->add_subcommand("export", "Write a key and everything below it as REGEDIT4");
    auto key = std::make_shared<std::string>();
    auto output = std::make_shared<std::string>();
    exp->add_option("KEY", *key, "Key to export (default: the whole registry)")
        ->transform(RegistryName());
    exp->add_option("-o,--output", *output, "File to write (default: standard output)");
    exp->callback([&ctx, key, output] {
        ctx.readOnly = true;
        // A registry file in the writer's own form is its own export: its text (or the
        // key's slice of it) is written as it is, without loading it. Any other file is
        // loaded and exported from the store, and so is the built-in default.
        ctx.runOnText = [&ctx, key, output](std::string_view text) -> std::optional<int> {
            std::string head;
            std::string_view body;
            if (!linvhost::regfile::ExportFromWrittenText(text, RelativeKeyPath(*key), head, body))
                return std::nullopt;
            if (RefusedOutput(ctx, *output))
                return int(kExitSystemError);
            return WriteExport(*output, [&](const linvhost::regdisk::PieceWriter& write,
                                            std::string&) {
                return write(head) && write(body) ? ExportStatus::ok : ExportStatus::writeFailed;
            });
        };
        ctx.run = [&ctx, key, output] {
            if (RefusedOutput(ctx, *output))
                return int(kExitSystemError);
            std::string path = RelativeKeyPath(*key);
            if (!FindOrComplain(path))
                return int(kExitSystemError);
            // The text is written as it is made, so a large registry is not held twice.
            return WriteExport(*output, [&path](const linvhost::regdisk::PieceWriter& write,
                                                std::string& badPath) {
                return linvhost::regfile::ExportInPieces(path, write, &badPath);
            });
        };
    });

    auto* imp = reg->add_subcommand("import", "Merge a .reg file (REGEDIT4 or version 5.00)");
    auto file = std::make_shared<std::string>();
    auto skip = std::make_shared<bool>(false);
    imp->add_option("FILE", *file, "The .reg file")->required();
    imp->add_flag("--skip-bad-lines", *skip,
                  "Skip and report malformed lines instead of refusing the file");
    imp->callback([&ctx, file, skip] {
        ctx.run = [file, skip] {
            linvhost::regfile::ImportOptions options;
            options.skipBadLines = *skip;
            auto result = linvhost::regfile::ImportFile(*file, options);
            for (const auto& p : result.problems)
                std::cerr << (result.ok ? "skipped: " : "refused: ") << p.ToString() << "\n";
            if (!result.ok) {
                std::cerr << "linvane: " << *file << " not imported; the registry is unchanged\n";
                return int(kExitSystemError);
            }
            return int(kExitOk);
        };
    });

    auto* init = reg->add_subcommand(
        "init", "Create the registry file from the built-in default (refused when it exists)");
    init->callback([&ctx] {
        ctx.createsRegistry = true;
        ctx.run = [&ctx] {
            std::cout << "created " << ctx.RegistryPath() << "\n";
            return int(kExitOk);
        };
    });

    auto* show = reg->add_subcommand("show", "Show a key and everything below it as a tree");
    auto showKey = std::make_shared<std::string>();
    show->add_option("KEY", *showKey, "Key to show (default: the whole registry)")
        ->transform(RegistryName());
    show->callback([&ctx, showKey] {
        ctx.readOnly = true;
        ctx.run = [showKey] {
            std::string path = RelativeKeyPath(*showKey);
            const auto* k = FindOrComplain(path);
            if (!k)
                return int(kExitSystemError);
            // Names and text as UTF-8; the bytes of other data as they are, in hex.
            Utf8Stream out(std::cout);
            out << kRootName << (path.empty() ? "" : "\\") << path << "\\\n";
            ShowTree(*k, 1, out);
            return int(kExitOk);
        };
    });
}

} // namespace linvane
