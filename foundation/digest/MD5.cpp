/*
 * Computes MD5 digests of input that may arrive in pieces. MD5Init sets the start state, MD5Update
 * collects bytes and hands full 64-byte blocks to MD5Transform, and MD5Final pads the rest,
 * appends the bit length and writes the digest. The three steps share one context and must run in
 * that order; MD5HexDigest does so for a whole text.
 */
#include "MD5.h"

#include <cstring>

namespace {

// Left rotation per step: a row serves one round of 16 steps and repeats its four amounts.
constexpr uint32_t kShift[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// floor(abs(sin(i + 1)) * 2^32), the table of RFC 1321.
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Needs bits from 1 to 31, since shifting a 32-bit value by 32 is undefined; kShift stays within 4
// to 23.
uint32_t RotateLeft(uint32_t value, uint32_t bits) { return (value << bits) | (value >> (32 - bits)); }

void EncodeLittleEndian(uint8_t* output, const uint32_t* input, size_t words) {
    for (size_t i = 0; i < words; ++i) {
        for (size_t b = 0; b < 4; ++b) output[i * 4 + b] = static_cast<uint8_t>(input[i] >> (8 * b));
    }
}

}  // namespace

void MD5Init(MD5Context* context) {
    // The buffer needs no clearing: a count of 0 marks it as empty.
    context->count[0] = context->count[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
}

void MD5Transform(uint32_t state[4], const uint8_t block[64]) {
    uint32_t x[16];
    for (size_t i = 0; i < 16; ++i) {
        // Bytes are joined low byte first, so the result does not depend on the machine's byte
        // order.
        x[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
               uint32_t(block[i * 4 + 3]) << 24;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (uint32_t i = 0; i < 64; ++i) {
        uint32_t f;
        uint32_t g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            // The word order changes by round: step 17 reads word (5 * 17 + 1) % 16 = 6, while
            // step 33 below reads (3 * 33 + 5) % 16 = 8.
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // Computed before the registers move along, because it needs the old a.
        const uint32_t rotated = RotateLeft(a + f + kSine[i] + x[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = b + rotated;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void MD5Update(MD5Context* context, const uint8_t* input, size_t length) {
    // Bytes waiting in the buffer, taken from the bit count before it is raised: 24 bits give 3.
    // The low word is enough, as only the count modulo 64 bytes matters.
    size_t index = (context->count[0] >> 3) & 0x3F;
    const uint64_t bits = (uint64_t(context->count[1]) << 32 | context->count[0]) + uint64_t(length) * 8;
    context->count[0] = static_cast<uint32_t>(bits);
    context->count[1] = static_cast<uint32_t>(bits >> 32);

    const size_t room = 64 - index;
    size_t used = 0;
    if (length >= room) {
        std::memcpy(&context->buffer[index], input, room);
        MD5Transform(context->state, context->buffer);
        // With an empty buffer and 130 bytes, the copy above takes 64, this loop takes 64 more,
        // and the last 2 go to the buffer.
        for (used = room; used + 63 < length; used += 64) MD5Transform(context->state, &input[used]);
        index = 0;
    }
    if (length > used) std::memcpy(&context->buffer[index], &input[used], length - used);
}

void MD5Final(uint8_t digest[16], MD5Context* context) {
    static const uint8_t kPadding[64] = {0x80};
    uint8_t bits[8];
    // The length is saved before padding, because MD5Update counts the padding bytes too.
    EncodeLittleEndian(bits, context->count, 2);
    const size_t index = (context->count[0] >> 3) & 0x3F;
    // Fills up to byte 56 of a block, leaving 8 for the length. With 3 bytes waiting it adds 53;
    // with 56 waiting there is no room, so it adds 64 and ends in the next block. At least one
    // byte is added, the 0x80 marker.
    const size_t padLength = index < 56 ? 56 - index : 120 - index;
    MD5Update(context, kPadding, padLength);
    // These 8 bytes complete the block, so the state is final before it is encoded.
    MD5Update(context, bits, 8);
    EncodeLittleEndian(digest, context->state, 4);
    std::memset(context, 0, sizeof(*context));
}

std::string MD5HexDigest(std::string_view text) {
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    uint8_t digest[16];
    MD5Final(digest, &context);
    static const char kDigits[] = "0123456789abcdef";
    std::string hex(32, '0');
    for (size_t i = 0; i < 16; ++i) {
        // The high half of a byte comes first: 0xd4 becomes "d4".
        hex[i * 2] = kDigits[digest[i] >> 4];
        hex[i * 2 + 1] = kDigits[digest[i] & 0x0F];
    }
    return hex;
}
