#pragma once
// The upstream end of a test graph: an output pin that connects with one
// given media type and delivers frames as samples with chosen properties.

#include "CMediaSample.h"
#include "DShowInterfaces.h"

#include <optional>
#include <vector>

struct TestSampleSetup
{
    std::optional<REFERENCE_TIME> start, stop;
    std::optional<std::int64_t> mediaStart, mediaStop;
    bool sync = false, preroll = false, discontinuity = false;
};

class TestSourcePin : public IPin
{
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return ++m_refs; } // lives on the test's stack
    ULONG Release() override { return --m_refs; }

    HRESULT Connect(IPin* receivePin, const CMediaType* type) override;
    HRESULT ReceiveConnection(IPin*, const CMediaType&) override { return E_UNEXPECTED; }
    HRESULT Disconnect() override;
    HRESULT ConnectionMediaType(CMediaType* type) override;
    HRESULT QueryDirection(PIN_DIRECTION* direction) override;
    HRESULT QueryId(std::string* id) override;
    HRESULT QueryAccept(const CMediaType&) override { return S_OK; }

    // Sends one frame to the connected pin's Receive and returns its result.
    HRESULT Deliver(const std::vector<std::uint8_t>& frame, const TestSampleSetup& setup = {});
    // Sends a sample the test made itself (one that misbehaves, for instance).
    HRESULT DeliverSample(IMediaSample* sample);

private:
    ULONG m_refs = 1;
    IPin* m_connected = nullptr;
    CMediaType m_type;
    std::vector<std::uint8_t> m_buffer;
};
