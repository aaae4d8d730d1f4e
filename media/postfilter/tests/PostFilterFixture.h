#pragma once
// Shared pieces of the post-filter tests: registering and creating the filter
// by class id, media types, a graph of test source, filter and test sink,
// pictures, libswscale as the reference, and the filter's debug lines.

#include "BackProcessGuids.h"
#include "ComPtr.h"
#include "DShowInterfaces.h"
#include "TestSinkPin.h"
#include "TestSourcePin.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Loads the library at `path`, runs its DllRegisterServer; S_OK expected.
HRESULT RegisterServerAt(const QString& path);
QString BuiltDunmorePath();

// A video type with a VIDEOINFOHEADER (or a block of `formatLength` bytes).
CMediaType VideoType(const GUID& subtype, int width, int height, std::uint16_t bitCount = 0,
                     std::uint32_t formatLength = sizeof(VIDEOINFOHEADER), const GUID& formatType = FORMAT_VideoInfo);

struct FilterGraph
{
    explicit FilterGraph(ComPtr<IBaseFilter> created);
    HRESULT ConnectInput(const CMediaType& type);
    // The filter's own offer of this subtype, or `type` as the sink proposes it.
    HRESULT ConnectOutputSubtype(const GUID& subtype);
    HRESULT ConnectOutput(const CMediaType& type);
    HRESULT Deliver(const Bytes& frame, const TestSampleSetup& setup = {}) { return source.Deliver(frame, setup); }
    // The last frame the sink got; empty when none.
    Bytes Last() const { return sink.received.empty() ? Bytes() : sink.received.back().bytes; }

    ComPtr<IBaseFilter> filter;
    ComPtr<IPin> in, out;
    TestSourcePin source;
    TestSinkPin sink;
};

ComPtr<IBaseFilter> CreateFilterByClsid();

Bytes NoisePicture(size_t bytes, unsigned seed);
// Noisy pictures whose colours stay inside RGB (chroma near neutral), where
// the converters differ only by rounding.
Bytes PlanarPicture(int width, int height, unsigned seed);
Bytes Yuy2Picture(int width, int height, unsigned seed);

// libswscale on the same frame: planes packed one after another, as the filter lays them out.
enum class Layout { I420, YV12, Yuy2, Bgr24, Bgra };
Bytes SwsConvert(const Bytes& src, Layout from, Layout to, int width, int height);
Bytes FlipLines(const Bytes& picture, int lineBytes);
// Largest difference of bytes, leaving out every fourth one when `skipAlpha`.
int MaxDifference(const Bytes& a, const Bytes& b, bool skipAlpha = false);

// Collects the filter's debug lines while alive.
class DebugLines
{
public:
    DebugLines();
    ~DebugLines();
    QStringList lines;
};
