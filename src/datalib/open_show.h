// Opening a show for reading, the same way for the player (and its
// preview, which reloads from what was opened) and for `check`.
#pragma once

#include <string>

// The name of a show's archive in its folder.
constexpr const char* kShowArchive = "miraveld.dat";

// Reads the installation's archive password (LoadPassword, in the show
// format's form), makes `showDir` the working directory, where everything
// the show names is found, and opens its archive with that password
// (LibOpen; the archive itself is read only when a name needs it). The
// password's other copies are wiped. False with `error` set (the password's
// problem, or "cannot enter the show folder DIR: REASON"), nothing opened.
bool OpenShow(const std::string& showDir, const std::string& passwordFile, std::string& error);
