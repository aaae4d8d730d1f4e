/*
 * Implements the C interface as thin wrappers that check their pointer arguments and forward to
 * the encoder object held by the handle. The definitions take their C linkage and visibility from
 * the declarations in Quenro.h, so that include is needed for the exported names. Apart from
 * create and delete, each function needs a handle from a successful create that has not been
 * deleted.
 */
#include "Quenro.h"

#include "CRectEncoder.h"
#include "CTightEncoder.h"

#include <memory>
#include <new>

struct EncoderRecord {
    // The concrete encoder is owned and destroyed through its base type.
    std::unique_ptr<CRectEncoder> encoder;
    int type;
};

namespace {

struct EncoderKind {
    int type;
    CRectEncoder* (*make)();
};

// The lambdas capture nothing and so convert to plain function pointers. The cast in the second
// makes its return type match make. A failed allocation yields null, which create turns into -1.
constexpr EncoderKind kEncoderKinds[] = {
    {0, [] { return new (std::nothrow) CRectEncoder(); }},
    {1, [] { return static_cast<CRectEncoder*>(new (std::nothrow) CTightEncoder()); }},
};

} // namespace

int Quenro_EncoderCreate(EncoderHandle* out, int type)
{
    if (!out)
        return -2;
    for (const EncoderKind& kind : kEncoderKinds) {
        if (kind.type != type)
            continue;
        // The record stays in a unique_ptr until everything has worked, so a failed allocation or
        // Init frees it together with its encoder and leaves *out untouched.
        std::unique_ptr<EncoderRecord> record(new (std::nothrow) EncoderRecord {});
        if (!record)
            return -1;
        record->encoder.reset(kind.make());
        if (!record->encoder || record->encoder->Init() != 0)
            return -1;
        record->type = type;
        *out = record.release();
        return 0;
    }
    return -2;
}

int Quenro_EncoderDelete(EncoderHandle handle)
{
    // Frees the encoder along with the record; a null handle is harmless, since deleting null does
    // nothing.
    delete handle;
    return 0;
}

int Quenro_EncoderSetLocalFormat(EncoderHandle handle, const PixelFormat* format, std::uint16_t width,
                                 std::uint16_t height)
{
    if (!format)
        return -2;
    return handle->encoder->SetLocalFormat(*format, width, height);
}

int Quenro_EncoderSetRemoteFormat(EncoderHandle handle, const PixelFormat* format)
{
    if (!format)
        return -2;
    return handle->encoder->SetRemoteFormat(*format);
}

int Quenro_EncoderSetCompressLevel(EncoderHandle handle, unsigned level)
{
    handle->encoder->SetCompressLevel(level);
    return 0;
}

int Quenro_EncoderSetQualityLevel(EncoderHandle handle, unsigned level)
{
    handle->encoder->SetQualityLevel(level);
    return 0;
}

int Quenro_EncoderSetStreamHead(EncoderHandle handle)
{
    // Folds every non-zero result into -1.
    return handle->encoder->SetStreamHead() == 0 ? 0 : -1;
}

int Quenro_EncoderNumCodecRects(EncoderHandle handle, const CodecRect* rect, int* count)
{
    if (!rect || !count)
        return -2;
    return handle->encoder->NumCodecRects(*rect, count);
}

int Quenro_EncoderPutRect(EncoderHandle handle, const unsigned char* framebuffer, const CodecRect* rect)
{
    if (!framebuffer || !rect)
        return -2;
    return handle->encoder->PutRect(framebuffer, *rect);
}

int Quenro_EncoderPutCopy(EncoderHandle handle, const CodecPoint* delta, const CodecRect* rect)
{
    if (!delta || !rect)
        return -2;
    return handle->encoder->PutCopy(*delta, *rect);
}

int Quenro_EncoderPutCursor(EncoderHandle handle, const unsigned char* mask, const unsigned char* colour,
                            const CodecRect* rect, const CodecPoint* hotSpot)
{
    // Only rect and hotSpot are required here; mask and colour reach the encoder unchecked, even
    // when null.
    if (!rect || !hotSpot)
        return -2;
    return handle->encoder->PutCursor(mask, colour, *rect, *hotSpot);
}

int Quenro_EncoderPutLastRect(EncoderHandle handle)
{
    return handle->encoder->PutLastRect();
}

int Quenro_EncoderGetResult(EncoderHandle handle, CodecRect* rect, const unsigned char** data, int* length)
{
    if (!rect || !data || !length)
        return -2;
    return handle->encoder->GetResult(rect, data, length);
}
