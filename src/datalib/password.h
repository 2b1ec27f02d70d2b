// The archive password of the installation: a setting given by
// --password-file or the environment, never part of a show, never printed.
#pragma once

#include <string>

// From `passwordFile` when given (one trailing line end dropped), else from
// MIRAVELD_PASSWORD, else empty. `requireShowForm` refuses values that are
// not "0x" and eight hexadecimal digits. Returns false with `error` set
// (which never contains the password itself) and `password` empty.
bool LoadPassword(const std::string& passwordFile, bool requireShowForm, std::string& password, std::string& error);
