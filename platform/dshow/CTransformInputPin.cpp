/*
 * Takes a connection from another pin and hands incoming samples to the filter, which also decides
 * which types are acceptable. A non-null m_connected is what marks the pin as connected.
 * ReceiveConnection sets it together with m_type, Disconnect clears both, and Receive turns
 * samples away while there is no connection.
 */
#include "CTransformInputPin.h"

#include "CTransformFilter.h"
#include "QueryInterfaceTable.h"

CTransformInputPin::CTransformInputPin(CTransformFilter* filter) : m_filter(filter) {}

HRESULT CTransformInputPin::QueryInterface(REFIID riid, void** ppv)
{
    static constexpr QueryInterfaceEntry kTable[] = {
        InterfaceEntry<CTransformInputPin, IPin>(IID_IUnknown),
        InterfaceEntry<CTransformInputPin, IPin>(IID_IPin),
        InterfaceEntry<CTransformInputPin, IMemInputPin>(IID_IMemInputPin),
    };
    return QueryInterfaceFromTable(this, kTable, riid, ppv);
}

ULONG CTransformInputPin::AddRef()
{
    // The count is the filter's, or its outer object's when aggregated, so a reference to the pin
    // keeps the whole filter alive.
    return m_filter->AddRef();
}

ULONG CTransformInputPin::Release()
{
    return m_filter->Release();
}

HRESULT CTransformInputPin::Connect(IPin*, const CMediaType*)
{
    return E_UNEXPECTED; // an input pin is connected to, it does not connect
}

HRESULT CTransformInputPin::ReceiveConnection(IPin* connector, const CMediaType& type)
{
    if (!connector)
        return E_POINTER;
    if (m_connected)
        return VFW_E_ALREADY_CONNECTED;
    // Anything but S_OK is a refusal, so a check that answers S_FALSE, itself a success code,
    // still rejects the type.
    if (m_filter->CheckInputType(&type) != S_OK)
        return VFW_E_TYPE_NOT_ACCEPTED;
    // The filter hears of the type before the pin stores it, so if the filter fails here the pin
    // stays unconnected.
    const HRESULT hr = m_filter->SetMediaType(PINDIR_INPUT, &type);
    if (FAILED(hr))
        return hr;
    m_type = type;
    m_connected = connector;
    return S_OK;
}

HRESULT CTransformInputPin::Disconnect()
{
    if (!m_connected)
        return S_FALSE;
    m_connected = nullptr;
    // A default type has majortype GUID_NULL, so IsValid is false until the next connection.
    m_type = CMediaType();
    return S_OK;
}

HRESULT CTransformInputPin::ConnectionMediaType(CMediaType* type)
{
    if (!type)
        return E_POINTER;
    if (!m_connected)
        return VFW_E_NOT_CONNECTED;
    *type = m_type;
    return S_OK;
}

HRESULT CTransformInputPin::QueryDirection(PIN_DIRECTION* direction)
{
    if (!direction)
        return E_POINTER;
    *direction = PINDIR_INPUT;
    return S_OK;
}

HRESULT CTransformInputPin::QueryId(std::string* id)
{
    if (!id)
        return E_POINTER;
    *id = "XForm In";
    return S_OK;
}

HRESULT CTransformInputPin::QueryAccept(const CMediaType& type)
{
    return m_filter->CheckInputType(&type) == S_OK ? S_OK : S_FALSE;
}

HRESULT CTransformInputPin::GetAllocator(IMemAllocator** allocator)
{
    if (!allocator)
        return E_POINTER;
    *allocator = nullptr;
    return E_NOTIMPL; // the source brings its own
}

HRESULT CTransformInputPin::NotifyAllocator(IMemAllocator*, bool)
{
    // Any allocator is accepted and none is kept, since the pin works only with the samples it is
    // given.
    return S_OK;
}

HRESULT CTransformInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES*)
{
    return E_NOTIMPL;
}

HRESULT CTransformInputPin::Receive(IMediaSample* sample)
{
    if (!m_connected)
        return VFW_E_NOT_CONNECTED;
    return m_filter->Receive(sample);
}
