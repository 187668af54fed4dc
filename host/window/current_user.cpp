// The user the windowing layer asks (linvhost/user.h), and the transcript's quoting.
#include "internal.h"
#include "linvhost/user.h"
#include "registry/codepage.h"

namespace linvhost {
namespace {

// The user set by the most recent UserInstallation, or null when none is installed.
User* gUser = nullptr;

} // namespace

UserInstallation::UserInstallation(User& user) : user_(&user) {
    gUser = user_;
}

UserInstallation::~UserInstallation() {
    // An installation clears the pointer only if it is still its own, so a newer installation
    // stays in place. An older user is not restored.
    if (gUser == user_)
        gUser = nullptr;
}

User* CurrentUser() {
    return gUser;
}

// Converts the text to UTF-8, escapes quotes and backslashes and writes newlines as \n. For
// example, a"b on two lines becomes "a\"b\n…" inside quotes.
std::string Quote(const std::string& text) {
    std::string q = "\"";
    for (char c : codepage::Utf8OfText(text)) {
        if (c == '"' || c == '\\')
            q += '\\';
        if (c == '\n') {
            q += "\\n";
            continue;
        }
        q += c;
    }
    return q + "\"";
}

namespace win {

// Both this and UserFailed are false when no user is installed.
bool UserActive() {
    return gUser && !gUser->Failed();
}

bool UserFailed() {
    return gUser && gUser->Failed();
}

void Record(const std::string& line) {
    if (gUser)
        gUser->Record(line);
}

} // namespace win
} // namespace linvhost
