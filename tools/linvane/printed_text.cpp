// The tool's outputs as UTF-8 (printed_text.h).
#include "printed_text.h"

#include "registry/codepage.h"

namespace linvane {

namespace codepage = linvhost::codepage;

// The base gets no buffer at first because `buffer_` is built only after the std::ostream base;
// rdbuf then attaches it.
Utf8Stream::Utf8Stream(std::ostream& out) : std::ostream(nullptr), buffer_(out) {
    rdbuf(&buffer_);
}

// EOF here is a flush request and is answered with not_eof. A single byte goes through xsputn, so
// both paths convert alike.
Utf8Stream::Buffer::int_type Utf8Stream::Buffer::overflow(int_type ch) {
    if (traits_type::eq_int_type(ch, traits_type::eof()))
        return traits_type::not_eof(ch);
    const char byte = traits_type::to_char_type(ch);
    return xsputn(&byte, 1) == 1 ? ch : traits_type::eof();
}

// Each chunk converts on its own, which holds because every Windows-1252 byte maps to one
// character by itself. It returns `n`, the bytes taken in, although more UTF-8 bytes go out; it
// returns 0 when the write fails.
std::streamsize Utf8Stream::Buffer::xsputn(const char* s, std::streamsize n) {
    const std::string utf8 = codepage::Utf8OfText(std::string_view(s, size_t(n)));
    return out_.write(utf8.data(), std::streamsize(utf8.size())) ? n : 0;
}

int Utf8Stream::Buffer::sync() {
    return out_.flush() ? 0 : -1;
}

namespace {

// Strings and object keys convert recursively, and numbers, booleans and null come back as they
// are.
nlohmann::ordered_json Utf8Json(const nlohmann::ordered_json& doc) {
    if (doc.is_string())
        return codepage::Utf8OfText(doc.get_ref<const std::string&>());
    if (doc.is_array()) {
        auto out = nlohmann::ordered_json::array();
        for (const auto& item : doc)
            out.push_back(Utf8Json(item));
        return out;
    }
    if (doc.is_object()) {
        auto out = nlohmann::ordered_json::object();
        for (const auto& [key, value] : doc.items())
            out[codepage::Utf8OfText(key)] = Utf8Json(value);
        return out;
    }
    return doc;
}

} // namespace

std::string JsonText(const nlohmann::ordered_json& doc) {
    return Utf8Json(doc).dump(2);
}

std::string ShownText(std::string_view utf8) {
    std::string shown;
    shown.reserve(utf8.size());
    // Each step reads one UTF-8 character; one that fails to read, or has no byte in the code
    // page, becomes '?'.
    for (size_t at = 0; at < utf8.size();) {
        char32_t ch = 0;
        uint8_t byte = 0;
        const bool read = codepage::NextUtf8Char(utf8, at, ch);
        shown += read && codepage::ByteOfChar(ch, byte) ? static_cast<char>(byte) : '?';
    }
    return shown;
}

CLI::Validator RegistryName() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::string bytes, why;
            if (!codepage::TextOfUtf8(text, bytes, why))
                return why + ": the registry's names and text are Windows-1252";
            text = std::move(bytes);
            return "";
        },
        "", "registry name");
}

} // namespace linvane
