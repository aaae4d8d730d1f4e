/*
 * Turns planar 4:2:0 or YUY2 pictures into one of the formats in kOutputFormats, with the loaded
 * plug-ins working on them in between. CheckInputType comes first: it stores the picture size and
 * input subtype and grows the buffers Transform relies on, and SetMediaType then records the
 * output subtype and orientation. For each frame Transform locates or makes the Y, U and V planes,
 * runs the plug-ins, and passes the result to CopyPlanes for planar output, or through
 * AsContiguousYV12 to the converter for RGB and YUY2.
 */
#include "CBackProcessFilter.h"

#include "BackProcessSetup.h"
#include "CTransformInputPin.h"
#include "CTransformOutputPin.h"
#include "OutputFormats.h"
#include "QueryInterfaceTable.h"
#include "Yuy2ToPlanar.h"

#include <cstring>
#include <new>

namespace {

constexpr AMOVIESETUP_MEDIATYPE kPinTypes[] = {{&MEDIATYPE_Video, &MEDIASUBTYPE_NULL}};
constexpr AMOVIESETUP_PIN kPins[] = {
    {"In", false, false, false, false, &GUID_NULL, nullptr, 1, kPinTypes},
    {"Out", false, true, false, false, &GUID_NULL, nullptr, 1, kPinTypes},
};

bool IsInputSubtype(const GUID& subtype)
{
    return subtype == MEDIASUBTYPE_BackProcessYUV || subtype == MEDIASUBTYPE_YV12 || subtype == MEDIASUBTYPE_YUY2;
}

// Searches the table GetMediaType offers from, so the two stay in step; a new entry there still
// needs its own branch in Transform.
bool IsOutputSubtype(const GUID& subtype)
{
    for (const OutputFormat& format : kOutputFormats)
        if (*format.subtype == subtype)
            return true;
    return false;
}

} // namespace

// MERIT_DO_NOT_USE keeps automatic graph building from picking this filter, so it has to be added
// explicitly. The 2 is the length of kPins and must follow it.
const AMOVIESETUP_FILTER kBackProcessFilterSetup = {&CLSID_BackProcessFilter, kBackProcessFilterName,
                                                    MERIT_DO_NOT_USE, 2, kPins};

CBackProcessFilter::CBackProcessFilter(IUnknown* outer, const QString& pluginFolder)
    : CTransformFilter(kBackProcessFilterName, outer, CLSID_BackProcessFilter, &kBackProcessFilterSetup)
{
    m_bmiInput.biSize = sizeof(BITMAPINFOHEADER);
    m_bmiInput.biPlanes = 1;
    PluginLoader::Load(pluginFolder, "libNubril.so", m_pPlugins, m_nPluginCount);
    PluginLoader::Load(pluginFolder, "libSorvent.so", m_pPlugins, m_nPluginCount);
    // Set whether or not a plug-in was found, so GrowBuffers sizes the plug-in output in either
    // case; whether plug-ins run depends on m_nPluginCount.
    m_bPluginsLoaded = 1;
}

CBackProcessFilter::~CBackProcessFilter()
{
    m_nPluginCount = 0;
    std::memset(m_pPlugins, 0, sizeof m_pPlugins);
}

HRESULT CBackProcessFilter::CreateInstance(IUnknown* outer, REFIID riid, void** ppv)
{
    auto* filter = new (std::nothrow) CBackProcessFilter(outer);
    if (!filter)
        return E_OUTOFMEMORY;
    // This reference keeps the filter alive during the query. If the query fails, the release
    // below drops the last reference and the filter goes away; if it succeeds, the caller's
    // reference remains.
    filter->NonDelegatingAddRef();
    const HRESULT hr = filter->NonDelegatingQueryInterface(riid, ppv);
    filter->NonDelegatingRelease();
    return hr;
}

HRESULT CBackProcessFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IBackProcessFilter) {
        static constexpr QueryInterfaceEntry kTable[] = {
            InterfaceEntry<CBackProcessFilter, IBackProcessFilter>(IID_IBackProcessFilter)};
        return QueryInterfaceFromTable(this, kTable, riid, ppv);
    }
    return CTransformFilter::NonDelegatingQueryInterface(riid, ppv);
}

