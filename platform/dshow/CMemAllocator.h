#pragma once
// A memory allocator: the buffers are made once at Commit, and GetBuffer
// hands out a free one as a sample that comes back when released, so
// streaming allocates nothing per frame.

#include "DShowInterfaces.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CMediaSample;

class CMemAllocator : public IMemAllocator
{
public:
    CMemAllocator();
    virtual ~CMemAllocator();

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT SetProperties(const ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override;
    HRESULT GetProperties(ALLOCATOR_PROPERTIES* properties) override;
    HRESULT Commit() override;
    HRESULT Decommit() override;
    HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end, std::uint32_t flags) override;

    // The next sample handed out carries this media type (a downstream format change).
    void SetNextMediaType(const CMediaType& type);

    void ReturnSample(CMediaSample* sample);

private:
    std::atomic<ULONG> m_refs{0};
    std::mutex m_mutex;
    ALLOCATOR_PROPERTIES m_properties{};
    bool m_committed = false;
    std::vector<std::unique_ptr<std::uint8_t[]>> m_buffers;
    std::vector<std::unique_ptr<CMediaSample>> m_samples;
    std::vector<CMediaSample*> m_free;
    std::optional<CMediaType> m_nextType;
};
