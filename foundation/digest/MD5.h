#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// MD5 message digest (RFC 1321) in the reference three-step form.
struct MD5Context {
    uint32_t state[4];   // A, B, C, D
    uint32_t count[2];   // number of input bits, low word first, modulo 2^64
    uint8_t buffer[64];  // input not yet transformed
};

void MD5Init(MD5Context* context);
void MD5Update(MD5Context* context, const uint8_t* input, size_t length);
// Writes the digest and wipes the context.
void MD5Final(uint8_t digest[16], MD5Context* context);
void MD5Transform(uint32_t state[4], const uint8_t block[64]);

// 32 lower-case hexadecimal digits of the digest of `text`, as the chairman
// request carries a password.
std::string MD5HexDigest(std::string_view text);
