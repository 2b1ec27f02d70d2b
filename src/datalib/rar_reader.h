// The archive reader's state and its block walk, shared by the data library's
// look-up (archive.h), the unpack tool and the fuzz targets. A reader is an
// object (RarReaderState) that every call is given, with its decompressor:
// any number of archives can be read at once, each by its own reader. An
// archive kept open across look-ups (RarArchive) keeps its reader between
// them.
//
// Use: RarOpenArchive, then RarNextBlock / RarProcessEntry for each block in
// order, then RarCloseArchive (always, also after a failure: it wipes the
// password copy; or RarSuspendArchive between the look-ups of a show's
// loading). The decompression window is allocated once and kept.
#pragma once

#include "datalib/rar_cipher.h"
#include "datalib/unpack20.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Block types and flags that the reader looks at.
constexpr std::uint8_t kRarFileBlock = 0x74;
constexpr std::uint8_t kRarSubBlock = 0x77;
constexpr std::uint16_t kRarMainSolid = 0x0008;
constexpr std::uint16_t kRarHasData = 0x8000;
constexpr std::uint16_t kRarEncrypted = 0x0004;
constexpr std::uint16_t kRarSolidEntry = 0x0010;
constexpr std::uint8_t kRarMethodStored = 0x30;
// Names are compared on their first 259 bytes.
constexpr std::size_t kRarMaxNameLength = 259;

// One file block of the archive.
struct RarEntry {
    std::uint64_t blockStart = 0;
    std::uint64_t dataStart = 0;   // block start + header size
    std::uint64_t dataSize = 0;    // packed size, or 0 without a data area
    std::uint16_t flags = 0;
    std::uint32_t packedSize = 0;
    std::uint32_t unpackedSize = 0;
    std::uint8_t hostOs = 0;
    std::uint32_t fileCrc = 0;
    std::uint32_t fileTime = 0;
    std::uint8_t unpackVersion = 0;
    std::uint8_t method = 0;
    std::string name;  // as stored: at most 259 bytes, cut at a zero byte
};

// Why the reading stopped early: RarOpenArchive refused the file or
// RarNextBlock returned End before the archive's proper end.
enum class RarStop { None, CutShort, Damaged };

struct RarReaderState {
    std::FILE* archive = nullptr;  // not owned
    RarStop stop = RarStop::None;
    std::uint64_t archiveSize = 0;
    bool solid = false;            // main header flag 0x0008
    std::uint64_t nextBlock = 0;

    std::string password;  // this archive's copy; wiped by RarCloseArchive / RarForgetPassword
    RarCipher keyed;       // the cipher as the password sets it up, made once for it
    bool keyedReady = false;
    RarCipher cipher;      // the current entry's
    int encryptionLevel = 0;  // 0, or the entry's unpack version
    std::uint64_t packedLeft = 0;

    Unpack20State unpack;
    std::vector<std::uint8_t>* output = nullptr;  // the wanted entry's bytes; null while passing over
    std::FILE* sink = nullptr;                    // or the file they go to, as they come out of the window
    std::uint32_t sinkCrc = 0;                    // running CRC of the bytes written to `sink`
    bool sinkFailed = false;                      // a write to `sink` failed
    std::uint64_t produced = 0;                   // bytes of the wanted entry so far
    std::uint32_t unpackedSize = 0;
};

// Starts reading the archive in `file` (positioned anywhere): checks the
// marker ("MIRAVEL", or also the usual RAR marker when `acceptRarMarker`),
// reads the main header and zeroes the window (allocating it the first
// time). Keeps a copy of `password` (and the key schedule kept for it, see
// RarSuspendArchive). Returns false for anything else; `stop` is CutShort when the
// file is the start of an archive that ends too soon.
bool RarOpenArchive(RarReaderState& reader, std::FILE* file, std::string_view password, bool acceptRarMarker);

enum class RarBlock { File, SubBlock, End };
// Moves to the next file block or sub-block, skipping blocks of other types.
// End: no further block, or a header that is damaged or runs past the end of
// the file (`stop` then says which: CutShort also when the last block's data
// area runs past the end).
RarBlock RarNextBlock(RarReaderState& reader, RarEntry& entry);

// False for an entry that no walk can process, wanted or passed over in a
// solid stream: unpack version outside 13-20, or a data area past the end of
// the file.
bool RarCanProcessEntry(RarReaderState& reader, const RarEntry& entry);

// Decodes the entry just returned by RarNextBlock: into `output` (replacing
// its contents) when given, checking length and CRC; otherwise only to carry
// a solid stream on (stored entries are then passed over). False when the
// entry cannot be processed (see RarCanProcessEntry; also sizes the data
// cannot produce) or, with `output`, when the bytes do not match the entry's
// CRC. Whatever the result, a processable entry leaves the solid stream as
// passing over it does.
bool RarProcessEntry(RarReaderState& reader, const RarEntry& entry, std::vector<std::uint8_t>* output);

// The same with the entry's bytes written to `out` as they are decoded
// (whole windows at a time, never held whole in memory). False also when a
// write fails (errno tells why); what was written is then no whole entry, and
// the caller discards it.
bool RarProcessEntryToFile(RarReaderState& reader, const RarEntry& entry, std::FILE* out);

// Ends reading: wipes the password and the cipher state. The decompressor's
// state stays.
void RarCloseArchive(RarReaderState& reader);

// Ends a look-up of an archive that more look-ups will follow (a show's
// loading): wipes the current entry's cipher state but keeps the password
// copy and its key schedule, which RarOpenArchive and RarResumeArchive with
// the same password take over. RarForgetPassword or RarCloseArchive wipes them.
void RarSuspendArchive(RarReaderState& reader);

// Wipes the password copy and its key schedule.
void RarForgetPassword(RarReaderState& reader);

// Takes an archive up again after RarCloseArchive or RarSuspendArchive, in
// `file` (the same archive, opened anew), with a copy of `password`: the
// next entry continues the solid stream where the last one left it.
void RarResumeArchive(RarReaderState& reader, std::FILE* file, std::string_view password);

// The archive's name rule: '/' and '\' count as '_', ASCII letters compare
// without case, and only the first 259 bytes (up to a zero byte) count.
bool RarNamesMatch(std::string_view a, std::string_view b);

// Reads the next bytes of the current entry's data area, deciphering them
// when the entry is encrypted with the RAR 2.0 cipher. Returns the count read.
std::size_t ReadEntryData(RarReaderState& reader, std::uint8_t* destination, std::size_t count);
