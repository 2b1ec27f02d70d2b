// The RAR 2.0 block cipher of the data archive: 16-byte blocks, four running
// key words that every block's ciphertext advances, and a byte substitution
// table derived from the password. The archive reader deciphers entries with
// it; the packer enciphers them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct RarCipher {
    std::uint32_t key[4] = {};
    // The substitution table, its byte moved to each byte of a word in turn:
    // a word's four bytes are substituted by four look-ups and no shifts.
    std::uint32_t substWord[4][256] = {};
};

// Sets up the key words and the substitution table from `password` (the key
// schedule starts from fixed key words, so the same password always gives the
// same cipher state).
void CipherSetup(RarCipher& cipher, std::string_view password);

// Enciphers / deciphers 16 bytes in place and advances the key words with the
// ciphertext block.
void CipherEncryptBlock(RarCipher& cipher, std::uint8_t* block);
void CipherDecryptBlock(RarCipher& cipher, std::uint8_t* block);

// Deciphers the whole blocks of `size` bytes in place, as CipherDecryptBlock
// block after block does (a partial block at the end is left as it is).
void CipherDecrypt(RarCipher& cipher, std::uint8_t* data, std::size_t size);

// Overwrites the key material (after an extraction or packing run).
void CipherWipe(RarCipher& cipher);

// Zeroes memory that held a password or key in a way the compiler keeps.
void SecureWipe(void* memory, std::size_t size);
