// Reading the archive password setting.
#include "datalib/password.h"

#include "datalib/datalib.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

bool LoadPassword(const std::string& passwordFile, bool requireShowForm, std::string& password, std::string& error)
{
    password.clear();
    // A named file wins even when it holds nothing; the environment is read only when no file is
    // given.
    if (!passwordFile.empty()) {
        std::ifstream in(passwordFile, std::ios::binary);
        if (!in) {
            error = "cannot read the password file " + passwordFile;
            return false;
        }
        std::ostringstream text;
        text << in.rdbuf();
        password = text.str();
        // One trailing line end is not part of the password.
        if (!password.empty() && password.back() == '\n') password.pop_back();
        // Checked after the newline, so "\r\n" goes whole; a lone trailing "\r" is dropped too.
        if (!password.empty() && password.back() == '\r') password.pop_back();
    } else if (const char* env = std::getenv("MIRAVELD_PASSWORD")) {
        password = env;
    }
    // An empty password passes, even when the show form is required.
    if (requireShowForm && !password.empty() && !IsShowPasswordForm(password)) {
        // Cleared so a caller never keeps a rejected value.
        password.clear();
        error = "the archive password must be 0x followed by eight hexadecimal digits";
        return false;
    }
    return true;
}
