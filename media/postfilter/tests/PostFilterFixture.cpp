/*
 * Supports the post-filter tests with a registered filter joined to a test source and sink, with
 * repeatable noise pictures, and with libswscale as an independent converter. A test registers a
 * library, creates the filter by class id and passes it to FilterGraph, then connects the input,
 * connects the output and delivers a frame. What the sink received can then be compared with
 * SwsConvert's result for the same bytes. The log capture works through two globals, so one
 * DebugLines may be alive at a time.
 */
#include "PostFilterFixture.h"

#include "ComCreate.h"

#include <QDir>
#include <QLoggingCategory>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <dlfcn.h>
#include <random>

HRESULT RegisterServerAt(const QString& path)
{
    void* library = LoadComLibrary(path);
    if (!library)
        return CO_E_DLLNOTFOUND;
    auto registerServer = reinterpret_cast<DllRegisterServerFunction>(dlsym(library, "DllRegisterServer"));
    // A library that does not load and one without the export give different codes; otherwise the
    // caller gets the library's own result. The library is not closed here.
    return registerServer ? registerServer() : CO_E_ERRORINDLL;
}

QString BuiltDunmorePath()
{
    return QDir(qEnvironmentVariable("TESSALY_BIN_DIR")).absoluteFilePath(QStringLiteral("libDunmore.so"));
}

CMediaType VideoType(const GUID& subtype, int width, int height, std::uint16_t bitCount, std::uint32_t formatLength,
                     const GUID& formatType)
{
    CMediaType type(MEDIATYPE_Video);
    type.SetSubtype(&subtype);
    type.SetFormatType(&formatType);
    std::uint8_t* block = type.AllocFormatBuffer(formatLength);
    // A `formatLength` below the header size leaves the block unfilled, which lets a test offer a
    // format that is too short.
    if (formatLength >= sizeof(VIDEOINFOHEADER)) {
        auto* info = reinterpret_cast<VIDEOINFOHEADER*>(block);
        info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info->bmiHeader.biWidth = width;
        info->bmiHeader.biHeight = height;
        info->bmiHeader.biPlanes = 1;
        info->bmiHeader.biBitCount = bitCount;
    }
    return type;
}

ComPtr<IBaseFilter> CreateFilterByClsid()
{
    ComPtr<IBaseFilter> filter;
    // The result code is dropped, so a failed creation shows as a null pointer that the test has
    // to check.
    CoCreateInstance(CLSID_BackProcessFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter.AsOut());
    return filter;
}

FilterGraph::FilterGraph(ComPtr<IBaseFilter> created) : filter(std::move(created))
{
    // Without a filter both pins stay null, and the connect calls would then use a null pin.
    if (filter) {
        filter->FindPin("XForm In", &in);
        filter->FindPin("XForm Out", &out);
    }
}

HRESULT FilterGraph::ConnectInput(const CMediaType& type)
{
    return source.Connect(in.Get(), &type);
}

HRESULT FilterGraph::ConnectOutputSubtype(const GUID& subtype)
{
    // The sink keeps this condition after the call returns, so the subtype is captured by value.
    // The null type below leaves the proposals to the filter, and the sink turns down those of
    // another subtype.
    sink.accept = [subtype](const CMediaType& t) { return *t.Subtype() == subtype; };
    return out->Connect(&sink, nullptr);
}

HRESULT FilterGraph::ConnectOutput(const CMediaType& type)
{
    // The sink's `accept` is not touched here, so a condition set by an earlier
    // ConnectOutputSubtype still applies.
    return out->Connect(&sink, &type);
}

Bytes NoisePicture(size_t bytes, unsigned seed)
{
    // The standard fixes this generator's sequence, so a seed gives the same picture on every
    // platform.
    std::mt19937 random(seed);
    Bytes picture(bytes);
    // Video levels (16-235): outside them the two converters clip differently.
    for (auto& b : picture)
        b = static_cast<std::uint8_t>(16 + random() % 220);
    return picture;
}

Bytes PlanarPicture(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes picture(static_cast<size_t>(width) * height * 3 / 2);
    // Luma spans 16 to 235 and chroma 104 to 151, close around the neutral 128. In a 32 × 16
    // picture the first 512 bytes are luma and the other 256 chroma.
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<std::uint8_t>(i < size_t(width) * height ? 16 + random() % 220 : 104 + random() % 48);
    return picture;
}

Bytes Yuy2Picture(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes picture(static_cast<size_t>(width) * height * 2);
    // In YUY2 the even bytes are luma and the odd ones chroma, so the two ranges alternate.
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<std::uint8_t>(i % 2 == 0 ? 16 + random() % 220 : 104 + random() % 48);
    return picture;
}

