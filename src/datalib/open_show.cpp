// Opening a show: its password, its folder, its archive.
#include "datalib/open_show.h"

#include "datalib/datalib.h"
#include "datalib/password.h"
#include "datalib/rar_cipher.h"

#include <filesystem>
#include <system_error>

bool OpenShow(const std::string& showDir, const std::string& passwordFile, std::string& error)
{
    std::string password;
    if (!LoadPassword(passwordFile, true, password, error)) return false;
    std::error_code ec;
    // The password file is read before this call moves the working directory, so a relative
    // passwordFile name still counts from the starting folder.
    std::filesystem::current_path(showDir, ec);
    if (ec) {
        // On failure nothing is opened, and the local password copy is still wiped before
        // returning.
        SecureWipe(password.data(), password.size());
        error = "cannot enter the show folder " + showDir + ": " + ec.message();
        return false;
    }
    // LibOpen keeps its own copy of the password, so this local one can be wiped right after.
    LibOpen(kShowArchive, password);
    SecureWipe(password.data(), password.size());
    return true;
}
