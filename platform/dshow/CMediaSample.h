#pragma once
// A sample over a buffer its allocator owns. When its last reference goes it
// returns to the allocator instead of being deleted.

#include "DShowInterfaces.h"

#include <atomic>
#include <memory>

class CMemAllocator;

class CMediaSample : public IMediaSample
{
public:
    // `owner` null: a free-standing sample the caller deletes (sources in tests).
    CMediaSample(CMemAllocator* owner, std::uint8_t* buffer, std::int32_t size);
    virtual ~CMediaSample();

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetPointer(std::uint8_t** buffer) override;
    std::int32_t GetSize() override { return m_size; }
    HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override;
    HRESULT SetTime(const REFERENCE_TIME* start, const REFERENCE_TIME* end) override;
    HRESULT IsSyncPoint() override { return m_sync ? S_OK : S_FALSE; }
    HRESULT SetSyncPoint(bool sync) override;
    HRESULT IsPreroll() override { return m_preroll ? S_OK : S_FALSE; }
    HRESULT SetPreroll(bool preroll) override;
    std::int32_t GetActualDataLength() override { return m_actual; }
    HRESULT SetActualDataLength(std::int32_t length) override;
    HRESULT GetMediaType(CMediaType* type) override;
    HRESULT SetMediaType(const CMediaType* type) override;
    HRESULT IsDiscontinuity() override { return m_discontinuity ? S_OK : S_FALSE; }
    HRESULT SetDiscontinuity(bool discontinuity) override;
    HRESULT GetMediaTime(std::int64_t* start, std::int64_t* end) override;
    HRESULT SetMediaTime(const std::int64_t* start, const std::int64_t* end) override;

    // Back to a fresh state for the next use of its buffer.
    void Reset();
    void SetBuffer(std::uint8_t* buffer, std::int32_t size);

private:
    CMemAllocator* m_owner;
    std::uint8_t* m_buffer;
    std::int32_t m_size;
    std::int32_t m_actual;
    std::atomic<ULONG> m_refs{0};
    bool m_sync = false, m_preroll = false, m_discontinuity = false;
    bool m_hasStart = false, m_hasStop = false, m_hasMediaTime = false;
    REFERENCE_TIME m_start = 0, m_stop = 0;
    std::int64_t m_mediaStart = 0, m_mediaStop = 0;
    std::unique_ptr<CMediaType> m_type;
};
