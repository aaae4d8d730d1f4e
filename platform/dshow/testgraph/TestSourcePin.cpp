/*
 * Plays the upstream filter: it proposes one type to an input pin and then pushes frames into it.
 * Deliver wraps raw bytes in a sample with the chosen properties and passes it to DeliverSample,
 * which looks up the connected pin's IMemInputPin for each call and returns what Receive answered.
 * Connect must have succeeded before a frame gets through.
 */
#include "TestSourcePin.h"

#include "QueryInterfaceTable.h"

HRESULT TestSourcePin::QueryInterface(REFIID riid, void** ppv)
{
    static constexpr QueryInterfaceEntry kTable[] = {
        InterfaceEntry<TestSourcePin, IPin>(IID_IUnknown),
        InterfaceEntry<TestSourcePin, IPin>(IID_IPin),
    };
    return QueryInterfaceFromTable(this, kTable, riid, ppv);
}

HRESULT TestSourcePin::Connect(IPin* receivePin, const CMediaType* type)
{
    if (!receivePin || !type)
        return E_POINTER;
    if (m_connected)
        return VFW_E_ALREADY_CONNECTED;
    const HRESULT hr = receivePin->ReceiveConnection(this, *type);
    if (FAILED(hr))
        return hr;
    // Set only after the other pin has accepted, so a refused attempt leaves this pin free to try
    // again. No reference is taken.
    m_connected = receivePin;
    m_type = *type;
    return hr;
}

HRESULT TestSourcePin::Disconnect()
{
    m_connected = nullptr;
    return S_OK;
}

HRESULT TestSourcePin::ConnectionMediaType(CMediaType* type)
{
    if (!m_connected)
        return VFW_E_NOT_CONNECTED;
    *type = m_type;
    return S_OK;
}

HRESULT TestSourcePin::QueryDirection(PIN_DIRECTION* direction)
{
    *direction = PINDIR_OUTPUT;
    return S_OK;
}

HRESULT TestSourcePin::QueryId(std::string* id)
{
    *id = "Test Source";
    return S_OK;
}

HRESULT TestSourcePin::Deliver(const std::vector<std::uint8_t>& frame, const TestSampleSetup& setup)
{
    // The sample points into this member rather than owning bytes, so it must not be resized while
    // the sample is in use.
    m_buffer = frame;
    CMediaSample sample(nullptr, m_buffer.data(), static_cast<std::int32_t>(m_buffer.size()));
    // The sample lives on the stack; this reference keeps the receiver's paired AddRef and Release
    // from bringing the count to zero.
    sample.AddRef();
    if (setup.start) {
        REFERENCE_TIME start = *setup.start;
        REFERENCE_TIME stop = setup.stop.value_or(0);
        // A start without a stop passes null, giving a start-only time; a stop without a start is
        // ignored.
        sample.SetTime(&start, setup.stop ? &stop : nullptr);
    }
    // Media times are set only as a pair.
    if (setup.mediaStart && setup.mediaStop) {
        std::int64_t start = *setup.mediaStart, stop = *setup.mediaStop;
        sample.SetMediaTime(&start, &stop);
    }
    sample.SetSyncPoint(setup.sync);
    sample.SetPreroll(setup.preroll);
    sample.SetDiscontinuity(setup.discontinuity);
    return DeliverSample(&sample);
}

HRESULT TestSourcePin::DeliverSample(IMediaSample* sample)
{
    if (!m_connected)
        return VFW_E_NOT_CONNECTED;
    IMemInputPin* input = nullptr;
    if (FAILED(m_connected->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&input))))
        return E_NOINTERFACE;
    const HRESULT hr = input->Receive(sample);
    // Balances the reference QueryInterface gave, whatever Receive returned.
    input->Release();
    return hr;
}
