// Writing a data archive: the marker, the main header and one file block per
// entry, in the RAR 2.0 layout that the engine's reader and other RAR tools
// read (host system MS-DOS, unpack version 20, 1 MiB dictionary).
#pragma once

#include "datalib/rar_cipher.h"
#include "datalib/pack20.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <span>
#include <string>

struct RarWriterOptions {
    bool store = false;       // method 0x30 for every entry
    bool solid = false;       // one compressed stream through all entries
    bool audioAuto = true;    // try the multimedia mode on PCM audio
    bool rarMarker = false;   // the usual RAR marker instead of "MIRAVEL"
    std::string password;     // enciphers every entry when not empty
};

// What was written for one entry.
struct RarWrittenEntry {
    std::uint32_t packedSize = 0;
    std::uint32_t unpackedSize = 0;
    std::uint8_t method = 0;
    bool audio = false;
    bool solid = false;
};

struct RarWriter {
    std::FILE* out = nullptr;  // not owned
    RarWriterOptions options;
    Pack20Stream stream;
    // The cipher state every entry starts from: the key schedule is slow
    // enough to matter over many small files, so it runs once.
    RarCipher keyed;
};

// Writes the marker and the main header. False when writing fails.
bool RarWriterBegin(RarWriter& writer, std::FILE* out, const RarWriterOptions& options);

// Compresses (or stores), enciphers and writes one entry. `name` is the
// stored name (backslashes between folders), `modified` its time. False when
// writing fails.
bool RarWriterAdd(RarWriter& writer, const std::string& name, std::span<const std::uint8_t> data,
                  std::time_t modified, RarWrittenEntry& written);

// Wipes the key material the writer held.
void RarWriterEnd(RarWriter& writer);

// The MS-DOS date and time of a file block (local time; 1980 at the earliest).
std::uint32_t RarDosTime(std::time_t time);
