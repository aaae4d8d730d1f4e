/*
 * Carries one buffer with its times, flags and optional media type, and goes back to its allocator
 * when the last reference is dropped. Times are stored as a value plus a flag, and the getters
 * test the flag before reading the value. The allocator calls Reset before it hands a sample out
 * again, after which the setters describe the new contents.
 */
#include "CMediaSample.h"

#include "CMemAllocator.h"
#include "QueryInterfaceTable.h"

CMediaSample::CMediaSample(CMemAllocator* owner, std::uint8_t* buffer, std::int32_t size)
    : m_owner(owner), m_buffer(buffer), m_size(size), m_actual(size)
{
}

CMediaSample::~CMediaSample() = default;

HRESULT CMediaSample::QueryInterface(REFIID riid, void** ppv)
{
    static constexpr QueryInterfaceEntry kTable[] = {
        InterfaceEntry<CMediaSample, IMediaSample>(IID_IUnknown),
        InterfaceEntry<CMediaSample, IMediaSample>(IID_IMediaSample),
    };
    return QueryInterfaceFromTable(this, kTable, riid, ppv);
}

ULONG CMediaSample::AddRef()
{
    return ++m_refs;
}

ULONG CMediaSample::Release()
{
    // Only the local count is used from here on: once ReturnSample has run, another thread may
    // already have taken this sample and raised m_refs.
    const ULONG refs = --m_refs;
    if (refs == 0 && m_owner)
        m_owner->ReturnSample(this);
    return refs;
}

void CMediaSample::Reset()
{
    m_actual = m_size;
    m_sync = m_preroll = m_discontinuity = false;
    // Clearing the flags is enough: the old times stay in place, but the getters do not read them
    // while their flag is false.
    m_hasStart = m_hasStop = m_hasMediaTime = false;
    m_type.reset();
}

void CMediaSample::SetBuffer(std::uint8_t* buffer, std::int32_t size)
{
    m_buffer = buffer;
    m_size = size;
    m_actual = size;
}

HRESULT CMediaSample::GetPointer(std::uint8_t** buffer)
{
    if (!buffer)
        return E_POINTER;
    *buffer = m_buffer;
    return S_OK;
}

HRESULT CMediaSample::GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end)
{
    if (!start || !end)
        return E_POINTER;
    if (!m_hasStart)
        return VFW_E_SAMPLE_TIME_NOT_SET;
    *start = m_start;
    // Only a start was set, so the end is put one unit later: a start of 100 gives 100 to 101, and
    // the distinct success code says that the stop is made up.
    if (!m_hasStop) {
        *end = m_start + 1;
        return VFW_S_NO_STOP_TIME;
    }
    *end = m_stop;
    return S_OK;
}

HRESULT CMediaSample::SetTime(const REFERENCE_TIME* start, const REFERENCE_TIME* end)
{
    m_hasStart = start != nullptr;
    // A stop counts only together with a start, so a null start clears both times whatever end
    // holds.
    m_hasStop = start && end;
    if (start)
        m_start = *start;
    if (m_hasStop)
        m_stop = *end;
    return S_OK;
}

HRESULT CMediaSample::SetSyncPoint(bool sync)
{
    m_sync = sync;
    return S_OK;
}

HRESULT CMediaSample::SetPreroll(bool preroll)
{
    m_preroll = preroll;
    return S_OK;
}

HRESULT CMediaSample::SetDiscontinuity(bool discontinuity)
{
    m_discontinuity = discontinuity;
    return S_OK;
}

HRESULT CMediaSample::SetActualDataLength(std::int32_t length)
{
    // Zero and the full m_size are both accepted; a rejected length leaves the old one in place.
    if (length < 0 || length > m_size)
        return E_INVALIDARG;
    m_actual = length;
    return S_OK;
}

HRESULT CMediaSample::GetMediaType(CMediaType* type)
{
    if (!type)
        return E_POINTER;
    if (!m_type)
        return S_FALSE;
    *type = *m_type;
    return S_OK;
}

HRESULT CMediaSample::SetMediaType(const CMediaType* type)
{
    if (!type)
        m_type.reset();
    else
        m_type = std::make_unique<CMediaType>(*type);
    return S_OK;
}

HRESULT CMediaSample::GetMediaTime(std::int64_t* start, std::int64_t* end)
{
    if (!start || !end)
        return E_POINTER;
    if (!m_hasMediaTime)
        return VFW_E_MEDIA_TIME_NOT_SET;
    *start = m_mediaStart;
    *end = m_mediaStop;
    return S_OK;
}

HRESULT CMediaSample::SetMediaTime(const std::int64_t* start, const std::int64_t* end)
{
    m_hasMediaTime = start && end;
    if (m_hasMediaTime) {
        m_mediaStart = *start;
        m_mediaStop = *end;
    }
    return S_OK;
}