// Buffers only grow, so a smaller picture reuses the larger storage. At 720 x 480 twoBytes is
// 691200 and planar is 518400. Running out of memory becomes false here, which CheckInputType
// reports as E_OUTOFMEMORY.
bool CBackProcessFilter::GrowBuffers(int width, int height, bool yuy2)
{
    const size_t twoBytes = static_cast<size_t>(width) * height * 2;
    const size_t planar = static_cast<size_t>(width) * height * 3 / 2;
    try {
        if (yuy2 && m_yuy2Work.size() < twoBytes)
            m_yuy2Work.resize(twoBytes);
        if (m_bPluginsLoaded && m_pluginOutput.size() < twoBytes)
            m_pluginOutput.resize(twoBytes);
        if (m_yv12Work.size() < planar)
            m_yv12Work.resize(planar);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return m_converter.Prepare(width, height);
}

// More than a check: an accepted type becomes the current input. The members are written only
// after the buffers have grown, so a refused type leaves the stored size and subtype as they were.
HRESULT CBackProcessFilter::CheckInputType(const CMediaType* in)
{
    if (!in || *in->Type() != MEDIATYPE_Video || !IsInputSubtype(*in->Subtype()))
        return VFW_E_TYPE_NOT_ACCEPTED;
    const VIDEOINFOHEADER* info = in->VideoInfo(); // FORMAT_VideoInfo with a whole header
    if (!info)
        return VFW_E_TYPE_NOT_ACCEPTED;
    const BITMAPINFOHEADER& bmi = info->bmiHeader;
    // 4:2:0 needs even sizes; the bound keeps every buffer size within int.
    if (bmi.biWidth <= 0 || bmi.biHeight <= 0 || bmi.biWidth % 2 || bmi.biHeight % 2 || bmi.biWidth > kMaxDimension ||
        bmi.biHeight > kMaxDimension)
        return VFW_E_TYPE_NOT_ACCEPTED;
    const bool yuy2 = *in->Subtype() == MEDIASUBTYPE_YUY2;
    if (!GrowBuffers(bmi.biWidth, bmi.biHeight, yuy2))
        return E_OUTOFMEMORY;
    m_bmiInput.biHeight = bmi.biHeight;
    m_bmiInput.biWidth = bmi.biWidth;
    m_nOutputLineLength = bmi.biWidth;
    m_inputSubtype = *in->Subtype();
    m_bmiInput.biBitCount = bmi.biBitCount;
    m_bYuy2Input = yuy2;
    return S_OK;
}

HRESULT CBackProcessFilter::CheckTransform(const CMediaType* in, const CMediaType* out)
{
    if (!in || !out || *in->Type() != MEDIATYPE_Video || *out->Type() != MEDIATYPE_Video)
        return S_FALSE;
    if (!IsInputSubtype(*in->Subtype()) || !IsOutputSubtype(*out->Subtype()))
        return S_FALSE;
    return S_OK;
}

// The position indexes kOutputFormats, so the table's order is the order of the offers. The
// picture size comes from the stored input type, hence the demand for a connected input.
HRESULT CBackProcessFilter::GetMediaType(int position, CMediaType* type)
{
    if (!m_pInput->IsConnected())
        return E_UNEXPECTED;
    if (position < 0)
        return E_INVALIDARG;
    if (position >= static_cast<int>(std::size(kOutputFormats)))
        return VFW_S_NO_MORE_ITEMS;
    if (!type)
        return E_POINTER;
    const OutputFormat& format = kOutputFormats[position];
    *type = CMediaType(MEDIATYPE_Video);
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type->AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    if (!info)
        return E_OUTOFMEMORY;
    // 64 bits are needed because the product is taken before the division by 8: 8192 x 8192 x 32
    // is 2147483648, one more than an int holds, while the resulting 268435456 bytes fit.
    const std::int64_t w = m_bmiInput.biWidth, h = m_bmiInput.biHeight;
    BITMAPINFOHEADER& bmi = info->bmiHeader;
    bmi.biSize = sizeof(BITMAPINFOHEADER);
    bmi.biWidth = m_bmiInput.biWidth;
    bmi.biHeight = m_bmiInput.biHeight;
    bmi.biPlanes = 1;
    bmi.biCompression = format.compression;
    bmi.biBitCount = format.bitCount;
    bmi.biSizeImage = static_cast<std::uint32_t>(w * h * format.bitCount / 8);
    type->SetSubtype(format.subtype);
    type->SetFormatType(&FORMAT_VideoInfo);
    type->SetTemporalCompression(true);
    type->SetSampleSize(bmi.biSizeImage);
    return S_OK;
}

HRESULT CBackProcessFilter::SetMediaType(PIN_DIRECTION direction, const CMediaType* type)
{
    if (direction != PINDIR_OUTPUT || !type)
        return S_OK; // the input was stored by CheckInputType
    if (*type->Subtype() == m_storedOutputSubtype)
        return S_OK;
    m_storedOutputSubtype = *type->Subtype();
    const VIDEOINFOHEADER* info = type->VideoInfo();
    if (!info)
        return S_FALSE;
    m_outputSubtype = *type->Subtype();
    // A positive height means bottom-up lines in an RGB bitmap, which is why Transform asks the
    // converter to flip when this is 0.
    m_bTopDown = info->bmiHeader.biHeight <= 0;
    if (IsPlanarSubtype(m_outputSubtype) || m_outputSubtype == MEDIASUBTYPE_YUY2) {
        m_bTopDown = 0; // these are never flipped
        return S_OK;
    }
    return m_outputSubtype == MEDIASUBTYPE_RGB32 || m_outputSubtype == MEDIASUBTYPE_RGB24 ? S_OK : S_FALSE;
}

HRESULT CBackProcessFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* properties)
{
    if (!m_pInput->IsConnected())
        return E_UNEXPECTED;
    if (!allocator || !properties)
        return E_POINTER;
    const std::int64_t w = m_bmiInput.biWidth, h = m_bmiInput.biHeight;
    // Enough for the output format's lines, and never less than 32 bits a pixel.
    std::int64_t size = w * h * 4;
    const CMediaType& out = m_pOutput->CurrentMediaType();
    if (const VIDEOINFOHEADER* info = out.VideoInfo()) {
        // The height is negative for a top-down picture. It is widened before the sign change,
        // since the lowest 32-bit value has no positive counterpart.
        const std::int64_t lines = info->bmiHeader.biHeight < 0 ? -std::int64_t(info->bmiHeader.biHeight)
                                                                : info->bmiHeader.biHeight;
        // The output type may be wider than the picture: 720 x 480 gives a floor of 1382400 bytes,
        // but an RGB32 type 768 wide needs 768 x 480 x 4 = 1474560.
        const std::int64_t wanted =
            OutputPictureBytes(*out.Subtype(), info->bmiHeader.biWidth, lines > h ? lines : h);
        if (wanted > size)
            size = wanted;
    }
    if (size > 0x7FFFFFFF)
        return E_INVALIDARG;
    properties->cBuffers = 1;
    properties->cbBuffer = static_cast<std::int32_t>(size);
    if (properties->cbAlign <= 0)
        properties->cbAlign = 1;
    ALLOCATOR_PROPERTIES actual{};
    const HRESULT hr = allocator->SetProperties(properties, &actual);
    if (FAILED(hr))
        return hr;
    if (actual.cbBuffer < properties->cbBuffer || actual.cBuffers < properties->cBuffers)
        return E_INVALIDARG;
    return S_OK;
}

