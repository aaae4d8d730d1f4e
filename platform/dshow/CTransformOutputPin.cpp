/*
 * Connects the filter's output to a downstream pin and passes buffers and samples across that
 * connection. Connect picks a media type and hands it to AttemptConnection, which asks the filter,
 * then the other pin, then has DecideAllocator settle the buffers; a failure after the other pin
 * has accepted undoes everything through ReleaseConnection. GetDeliveryBuffer and Deliver work
 * from the allocator and input interface stored on the way, so they answer VFW_E_NOT_CONNECTED
 * until that has succeeded. The input pin must be connected first, because its current type takes
 * part in each check.
 */
#include "CTransformOutputPin.h"

#include "CMemAllocator.h"
#include "CTransformFilter.h"
#include "CTransformInputPin.h"
#include "QueryInterfaceTable.h"

// The filter pointer is stored without AddRef: the pin's own counting goes to the filter, so a
// reference held here would keep the filter's count from reaching zero.
CTransformOutputPin::CTransformOutputPin(CTransformFilter* filter) : m_filter(filter) {}

CTransformOutputPin::~CTransformOutputPin()
{
    ReleaseConnection();
}

HRESULT CTransformOutputPin::QueryInterface(REFIID riid, void** ppv)
{
    static constexpr QueryInterfaceEntry kTable[] = {
        InterfaceEntry<CTransformOutputPin, IPin>(IID_IUnknown),
        InterfaceEntry<CTransformOutputPin, IPin>(IID_IPin),
    };
    return QueryInterfaceFromTable(this, kTable, riid, ppv);
}

ULONG CTransformOutputPin::AddRef()
{
    // Pin and filter share one count, so a caller holding only the pin keeps the whole filter
    // alive.
    return m_filter->AddRef();
}

ULONG CTransformOutputPin::Release()
{
    return m_filter->Release();
}

HRESULT CTransformOutputPin::Connect(IPin* receivePin, const CMediaType* type)
{
    if (!receivePin)
        return E_POINTER;
    if (m_connected)
        return VFW_E_ALREADY_CONNECTED;
    // The output types depend on the input's.
    if (!m_filter->InputPin()->IsConnected())
        return E_UNEXPECTED;
    // A valid type from the caller gets a single attempt and its result is returned as is; a null
    // or invalid one falls through to the filter's own list.
    if (type && type->IsValid())
        return AttemptConnection(receivePin, *type);
    // A type refused by either side is just the next one's turn; any other
    // failure (the allocator's, say) is what the caller hears at the end.
    HRESULT failure = VFW_E_NO_ACCEPTABLE_TYPES;
    for (int position = 0;; ++position) {
        CMediaType offered;
        HRESULT hr = m_filter->GetMediaType(position, &offered);
        // VFW_S_NO_MORE_ITEMS is a success code, so FAILED alone would not end the loop.
        if (hr == VFW_S_NO_MORE_ITEMS || FAILED(hr))
            break;
        hr = AttemptConnection(receivePin, offered);
        if (SUCCEEDED(hr))
            return S_OK;
        if (hr != VFW_E_TYPE_NOT_ACCEPTED && hr != VFW_E_NO_ACCEPTABLE_TYPES)
            failure = hr;
    }
    return failure;
}

HRESULT CTransformOutputPin::AttemptConnection(IPin* receivePin, const CMediaType& type)
{
    // Only S_OK counts as agreement; S_FALSE would pass a FAILED test although it means no.
    if (m_filter->CheckTransform(&m_filter->InputPin()->CurrentMediaType(), &type) != S_OK)
        return VFW_E_TYPE_NOT_ACCEPTED;
    // The filter hears of the type before the other pin has agreed, so during one Connect it can
    // be told several types; the last one is the type connected.
    HRESULT hr = m_filter->SetMediaType(PINDIR_OUTPUT, &type);
    if (FAILED(hr))
        return hr;
    hr = receivePin->ReceiveConnection(this, type);
    if (FAILED(hr))
        return hr;
    m_type = type;
    m_connected = receivePin;
    m_connected->AddRef();
    // Reported as a refused type, so Connect moves on to the next one instead of remembering this
    // as its failure.
    if (FAILED(receivePin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&m_input))))
        hr = VFW_E_NO_ACCEPTABLE_TYPES;
    else
        hr = DecideAllocator();
    if (FAILED(hr)) {
        // The other pin has already accepted; left connected, it could refuse the next type as
        // already connected.
        receivePin->Disconnect();
        ReleaseConnection();
    }
    return hr;
}

