// Media types from the fuzzer into the negotiation calls, then one frame
// through Transform: the filter must refuse or convert, never read or write
// outside its buffers.
#include "CBackProcessFilter.h"
#include "CMediaSample.h"
#include "CMemAllocator.h"
#include "OutputFormats.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const GUID* const kSubtypes[] = {&MEDIASUBTYPE_BackProcessYUV, &MEDIASUBTYPE_YV12,  &MEDIASUBTYPE_YUY2,
                                 &MEDIASUBTYPE_RGB24,          &MEDIASUBTYPE_RGB32, &MEDIASUBTYPE_RGB555};

// Hands out the fuzzer's bytes from the front. Once they run out Next returns 0, so a short input
// still goes through the whole sequence of calls.
struct Reader
{
    const std::uint8_t* data;
    size_t size;
    std::uint32_t Next(std::uint32_t bound)
    {
        std::uint32_t value = 0;
        // Takes up to four bytes, highest first: the last two bytes 1 and 2 make 258, and a bound
        // of 80 turns that into 18. A bound of 0 gives the raw value.
        for (int i = 0; i < 4 && size; ++i, ++data, --size)
            value = value << 8 | *data;
        return bound ? value % bound : value;
    }
};

CMediaType TypeFrom(Reader& r)
{
    CMediaType type(MEDIATYPE_Video);
    type.SetSubtype(kSubtypes[r.Next(std::size(kSubtypes))]);
    type.SetFormatType(r.Next(8) ? &FORMAT_VideoInfo : &FORMAT_VideoInfo2);
    // A draw of 0 picks a length from 0 to 7 bytes past the header, so cut-off and oversized
    // format blocks both occur.
    const std::uint32_t length = r.Next(4) ? sizeof(VIDEOINFOHEADER) : r.Next(sizeof(VIDEOINFOHEADER) + 8);
    std::uint8_t* block = type.AllocFormatBuffer(length);
    // The size fields are written only when the block holds a whole header; otherwise the write
    // would run past it.
    if (length >= sizeof(VIDEOINFOHEADER)) {
        auto* info = reinterpret_cast<VIDEOINFOHEADER*>(block);
        // Mostly small pictures, sometimes anything at all.
        info->bmiHeader.biWidth = r.Next(4) ? static_cast<std::int32_t>(r.Next(80)) - 8 : static_cast<std::int32_t>(r.Next(0));
        info->bmiHeader.biHeight = r.Next(4) ? static_cast<std::int32_t>(r.Next(80)) - 40 : static_cast<std::int32_t>(r.Next(0));
    }
    return type;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Every filter made here misses its plug-ins; their lines are not news.
    QLoggingCategory::setFilterRules(QStringLiteral("tessaly.postfilter.debug=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    Reader r{data, size};
    auto* filter = new CBackProcessFilter(nullptr, QString());
    filter->NonDelegatingAddRef();
    const CMediaType input = TypeFrom(r);
    const CMediaType output = TypeFrom(r);
    // The results are not looked at, so the later calls, Transform included, also run after a
    // refusal.
    filter->CheckInputType(&input);
    filter->CheckTransform(&input, &output);
    filter->SetMediaType(PINDIR_OUTPUT, &output);
    CMediaType offered;
    // Positions run from -1 to 6, which includes a negative one.
    filter->GetMediaType(static_cast<int>(r.Next(8)) - 1, &offered);

    // Buffer sizes are drawn independently of the types, so a buffer may be empty or too small for
    // the picture its type describes.
    std::vector<std::uint8_t> in(r.Next(16384));
    std::vector<std::uint8_t> out(r.Next(32768));
    for (auto& b : in)
        b = static_cast<std::uint8_t>(r.Next(256));
    CMediaSample inSample(nullptr, in.data(), static_cast<std::int32_t>(in.size()));
    CMediaSample outSample(nullptr, out.data(), static_cast<std::int32_t>(out.size()));
    // The samples live on the stack; this reference keeps their count above zero while the filter
    // takes and drops its own.
    inSample.AddRef();
    outSample.AddRef();
    // An output sample with its own type is how a DirectShow renderer asks for a format change in
    // mid-stream.
    if (r.Next(2)) {
        const CMediaType changed = TypeFrom(r);
        outSample.SetMediaType(&changed);
    }
    filter->Transform(&inSample, &outSample);
    filter->NonDelegatingRelease();
    return 0;
}
