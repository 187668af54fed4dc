// What the tool prints and writes for people and programs (text, JSON, YAML) is UTF-8,
// while the registry's names and text are bytes of Windows-1252 (registry/codepage.h). The
// outputs convert here, each kind of output in one place: a text printout writes to a
// Utf8Stream, a JSON document is written by JsonText, and the site file's writer converts
// its text values with codepage::Utf8OfText. The other way, a command-line argument that
// names something in the registry (a key, a port, a device) is UTF-8 as the terminal types
// it and is converted to Windows-1252 as it is read (RegistryName).
#pragma once

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <ostream>
#include <streambuf>
#include <string>

namespace linvane {

// A stream that writes what is written to it on to `out`, each byte read as a Windows-1252
// character and written as UTF-8. ASCII passes unchanged, so messages and registry text
// can be written to it alike.
class Utf8Stream : public std::ostream {
  public:
    explicit Utf8Stream(std::ostream& out);

  private:
    class Buffer : public std::streambuf {
      public:
        explicit Buffer(std::ostream& out) : out_(out) {}

      protected:
        int_type overflow(int_type ch) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        int sync() override;

      private:
        std::ostream& out_;
    };
    Buffer buffer_;
};

// A JSON document as UTF-8 text, indented by two spaces: every string and key of `doc` is
// read as Windows-1252.
std::string JsonText(const nlohmann::ordered_json& doc);

// A text of the tool's own in UTF-8 (a message naming a file's path) as the Windows-1252
// that dialogs and message boxes show: a character the code page lacks, or a byte that is
// no UTF-8, shows as "?".
std::string ShownText(std::string_view utf8);

// Converts an argument from UTF-8 to Windows-1252 as it is parsed; one that is no UTF-8 or
// holds a character the code page lacks is refused as a usage error that says which.
CLI::Validator RegistryName();

} // namespace linvane