// An input with a start but no stop time passes on just the start. A flag getter that answers
// neither S_OK nor S_FALSE ends the copy with S_FALSE, and Transform then gives up on the frame.
HRESULT CBackProcessFilter::CopySampleProperties(IMediaSample* in, IMediaSample* out)
{
    REFERENCE_TIME start = 0, stop = 0;
    const HRESULT time = in->GetTime(&start, &stop);
    if (time == S_OK)
        out->SetTime(&start, &stop);
    else if (time == VFW_S_NO_STOP_TIME)
        out->SetTime(&start, nullptr);
    std::int64_t mediaStart = 0, mediaStop = 0;
    if (in->GetMediaTime(&mediaStart, &mediaStop) == S_OK)
        out->SetMediaTime(&mediaStart, &mediaStop);
    struct Flag
    {
        HRESULT (IMediaSample::*get)();
        HRESULT (IMediaSample::*set)(bool);
    };
    static constexpr Flag kFlags[] = {
        {&IMediaSample::IsSyncPoint, &IMediaSample::SetSyncPoint},
        {&IMediaSample::IsPreroll, &IMediaSample::SetPreroll},
        {&IMediaSample::IsDiscontinuity, &IMediaSample::SetDiscontinuity},
    };
    for (const Flag& flag : kFlags) {
        const HRESULT hr = (in->*flag.get)();
        if (hr != S_OK && hr != S_FALSE)
            return S_FALSE;
        (out->*flag.set)(hr == S_OK);
    }
    return S_OK;
}