HRESULT CTransformOutputPin::DecideAllocator()
{
    // Zeroed because the result of the next call is ignored: a pin that returns E_NOTIMPL leaves
    // no requirements, and only the alignment is then raised to 1.
    ALLOCATOR_PROPERTIES properties{};
    m_input->GetAllocatorRequirements(&properties);
    if (properties.cbAlign == 0)
        properties.cbAlign = 1;
    IMemAllocator* allocator = nullptr;
    if (FAILED(m_input->GetAllocator(&allocator)) || !allocator) {
        allocator = new CMemAllocator;
        // Both branches leave this method holding one reference, which is released on failure or
        // handed to m_allocator on success.
        allocator->AddRef();
    }
    // The order matters: sizes are fixed first, then the input pin learns of the allocator, and
    // Commit comes last, when the properties are settled.
    HRESULT hr = m_filter->DecideBufferSize(allocator, &properties);
    if (SUCCEEDED(hr))
        hr = m_input->NotifyAllocator(allocator, false);
    if (SUCCEEDED(hr))
        hr = allocator->Commit();
    if (FAILED(hr)) {
        allocator->Release();
        return hr;
    }
    m_allocator = allocator;
    return S_OK;
}

// Each pointer is cleared after its release, so a second call, such as the destructor's after a
// Disconnect, does nothing more. Decommit comes before Release because the other pin may hold its
// own reference to the allocator.
void CTransformOutputPin::ReleaseConnection()
{
    if (m_allocator) {
        m_allocator->Decommit();
        m_allocator->Release();
        m_allocator = nullptr;
    }
    if (m_input) {
        m_input->Release();
        m_input = nullptr;
    }
    if (m_connected) {
        m_connected->Release();
        m_connected = nullptr;
    }
    m_type = CMediaType();
}

HRESULT CTransformOutputPin::ReceiveConnection(IPin*, const CMediaType&)
{
    return E_UNEXPECTED;
}

HRESULT CTransformOutputPin::Disconnect()
{
    if (!m_connected)
        return S_FALSE;
    ReleaseConnection();
    return S_OK;
}

HRESULT CTransformOutputPin::ConnectionMediaType(CMediaType* type)
{
    if (!type)
        return E_POINTER;
    if (!m_connected)
        return VFW_E_NOT_CONNECTED;
    *type = m_type;
    return S_OK;
}

HRESULT CTransformOutputPin::QueryDirection(PIN_DIRECTION* direction)
{
    if (!direction)
        return E_POINTER;
    *direction = PINDIR_OUTPUT;
    return S_OK;
}

HRESULT CTransformOutputPin::QueryId(std::string* id)
{
    if (!id)
        return E_POINTER;
    *id = "XForm Out";
    return S_OK;
}

HRESULT CTransformOutputPin::QueryAccept(const CMediaType& type)
{
    if (!m_filter->InputPin()->IsConnected())
        return S_FALSE;
    return m_filter->CheckTransform(&m_filter->InputPin()->CurrentMediaType(), &type) == S_OK ? S_OK : S_FALSE;
}

HRESULT CTransformOutputPin::GetDeliveryBuffer(IMediaSample** sample)
{
    if (!m_allocator)
        return VFW_E_NOT_CONNECTED;
    return m_allocator->GetBuffer(sample, nullptr, nullptr, 0);
}

HRESULT CTransformOutputPin::Deliver(IMediaSample* sample)
{
    if (!m_input)
        return VFW_E_NOT_CONNECTED;
    return m_input->Receive(sample);
}
