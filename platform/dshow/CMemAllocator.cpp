/*
 * Keeps a pool of equally sized buffers, each wrapped in a sample. SetProperties must come first,
 * then Commit builds the pool, and GetBuffer takes a sample off the free list until its last
 * Release brings it back through ReturnSample. m_mutex guards the properties, the pool and the
 * pending media type, while the reference count is atomic on its own.
 */
#include "CMemAllocator.h"

#include "CMediaSample.h"
#include "QueryInterfaceTable.h"

#include <new>

CMemAllocator::CMemAllocator() = default;
CMemAllocator::~CMemAllocator() = default;

HRESULT CMemAllocator::QueryInterface(REFIID riid, void** ppv)
{
    static constexpr QueryInterfaceEntry kTable[] = {
        InterfaceEntry<CMemAllocator, IMemAllocator>(IID_IUnknown),
        InterfaceEntry<CMemAllocator, IMemAllocator>(IID_IMemAllocator),
    };
    return QueryInterfaceFromTable(this, kTable, riid, ppv);
}

ULONG CMemAllocator::AddRef()
{
    return ++m_refs;
}

ULONG CMemAllocator::Release()
{
    const ULONG refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

HRESULT CMemAllocator::SetProperties(const ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual)
{
    if (!request || !actual)
        return E_POINTER;
    std::lock_guard lock(m_mutex);
    if (m_committed)
        return VFW_E_ALREADY_CONNECTED;
    if (request->cBuffers <= 0 || request->cbBuffer <= 0 || request->cbPrefix < 0)
        return VFW_E_SIZENOTSET;
    // A power of two shares no bit with itself minus one: 16 & 15 is 0 and passes, 12 & 11 is 8
    // and fails. Zero passes too and becomes 1 below.
    if (request->cbAlign < 0 || (request->cbAlign & (request->cbAlign - 1)))
        return VFW_E_BADALIGN;
    m_properties = *request;
    if (m_properties.cbAlign == 0)
        m_properties.cbAlign = 1;
    *actual = m_properties;
    return S_OK;
}

HRESULT CMemAllocator::GetProperties(ALLOCATOR_PROPERTIES* properties)
{
    if (!properties)
        return E_POINTER;
    std::lock_guard lock(m_mutex);
    *properties = m_properties;
    return S_OK;
}

HRESULT CMemAllocator::Commit()
{
    std::lock_guard lock(m_mutex);
    if (m_committed)
        return S_OK;
    if (m_properties.cBuffers <= 0 || m_properties.cbBuffer <= 0)
        return VFW_E_SIZENOTSET;
    for (int i = 0; i < m_properties.cBuffers; ++i) {
        auto buffer = std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[m_properties.cbBuffer]);
        if (!buffer) {
            m_buffers.clear();
            m_samples.clear();
            m_free.clear();
            return E_OUTOFMEMORY;
        }
        // The sample only borrows the buffer; moving the unique_ptr into m_buffers afterwards does
        // not change the address it holds.
        m_samples.push_back(std::make_unique<CMediaSample>(this, buffer.get(), m_properties.cbBuffer));
        m_free.push_back(m_samples.back().get());
        m_buffers.push_back(std::move(buffer));
    }
    m_committed = true;
    return S_OK;
}

HRESULT CMemAllocator::Decommit()
{
    std::lock_guard lock(m_mutex);
    // GetBuffer refuses from here on, but nothing is freed, so a sample still held elsewhere keeps
    // its memory.
    m_committed = false;
    return S_OK;
}

HRESULT CMemAllocator::GetBuffer(IMediaSample** sample, REFERENCE_TIME*, REFERENCE_TIME*, std::uint32_t)
{
    if (!sample)
        return E_POINTER;
    *sample = nullptr;
    std::lock_guard lock(m_mutex);
    if (!m_committed)
        return VFW_E_NOT_COMMITTED;
    // On this path m_nextType stays pending for the next sample that does go out.
    if (m_free.empty())
        return VFW_E_TIMEOUT; // the graph here never waits for a buffer
    CMediaSample* free = m_free.back();
    m_free.pop_back();
    // Reset must come before SetMediaType, because it drops any attached type.
    free->Reset();
    if (m_nextType) {
        free->SetMediaType(&*m_nextType);
        m_nextType.reset();
    }
    free->AddRef();
    *sample = free;
    return S_OK;
}

void CMemAllocator::SetNextMediaType(const CMediaType& type)
{
    std::lock_guard lock(m_mutex);
    m_nextType = type;
}

void CMemAllocator::ReturnSample(CMediaSample* sample)
{
    // This runs from CMediaSample::Release, so a sample's last reference must not be dropped by a
    // thread that holds m_mutex, which is not recursive.
    std::lock_guard lock(m_mutex);
    m_free.push_back(sample);
}
