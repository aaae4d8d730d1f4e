/*
 * Declares the boundary between the encoder library and its host: plain structs, an opaque handle
 * and C functions. A host creates an encoder, passes it the formats and levels, puts rectangles,
 * copies or cursors, and collects the encoded output with GetResult until the queue is empty. The
 * handle belongs to the host until it is deleted.
 */
#pragma once

// The encoder library's C interface: one opaque handle per encoder; every call
// returns 0 success, -1 failure, -2 bad argument, and GetResult 1 for an empty queue.

#include "PixelFormat.h"

#include <cstdint>

struct CodecRect {
    std::uint16_t x;
    std::uint16_t y;
    std::uint16_t width;
    std::uint16_t height;
};

struct CodecPoint {
    std::int32_t x;
    std::int32_t y;
};

// Left incomplete here, so hosts can hold a pointer to it but cannot depend on its layout.
struct EncoderRecord;
typedef EncoderRecord* EncoderHandle;

// C linkage keeps the symbol names unmangled, and default visibility exports them even from a
// build that hides symbols by default.
#define QUENRO_EXPORT extern "C" __attribute__((visibility("default")))

// The type is 0 or 1; out is written only on success.
QUENRO_EXPORT int Quenro_EncoderCreate(EncoderHandle* out, int type);
QUENRO_EXPORT int Quenro_EncoderDelete(EncoderHandle handle);
QUENRO_EXPORT int Quenro_EncoderSetLocalFormat(EncoderHandle handle, const PixelFormat* format,
                                               std::uint16_t width, std::uint16_t height);
QUENRO_EXPORT int Quenro_EncoderSetRemoteFormat(EncoderHandle handle, const PixelFormat* format);
QUENRO_EXPORT int Quenro_EncoderSetCompressLevel(EncoderHandle handle, unsigned level);
QUENRO_EXPORT int Quenro_EncoderSetQualityLevel(EncoderHandle handle, unsigned level);
QUENRO_EXPORT int Quenro_EncoderSetStreamHead(EncoderHandle handle);
QUENRO_EXPORT int Quenro_EncoderNumCodecRects(EncoderHandle handle, const CodecRect* rect, int* count);
QUENRO_EXPORT int Quenro_EncoderPutRect(EncoderHandle handle, const unsigned char* framebuffer,
                                        const CodecRect* rect);
QUENRO_EXPORT int Quenro_EncoderPutCopy(EncoderHandle handle, const CodecPoint* delta, const CodecRect* rect);
QUENRO_EXPORT int Quenro_EncoderPutCursor(EncoderHandle handle, const unsigned char* mask,
                                          const unsigned char* colour, const CodecRect* rect,
                                          const CodecPoint* hotSpot);
QUENRO_EXPORT int Quenro_EncoderPutLastRect(EncoderHandle handle);
QUENRO_EXPORT int Quenro_EncoderGetResult(EncoderHandle handle, CodecRect* rect, const unsigned char** data,
                                          int* length);
