#pragma once
// The post-processing filter: planar 4:2:0 (its own subtype or YV12) or YUY2
// in; up to ten frame plug-ins rework the picture; out in its own planar
// subtype, RGB24, YUY2, RGB32 or YV12.

#include "CTransformFilter.h"
#include "IBackProcessFilter.h"
#include "PPFilterPlugin.h"
#include "PluginLoader.h"
#include "XvidConverter.h"

#include <vector>

class CBackProcessFilter : public CTransformFilter, public IBackProcessFilter
{
public:
    static constexpr int kMaxDimension = 8192;

    // Loads the plug-ins from `pluginFolder`; the filter library's own folder by default.
    explicit CBackProcessFilter(IUnknown* outer, const QString& pluginFolder = PluginLoader::OwnFolder());

    // The class factory's create function.
    static HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv);

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return CTransformFilter::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return CTransformFilter::AddRef(); }
    ULONG Release() override { return CTransformFilter::Release(); }

    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    ~CBackProcessFilter() override;
    HRESULT Transform(IMediaSample* in, IMediaSample* out) override;
    HRESULT CheckInputType(const CMediaType* in) override;
    HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* properties) override;
    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* type) override;

    int PluginCount() const { return m_nPluginCount; }

private:
    HRESULT CopySampleProperties(IMediaSample* in, IMediaSample* out);
    bool GrowBuffers(int width, int height, bool yuy2);
    // The picture as one contiguous YV12 buffer, reordering into a work buffer when needed.
    const std::uint8_t* AsContiguousYV12(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v);
    void CopyPlanes(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, std::uint8_t* dst);

    GUID m_storedOutputSubtype = GUID_NULL;
    BITMAPINFOHEADER m_bmiInput{};
    GUID m_inputSubtype = GUID_NULL;
    GUID m_outputSubtype = GUID_NULL;
    int m_bTopDown = 0;
    int m_nOutputLineLength = 0;
    int m_nPluginCount = 0;
    PPFilterPluginInfo* m_pPlugins[PluginLoader::kMaxPlugins] = {};
    std::vector<std::uint8_t> m_yuy2Work; // planar form of a YUY2 input
    bool m_bYuy2Input = false;
    int m_bPluginsLoaded = 0;
    std::vector<std::uint8_t> m_pluginOutput;
    std::vector<std::uint8_t> m_yv12Work; // planes put into the order xvidcore reads
    XvidConverter m_converter;
};
