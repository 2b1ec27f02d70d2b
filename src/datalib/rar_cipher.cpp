// RAR 2.0 encryption: a 32-round Feistel-like block function over four
// little-endian words, keyed by four words that change after every block and
// by a password-shuffled substitution table.
#include "datalib/rar_cipher.h"

#include "datalib/crc32.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <strings.h>

namespace {

// The format's fixed starting permutation of the substitution table.
constexpr std::uint8_t kInitialSubst[256] = {
    215, 19,  149, 35,  73,  197, 192, 205, 249, 28,  16,  119, 48,  221, 2,   42,  232, 1,   177, 233, 14,  88,
    219, 25,  223, 195, 244, 90,  87,  239, 153, 137, 255, 199, 147, 70,  92,  66,  246, 13,  216, 40,  62,  29,
    217, 230, 86,  6,   71,  24,  171, 196, 101, 113, 218, 123, 93,  91,  163, 178, 202, 67,  44,  235, 107, 250,
    75,  234, 49,  167, 125, 211, 83,  114, 157, 144, 32,  193, 143, 36,  158, 124, 247, 187, 89,  214, 141, 47,
    121, 228, 61,  130, 213, 194, 174, 251, 97,  110, 54,  229, 115, 57,  152, 94,  105, 243, 212, 55,  209, 245,
    63,  11,  164, 200, 31,  156, 81,  176, 227, 21,  76,  99,  139, 188, 127, 17,  248, 51,  207, 120, 189, 210,
    8,   226, 41,  72,  183, 203, 135, 165, 166, 60,  98,  7,   122, 38,  155, 170, 69,  172, 252, 238, 39,  134,
    59,  128, 236, 27,  240, 80,  131, 3,   85,  206, 145, 79,  154, 142, 159, 220, 201, 133, 74,  64,  20,  129,
    224, 185, 138, 103, 173, 182, 43,  34,  254, 82,  198, 151, 231, 180, 58,  10,  118, 26,  102, 12,  50,  132,
    22,  191, 136, 111, 162, 179, 45,  4,   148, 108, 161, 56,  78,  126, 242, 222, 15,  175, 146, 23,  33,  241,
    181, 190, 77,  225, 0,   46,  169, 186, 68,  95,  237, 65,  53,  208, 253, 168, 9,   18,  100, 52,  116, 184,
    160, 96,  109, 37,  30,  106, 140, 104, 150, 5,   204, 117, 112, 84};

std::uint32_t LoadWord(const std::uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void StoreWord(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

[[gnu::always_inline]] inline std::uint32_t SubstWord(const RarCipher& c, std::uint32_t t)
{
    return c.substWord[0][t & 0xFF] | c.substWord[1][(t >> 8) & 0xFF] | c.substWord[2][(t >> 16) & 0xFF] |
           c.substWord[3][t >> 24];
}

// The key words that follow a block: every one takes the CRC table entries
// of its column of the ciphertext.
void AdvanceKeys(std::uint32_t* key, const std::uint8_t* ciphertext)
{
    const auto& crc = Crc32Table();
    for (int j = 0; j < 4; ++j)
        key[j] ^= crc[ciphertext[j]] ^ crc[ciphertext[4 + j]] ^ crc[ciphertext[8 + j]] ^ crc[ciphertext[12 + j]];
}

// The 32 rounds over N blocks side by side, each with its own key words:
// one block's rounds are a chain of dependent table look-ups, and several
// chains at once keep the processor busy while each waits.
template <int N, bool kEncrypt>
[[gnu::always_inline]] inline void CryptBlocks(const RarCipher& c, const std::uint32_t (*keys)[4], std::uint8_t* blocks)
{
    std::uint32_t a[N], b[N], cc[N], d[N];
    for (int n = 0; n < N; ++n) {
        const std::uint8_t* block = blocks + 16 * n;
        a[n] = LoadWord(block) ^ keys[n][0];
        b[n] = LoadWord(block + 4) ^ keys[n][1];
        cc[n] = LoadWord(block + 8) ^ keys[n][2];
        d[n] = LoadWord(block + 12) ^ keys[n][3];
    }
    auto round = [&](int r) {
#pragma GCC unroll 8
        for (int n = 0; n < N; ++n) {
            std::uint32_t k = keys[n][r & 3];
            std::uint32_t ta = a[n] ^ SubstWord(c, (cc[n] + std::rotl(d[n], 11)) ^ k);
            std::uint32_t tb = b[n] ^ SubstWord(c, (d[n] ^ std::rotl(cc[n], 17)) + k);
            a[n] = cc[n];
            b[n] = d[n];
            cc[n] = ta;
            d[n] = tb;
        }
    };
    // Four rounds a step, so that each round's key word is known when compiling.
    for (int i = 0; i < 32; i += 4) {
        if constexpr (kEncrypt) {
            round(0), round(1), round(2), round(3);
        } else {
            round(3), round(2), round(1), round(0);
        }
    }
    for (int n = 0; n < N; ++n) {
        std::uint8_t* block = blocks + 16 * n;
        StoreWord(block, cc[n] ^ keys[n][0]);
        StoreWord(block + 4, d[n] ^ keys[n][1]);
        StoreWord(block + 8, a[n] ^ keys[n][2]);
        StoreWord(block + 12, b[n] ^ keys[n][3]);
    }
}

// Blocks deciphered side by side: their key words depend only on the
// ciphertext before them, which is all known up front.
constexpr int kDecryptLanes = 4;

}  // namespace

void CipherEncryptBlock(RarCipher& cipher, std::uint8_t* block)
{
    CryptBlocks<1, true>(cipher, &cipher.key, block);
    AdvanceKeys(cipher.key, block);
}

void CipherDecryptBlock(RarCipher& cipher, std::uint8_t* block)
{
    CipherDecrypt(cipher, block, 16);
}

void CipherDecrypt(RarCipher& cipher, std::uint8_t* data, std::size_t size)
{
    std::size_t blocks = size / 16;
    std::uint32_t keys[kDecryptLanes][4];
    while (blocks >= kDecryptLanes) {
        for (int n = 0; n < kDecryptLanes; ++n) {
            std::memcpy(keys[n], cipher.key, sizeof(cipher.key));
            AdvanceKeys(cipher.key, data + 16 * n);
        }
        CryptBlocks<kDecryptLanes, false>(cipher, keys, data);
        data += 16 * kDecryptLanes;
        blocks -= kDecryptLanes;
    }
    for (; blocks > 0; --blocks, data += 16) {
        std::memcpy(keys[0], cipher.key, sizeof(cipher.key));
        AdvanceKeys(cipher.key, data);
        CryptBlocks<1, false>(cipher, keys, data);
    }
    SecureWipe(keys, sizeof(keys));
}

void CipherSetup(RarCipher& cipher, std::string_view password)
{
    cipher.key[0] = 0xD3A3B879u;
    cipher.key[1] = 0x3F6D12F7u;
    cipher.key[2] = 0x7515A235u;
    cipher.key[3] = 0xA4E7F123u;
    std::uint8_t subst[256];
    std::memcpy(subst, kInitialSubst, sizeof(kInitialSubst));

    // The schedule reads one byte past an odd-length password and whole
    // 16-byte blocks past its end: both are the zero padding of this buffer.
    std::uint8_t p[256 + 16] = {};
    std::size_t length = std::min<std::size_t>(password.size(), 255);
    std::memcpy(p, password.data(), length);

    const auto& crc = Crc32Table();
    for (unsigned j = 0; j < 256; ++j) {
        for (std::size_t i = 0; i < length; i += 2) {
            unsigned n2 = crc[(p[i + 1] + j) & 0xFF] & 0xFF;
            unsigned n1 = crc[(p[i] - j) & 0xFF] & 0xFF;
            for (unsigned k = 1; n1 != n2; n1 = (n1 + 1) & 0xFF, ++k)
                std::swap(subst[n1], subst[(n1 + i + k) & 0xFF]);
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int x = 0; x < 256; ++x) cipher.substWord[i][x] = static_cast<std::uint32_t>(subst[x]) << 8 * i;
    for (std::size_t i = 0; i < length; i += 16) CipherEncryptBlock(cipher, p + i);
    SecureWipe(p, sizeof(p));
    SecureWipe(subst, sizeof(subst));
}

void CipherWipe(RarCipher& cipher) { SecureWipe(&cipher, sizeof(cipher)); }

void SecureWipe(void* memory, std::size_t size) { explicit_bzero(memory, size); }