// The converter gets a single pointer, so V must directly follow Y, and U must follow V. At 720 x
// 480 that puts V at 345600 and U at 432000; planes already lying there are returned uncopied.
// Otherwise the result sits in m_yv12Work until the next call overwrites it.
const std::uint8_t* CBackProcessFilter::AsContiguousYV12(const std::uint8_t* y, const std::uint8_t* u,
                                                         const std::uint8_t* v)
{
    const size_t luma = static_cast<size_t>(m_bmiInput.biWidth) * m_bmiInput.biHeight;
    if (v == y + luma && u == y + luma * 5 / 4)
        return y;
    std::uint8_t* work = m_yv12Work.data();
    if (y != work)
        std::memcpy(work, y, luma);
    std::memcpy(work + luma, v, luma / 4);
    std::memcpy(work + luma * 5 / 4, u, luma / 4);
    return work;
}

void CBackProcessFilter::CopyPlanes(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                                    std::uint8_t* dst)
{
    const int w = m_bmiInput.biWidth, h = m_bmiInput.biHeight, L = m_nOutputLineLength;
    const bool yv12 = m_outputSubtype == MEDIASUBTYPE_YV12;
    const std::uint8_t* first = yv12 ? v : u;
    const std::uint8_t* second = yv12 ? u : v;
    const size_t luma = static_cast<size_t>(w) * h;
    if (L == w) {
        std::memcpy(dst, y, luma);
        std::memcpy(dst + luma, first, luma / 4);
        std::memcpy(dst + luma * 5 / 4, second, luma / 4);
        return;
    }
    for (int line = 0; line < h; ++line)
        std::memcpy(dst + static_cast<size_t>(line) * L, y + static_cast<size_t>(line) * w, w);
    // Chroma lines are half a padded luma line. With w = 720, L = 736 and h = 480 the first chroma
    // plane starts at 353280, the second at 353280 + 368 x 240 = 441600, and the end at 529920
    // matches OutputPictureBytes.
    std::uint8_t* firstOut = dst + static_cast<size_t>(L) * h;
    std::uint8_t* secondOut = firstOut + static_cast<size_t>(L / 2) * (h / 2);
    for (int line = 0; line < h / 2; ++line) {
        std::memcpy(firstOut + static_cast<size_t>(line) * (L / 2), first + static_cast<size_t>(line) * (w / 2), w / 2);
        std::memcpy(secondOut + static_cast<size_t>(line) * (L / 2), second + static_cast<size_t>(line) * (w / 2),
                    w / 2);
    }
}

