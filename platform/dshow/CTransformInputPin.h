#pragma once
// The input pin of a transform filter, "XForm In": it accepts a connection
// through the filter's CheckInputType and passes samples to the filter.

#include "DShowInterfaces.h"

#include <string>

class CTransformFilter;

class CTransformInputPin : public IPin, public IMemInputPin
{
public:
    explicit CTransformInputPin(CTransformFilter* filter);

    // A pin lives as long as its filter and counts on it.
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Connect(IPin* receivePin, const CMediaType* type) override;
    HRESULT ReceiveConnection(IPin* connector, const CMediaType& type) override;
    HRESULT Disconnect() override;
    HRESULT ConnectionMediaType(CMediaType* type) override;
    HRESULT QueryDirection(PIN_DIRECTION* direction) override;
    HRESULT QueryId(std::string* id) override;
    HRESULT QueryAccept(const CMediaType& type) override;

    HRESULT GetAllocator(IMemAllocator** allocator) override;
    HRESULT NotifyAllocator(IMemAllocator* allocator, bool readOnly) override;
    HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) override;
    HRESULT Receive(IMediaSample* sample) override;

    bool IsConnected() const { return m_connected != nullptr; }
    const CMediaType& CurrentMediaType() const { return m_type; }

private:
    CTransformFilter* m_filter;
    IPin* m_connected = nullptr;
    CMediaType m_type;
};
