// Warnings about named data that failed to load: a texture, scene, music,
// lightmap or list file, an archive entry. The show plays on without it, as
// the show format says, but the author must see why: each failure prints one
// line on standard error, "WARNING: NAME: REASON", the first time NAME fails,
// whether or not the log is kept. Nothing is sent to the log, which carries
// only the show format's own texts.
//
// Readers of structured files (scenes, key tracks, lightmap files) meet
// their defects deep inside, where the file's name is unknown: they note the
// first one here, and the loader that named the file turns it into the
// file's warning.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct DataWarning {
    std::string name;    // the name the data was asked for by
    std::string reason;  // why it could not be read, e.g. "no such file in the show folder"
};

// Prints "WARNING: NAME: REASON" on standard error and keeps it in the list,
// unless NAME already has a warning.
void WarnData(std::string_view name, std::string_view reason);

// Every warning since the last reset, in the order they came.
const std::vector<DataWarning>& DataWarnings();

// Forgets every warning and a noted defect (tests; a new run).
void ResetDataWarnings();

// Notes a defect of the file being read ("cut short: ...", "damaged: ...");
// only the first one until TakeDataDefect is kept.
void NoteDataDefect(std::string_view defect);

// The first defect noted since the last call (empty for none), forgotten.
std::string TakeDataDefect();
