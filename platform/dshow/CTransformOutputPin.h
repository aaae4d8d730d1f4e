#pragma once
// The output pin of a transform filter, "XForm Out": it connects only once
// the input is connected, offers the filter's GetMediaType list, checks each
// with CheckTransform and the downstream pin, then settles the allocator
// through DecideBufferSize.

#include "DShowInterfaces.h"

#include <string>

class CTransformFilter;

class CTransformOutputPin : public IPin
{
public:
    explicit CTransformOutputPin(CTransformFilter* filter);
    ~CTransformOutputPin();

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

    bool IsConnected() const { return m_connected != nullptr; }
    const CMediaType& CurrentMediaType() const { return m_type; }
    IMemAllocator* Allocator() const { return m_allocator; }

    HRESULT GetDeliveryBuffer(IMediaSample** sample);
    HRESULT Deliver(IMediaSample* sample);

private:
    HRESULT AttemptConnection(IPin* receivePin, const CMediaType& type);
    HRESULT DecideAllocator();
    void ReleaseConnection();

    CTransformFilter* m_filter;
    IPin* m_connected = nullptr;
    IMemInputPin* m_input = nullptr;
    IMemAllocator* m_allocator = nullptr;
    CMediaType m_type;
};
