// linvrc: compiles a library's resource script into the resource blob that the build
// places in the library's ".linvres" section.
//
//   linvrc SCRIPT OUTPUT [--depfile FILE]
//
// A malformed script is refused with "file:line: reason" on standard error, exit
// status 1 and no output file. --depfile writes a make-style list of the files the
// script read, so the build recompiles when a bitmap changes.
#include "blob.h"
#include "rccompile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace {

std::string Escaped(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#')
            out += '\\';
        if (c == '$')
            out += '$';
        out += c;
    }
    return out;
}

bool WriteFile(const std::filesystem::path& path, const void* data, size_t size) {
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out.flush())
            return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

int Usage() {
    std::fprintf(stderr, "usage: linvrc SCRIPT OUTPUT [--depfile FILE]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5)
        return Usage();
    std::string script = argv[1], output = argv[2], depfile;
    if (argc == 5) {
        if (std::string(argv[3]) != "--depfile")
            return Usage();
        depfile = argv[4];
    }
    std::error_code ignored;
    std::filesystem::remove(output, ignored); // never leave a stale blob behind a failure

    linvrc::Output compiled;
    try {
        compiled = linvrc::CompileFile(script);
    } catch (const linvrc::CompileError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    auto blob = linvhost::res::EncodeBlob(compiled.set);
    if (!blob) {
        std::fprintf(stderr, "%s: the resources do not fit the blob format\n", script.c_str());
        return 1;
    }
    if (!WriteFile(output, blob->data(), blob->size())) {
        std::fprintf(stderr, "linvrc: cannot write %s\n", output.c_str());
        return 1;
    }
    if (!depfile.empty()) {
        std::string deps = Escaped(output) + ":";
        deps += " " + Escaped(std::filesystem::absolute(script).string());
        for (const auto& input : compiled.inputs)
            deps += " " + Escaped(std::filesystem::absolute(input).string());
        deps += "\n";
        if (!WriteFile(depfile, deps.data(), deps.size())) {
            std::fprintf(stderr, "linvrc: cannot write %s\n", depfile.c_str());
            return 1;
        }
    }
    return 0;
}
