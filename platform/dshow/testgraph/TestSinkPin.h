#pragma once
// The downstream end of a test graph: an input pin that accepts the media
// types a predicate allows, can bring its own allocator, and keeps every
// frame it receives with the sample's properties.

#include "CMemAllocator.h"
#include "DShowInterfaces.h"

#include <functional>
#include <optional>
#include <vector>

struct ReceivedSample
{
    std::vector<std::uint8_t> bytes;
    HRESULT timeResult = S_OK;
    REFERENCE_TIME start = 0, stop = 0;
    HRESULT mediaTimeResult = S_OK;
    std::int64_t mediaStart = 0, mediaStop = 0;
    bool sync = false, preroll = false, discontinuity = false;
};

class TestSinkPin : public IPin, public IMemInputPin
{
public:
    TestSinkPin();
    ~TestSinkPin();

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override { return --m_refs; }

    HRESULT Connect(IPin*, const CMediaType*) override { return E_UNEXPECTED; }
    HRESULT ReceiveConnection(IPin* connector, const CMediaType& type) override;
    HRESULT Disconnect() override;
    HRESULT ConnectionMediaType(CMediaType* type) override;
    HRESULT QueryDirection(PIN_DIRECTION* direction) override;
    HRESULT QueryId(std::string* id) override;
    HRESULT QueryAccept(const CMediaType& type) override;

    HRESULT GetAllocator(IMemAllocator** allocator) override;
    HRESULT NotifyAllocator(IMemAllocator* allocator, bool readOnly) override;
    HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) override { return E_NOTIMPL; }
    HRESULT Receive(IMediaSample* sample) override;

    // Which types to take; all when unset.
    std::function<bool(const CMediaType&)> accept;
    // Offer this allocator to the upstream pin (it keeps a reference).
    void OfferAllocator(IMemAllocator* allocator);
    // The allocator the upstream pin settled on.
    IMemAllocator* Allocator() const { return m_allocator; }
    // Every type the upstream pin offered, accepted or not, in order.
    std::vector<CMediaType> offered;
    std::vector<ReceivedSample> received;

private:
    ULONG m_refs = 1;
    IPin* m_connected = nullptr;
    CMediaType m_type;
    IMemAllocator* m_offered = nullptr;
    IMemAllocator* m_allocator = nullptr;
};

// An allocator that grants less than asked (fewer buffers, smaller buffers)
// or fails, for the checks of DecideBufferSize.
class LimitedAllocator : public CMemAllocator
{
public:
    std::optional<std::int32_t> maxBuffers, maxBufferSize;
    HRESULT failWith = S_OK;

    HRESULT SetProperties(const ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override;
};
