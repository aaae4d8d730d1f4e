/*
 * Stands in for a downstream filter and records what reaches it. Connecting runs through
 * ReceiveConnection, which logs the type and asks the accept predicate; the upstream pin then asks
 * GetAllocator for an allocator and reports its choice to NotifyAllocator. Receive afterwards
 * stores a copy of each frame for the test to inspect. LimitedAllocator can be offered here to
 * make the buffer negotiation come out short or fail.
 */
#include "TestSinkPin.h"

#include "QueryInterfaceTable.h"

TestSinkPin::TestSinkPin() = default;

// Only the two allocators are counted references; the connected pin is held without one.
TestSinkPin::~TestSinkPin()
{
    if (m_offered)
        m_offered->Release();
    if (m_allocator)
        m_allocator->Release();
}

HRESULT TestSinkPin::QueryInterface(REFIID riid, void** ppv)
{
    static constexpr QueryInterfaceEntry kTable[] = {
        InterfaceEntry<TestSinkPin, IPin>(IID_IUnknown),
        InterfaceEntry<TestSinkPin, IPin>(IID_IPin),
        InterfaceEntry<TestSinkPin, IMemInputPin>(IID_IMemInputPin),
    };
    return QueryInterfaceFromTable(this, kTable, riid, ppv);
}

HRESULT TestSinkPin::ReceiveConnection(IPin* connector, const CMediaType& type)
{
    // Logged before any check, so refused types and attempts on a connected pin show up too.
    offered.push_back(type);
    if (m_connected)
        return VFW_E_ALREADY_CONNECTED;
    if (QueryAccept(type) != S_OK)
        return VFW_E_TYPE_NOT_ACCEPTED;
    m_connected = connector;
    m_type = type;
    return S_OK;
}

HRESULT TestSinkPin::Disconnect()
{
    m_connected = nullptr;
    return S_OK;
}

HRESULT TestSinkPin::ConnectionMediaType(CMediaType* type)
{
    if (!m_connected)
        return VFW_E_NOT_CONNECTED;
    *type = m_type;
    return S_OK;
}

HRESULT TestSinkPin::QueryDirection(PIN_DIRECTION* direction)
{
    *direction = PINDIR_INPUT;
    return S_OK;
}

HRESULT TestSinkPin::QueryId(std::string* id)
{
    *id = "Test Sink";
    return S_OK;
}

HRESULT TestSinkPin::QueryAccept(const CMediaType& type)
{
    // An empty std::function takes every type, and must be tested first because calling it would
    // throw.
    return !accept || accept(type) ? S_OK : S_FALSE;
}

void TestSinkPin::OfferAllocator(IMemAllocator* allocator)
{
    // The new reference is taken before the old one is dropped, so offering the same allocator
    // twice cannot destroy it in between. Null withdraws the offer.
    if (allocator)
        allocator->AddRef();
    if (m_offered)
        m_offered->Release();
    m_offered = allocator;
}

HRESULT TestSinkPin::GetAllocator(IMemAllocator** allocator)
{
    if (!allocator)
        return E_POINTER;
    *allocator = m_offered;
    // With nothing offered the upstream pin gets null and a failure, which makes
    // CTransformOutputPin create its own allocator.
    if (!m_offered)
        return E_NOTIMPL;
    m_offered->AddRef();
    return S_OK;
}

HRESULT TestSinkPin::NotifyAllocator(IMemAllocator* allocator, bool)
{
    if (allocator)
        allocator->AddRef();
    if (m_allocator)
        m_allocator->Release();
    m_allocator = allocator;
    return S_OK;
}

HRESULT TestSinkPin::Receive(IMediaSample* sample)
{
    // The bytes are copied because the buffer may be reused once the sample is released. The time
    // results are kept beside the times, so a test can tell an unset time from zero.
    ReceivedSample copy;
    std::uint8_t* bytes = nullptr;
    sample->GetPointer(&bytes);
    copy.bytes.assign(bytes, bytes + sample->GetActualDataLength());
    copy.timeResult = sample->GetTime(&copy.start, &copy.stop);
    copy.mediaTimeResult = sample->GetMediaTime(&copy.mediaStart, &copy.mediaStop);
    copy.sync = sample->IsSyncPoint() == S_OK;
    copy.preroll = sample->IsPreroll() == S_OK;
    copy.discontinuity = sample->IsDiscontinuity() == S_OK;
    received.push_back(std::move(copy));
    return S_OK;
}

HRESULT LimitedAllocator::SetProperties(const ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual)
{
    if (FAILED(failWith))
        return failWith;
    // The limits are applied to a copy, leaving the request intact: asked for 64 bytes with
    // maxBufferSize 32, the base class is given 32.
    ALLOCATOR_PROPERTIES granted = *request;
    if (maxBuffers && granted.cBuffers > *maxBuffers)
        granted.cBuffers = *maxBuffers;
    if (maxBufferSize && granted.cbBuffer > *maxBufferSize)
        granted.cbBuffer = *maxBufferSize;
    return CMemAllocator::SetProperties(&granted, actual);
}