HRESULT CBackProcessFilter::Transform(IMediaSample* in, IMediaSample* out)
{
    if (!in || !out)
        return E_POINTER;
    if (CopySampleProperties(in, out) != S_OK)
        return S_FALSE;

    // An output sample can carry a media type with a new line width or orientation. Both go into
    // members, so they also hold for later samples that carry none. The subtype is not taken from
    // it.
    CMediaType changed;
    if (out->GetMediaType(&changed) == S_OK && *changed.Type() == MEDIATYPE_Video) {
        if (const VIDEOINFOHEADER* info = changed.VideoInfo()) {
            m_nOutputLineLength = info->bmiHeader.biWidth;
            m_bTopDown = info->bmiHeader.biHeight <= 0;
        }
    }

    const int w = m_bmiInput.biWidth, h = m_bmiInput.biHeight, L = m_nOutputLineLength;
    if (w <= 0 || h <= 0)
        return S_FALSE; // no input type accepted yet
    const size_t luma = static_cast<size_t>(w) * h;
    std::uint8_t* src = nullptr;
    std::uint8_t* dst = nullptr;
    in->GetPointer(&src);
    out->GetPointer(&dst);
    const size_t inputBytes = m_bYuy2Input ? luma * 2 : luma * 3 / 2;
    // The sign is tested before the cast because a negative length would turn into a huge size_t
    // and pass the comparison.
    if (!src || !dst || in->GetActualDataLength() < 0 || static_cast<size_t>(in->GetActualDataLength()) < inputBytes)
        return S_FALSE;
    const bool writes = IsOutputSubtype(m_outputSubtype);
    const std::int64_t outputBytes = writes ? OutputPictureBytes(m_outputSubtype, L, h) : 0;
    // L may exceed w, which leaves padding, but a shorter line would make rows of w pixels
    // overlap.
    if (writes && (L < w || outputBytes > out->GetSize()))
        return S_FALSE; // the frame would not fit its output sample

    const std::uint8_t *y = src, *u = nullptr, *v = nullptr;
    if (m_inputSubtype == MEDIASUBTYPE_BackProcessYUV) {
        u = src + luma;
        v = src + luma * 5 / 4;
    } else if (m_inputSubtype == MEDIASUBTYPE_YV12) {
        v = src + luma;
        u = src + luma * 5 / 4;
    } else {
        // Plug-ins read the chroma planes U first; otherwise the converter's
        // order saves a reordering copy.
        std::uint8_t* work = m_yuy2Work.data();
        const bool yv12Order = m_nPluginCount == 0;
        std::uint8_t* uWork = work + (yv12Order ? luma * 5 / 4 : luma);
        std::uint8_t* vWork = work + (yv12Order ? luma : luma * 5 / 4);
        Yuy2ToPlanar(src, 2 * w, w, h, work, w, uWork, vWork, w / 2);
        y = work;
        u = uWork;
        v = vWork;
    }

    if (m_nPluginCount > 0) {
        for (int i = 0; i < m_nPluginCount; ++i)
            m_pPlugins[i]->proc(y, m_pluginOutput.data(), h, w, 0, 0, m_pPlugins[i]->userData);
        // The result is read in the chroma order the plug-ins were given: V first for YV12 input,
        // U first for the other two.
        const std::uint8_t* planes = m_pluginOutput.data();
        y = planes;
        const bool yv12Input = m_inputSubtype == MEDIASUBTYPE_YV12;
        u = planes + (yv12Input ? luma * 5 / 4 : luma);
        v = planes + (yv12Input ? luma : luma * 5 / 4);
    }

    // The converter takes its output stride in bytes, so the line length in pixels is scaled by 4,
    // 3 or 2. Only the RGB formats are ever flipped.
    if (m_outputSubtype == MEDIASUBTYPE_RGB32) {
        m_converter.Convert(AsContiguousYV12(y, u, v), w, h, dst, 4 * L, XvidConverter::Output::Rgb32, !m_bTopDown);
    } else if (m_outputSubtype == MEDIASUBTYPE_RGB24) {
        m_converter.Convert(AsContiguousYV12(y, u, v), w, h, dst, 3 * L, XvidConverter::Output::Rgb24, !m_bTopDown);
    } else if (m_outputSubtype == MEDIASUBTYPE_YUY2) {
        m_converter.Convert(AsContiguousYV12(y, u, v), w, h, dst, 2 * L, XvidConverter::Output::Yuy2, false);
    } else if (IsPlanarSubtype(m_outputSubtype)) {
        CopyPlanes(y, u, v, dst);
    }
    if (writes)
        out->SetActualDataLength(static_cast<std::int32_t>(outputBytes));
    return S_OK;
}