namespace {

AVPixelFormat PixelFormat(Layout layout)
{
    switch (layout) {
    // Both planar orders share one pixel format, since libswscale takes a pointer per plane and
    // Planes swaps U and V.
    case Layout::I420:
    case Layout::YV12:
        return AV_PIX_FMT_YUV420P;
    case Layout::Yuy2:
        return AV_PIX_FMT_YUYV422;
    case Layout::Bgr24:
        return AV_PIX_FMT_BGR24;
    case Layout::Bgra:
        return AV_PIX_FMT_BGRA;
    }
    return AV_PIX_FMT_NONE;
}

// Plane pointers and line lengths of a packed buffer in `layout`.
void Planes(std::uint8_t* base, Layout layout, int w, int h, std::uint8_t* planes[4], int strides[4])
{
    planes[1] = planes[2] = planes[3] = nullptr;
    strides[1] = strides[2] = strides[3] = 0;
    planes[0] = base;
    switch (layout) {
    case Layout::I420:
    case Layout::YV12: {
        // For 32 × 16 the chroma planes start at 512 and 640 and the picture ends at 768.
        std::uint8_t* first = base + w * h;
        std::uint8_t* second = first + w * h / 4;
        planes[1] = layout == Layout::I420 ? first : second; // U
        planes[2] = layout == Layout::I420 ? second : first; // V
        strides[0] = w;
        strides[1] = strides[2] = w / 2;
        break;
    }
    case Layout::Yuy2:
        strides[0] = 2 * w;
        break;
    case Layout::Bgr24:
        strides[0] = 3 * w;
        break;
    case Layout::Bgra:
        strides[0] = 4 * w;
        break;
    }
}

size_t PictureBytes(Layout layout, int w, int h)
{
    switch (layout) {
    case Layout::I420:
    case Layout::YV12:
        return static_cast<size_t>(w) * h * 3 / 2;
    case Layout::Yuy2:
        return static_cast<size_t>(w) * h * 2;
    case Layout::Bgr24:
        return static_cast<size_t>(w) * h * 3;
    case Layout::Bgra:
        return static_cast<size_t>(w) * h * 4;
    }
    return 0;
}

} // namespace

Bytes SwsConvert(const Bytes& src, Layout from, Layout to, int width, int height)
{
    // Source and target sizes are equal, so nothing is scaled. The exactness flags keep the result
    // from depending on the processor's vector code.
    SwsContext* context = sws_getContext(width, height, PixelFormat(from), width, height, PixelFormat(to),
                                         SWS_POINT | SWS_BITEXACT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    // libswscale's vector code writes past the end of narrow pictures: room for it.
    Bytes dst(PictureBytes(to, width, height) + 256);
    std::uint8_t* srcPlanes[4];
    int srcStrides[4];
    std::uint8_t* dstPlanes[4];
    int dstStrides[4];
    Planes(const_cast<std::uint8_t*>(src.data()), from, width, height, srcPlanes, srcStrides);
    Planes(dst.data(), to, width, height, dstPlanes, dstStrides);
    sws_scale(context, srcPlanes, srcStrides, 0, height, dstPlanes, dstStrides);
    sws_freeContext(context);
    // Cuts off the spare 256 bytes, without which a comparison with the filter's frame would fail
    // on size alone.
    dst.resize(PictureBytes(to, width, height));
    return dst;
}

Bytes FlipLines(const Bytes& picture, int lineBytes)
{
    Bytes flipped(picture.size());
    const size_t lines = picture.size() / lineBytes;
    for (size_t line = 0; line < lines; ++line)
        std::copy_n(picture.begin() + line * lineBytes, lineBytes, flipped.begin() + (lines - 1 - line) * lineBytes);
    return flipped;
}

int MaxDifference(const Bytes& a, const Bytes& b, bool skipAlpha)
{
    if (a.size() != b.size())
        return 256;
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // In BGRA the fourth byte of a pixel is alpha, at indexes 3, 7, 11 and so on.
        if (skipAlpha && i % 4 == 3)
            continue;
        most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    }
    return most;
}

namespace {

DebugLines* g_debugLines = nullptr;
QtMessageHandler g_previousHandler = nullptr;

void CollectDebugLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The category is compared by content, and messages of other categories go on to the handler
    // that was installed before.
    if (g_debugLines && context.category && QByteArray(context.category) == "tessaly.postfilter")
        g_debugLines->lines.append(message);
    else if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

DebugLines::DebugLines()
{
    g_debugLines = this;
    g_previousHandler = qInstallMessageHandler(CollectDebugLine);
}

DebugLines::~DebugLines()
{
    // The old handler returns before the pointer is cleared, so later messages no longer come
    // through CollectDebugLine.
    qInstallMessageHandler(g_previousHandler);
    g_debugLines = nullptr;
}
