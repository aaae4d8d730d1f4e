/*
 * Passes samples from one input pin to one output pin through the derived class's Transform.
 * Receive does the streaming work: it takes an output buffer, has it filled, delivers it and drops
 * its own reference. The filter owns both pins, and its reference count goes to the outer object
 * when it is aggregated. Stop, Pause and Run only record the state, which Receive does not
 * consult.
 */
#include "CTransformFilter.h"

#include "CTransformInputPin.h"
#include "CTransformOutputPin.h"
#include "FilterMapper.h"
#include "QueryInterfaceTable.h"

// No reference is taken on outer: under COM aggregation it owns this filter, and a counted
// reference back would keep both alive. The setup data is kept as a pointer, so it must outlive
// the filter.
CTransformFilter::CTransformFilter(const char* name, IUnknown* outer, REFCLSID clsid, const AMOVIESETUP_FILTER* setup)
    : m_pInput(std::make_unique<CTransformInputPin>(this)),
      m_pOutput(std::make_unique<CTransformOutputPin>(this)),
      m_name(name ? name : ""),
      m_clsid(clsid),
      m_setup(setup),
      // Not aggregated: IUnknown's calls go to the non-delegating unknown
      // directly (calling it through an IUnknown pointer is undefined).
      m_outer(outer)
{
}

CTransformFilter::~CTransformFilter() = default;

HRESULT CTransformFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown) {
        // Counted here and not through AddRef, which would raise the outer object's count when
        // aggregated.
        NonDelegatingAddRef();
        if (m_outer) {
            // Aggregated: the outer object keeps the inner unknown as its
            // handle on this filter, as COM aggregation has it.
            *ppv = static_cast<INonDelegatingUnknown*>(this);
        } else {
            // Alone: a real IUnknown whose calls reach the non-delegating ones.
            *ppv = static_cast<IUnknown*>(static_cast<IBaseFilter*>(this));
        }
        return S_OK;
    }
    static constexpr QueryInterfaceEntry kTable[] = {
        InterfaceEntry<CTransformFilter, IBaseFilter>(IID_IBaseFilter),
        InterfaceEntry<CTransformFilter, IBaseFilter>(IID_IMediaFilter),
        InterfaceEntry<CTransformFilter, IBaseFilter>(IID_IPersist),
        InterfaceEntry<CTransformFilter, IAMovieSetup>(IID_IAMovieSetup),
    };
    return QueryInterfaceFromTable(this, kTable, riid, ppv);
}

ULONG CTransformFilter::NonDelegatingAddRef()
{
    return ++m_refs;
}

ULONG CTransformFilter::NonDelegatingRelease()
{
    // The count is copied to a local because m_refs no longer exists once the delete has run.
    const ULONG refs = --m_refs;
    if (refs == 0) {
        m_refs = 1; // guard against re-entry from the destructor
        delete this;
    }
    return refs;
}

HRESULT CTransformFilter::SetMediaType(PIN_DIRECTION, const CMediaType*)
{
    // An override can refuse the type: a failure returned for the input direction makes the input
    // pin turn the connection down.
    return S_OK;
}

HRESULT CTransformFilter::Receive(IMediaSample* sample)
{
    if (!sample)
        return E_POINTER;
    if (!m_pOutput->IsConnected())
        return VFW_E_NOT_CONNECTED;
    IMediaSample* out = nullptr;
    HRESULT hr = m_pOutput->GetDeliveryBuffer(&out);
    if (FAILED(hr))
        return hr;
    hr = Transform(sample, out);
    // Only an exact S_OK is delivered. A failure from Transform goes back to the caller unchanged,
    // and the output sample is released in either case.
    if (hr == S_OK)
        hr = m_pOutput->Deliver(out);
    else if (hr == S_FALSE)
        hr = S_OK; // a skipped frame is not an error of the stream
    out->Release();
    return hr;
}

HRESULT CTransformFilter::GetClassID(CLSID* clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = m_clsid;
    return S_OK;
}

HRESULT CTransformFilter::Stop()
{
    m_state = State_Stopped;
    return S_OK;
}

HRESULT CTransformFilter::Pause()
{
    m_state = State_Paused;
    return S_OK;
}

HRESULT CTransformFilter::Run(REFERENCE_TIME)
{
    m_state = State_Running;
    return S_OK;
}

HRESULT CTransformFilter::GetState(std::uint32_t, FILTER_STATE* state)
{
    if (!state)
        return E_POINTER;
    *state = m_state;
    return S_OK;
}

HRESULT CTransformFilter::GetPin(int index, IPin** pin)
{
    if (!pin)
        return E_POINTER;
    *pin = nullptr;
    if (index < 0)
        return E_INVALIDARG;
    // VFW_S_NO_MORE_ITEMS is a success code, so success alone does not mean a pin was returned;
    // *pin is null here.
    if (index > 1)
        return VFW_S_NO_MORE_ITEMS;
    *pin = index == 0 ? static_cast<IPin*>(m_pInput.get()) : static_cast<IPin*>(m_pOutput.get());
    (*pin)->AddRef();
    return S_OK;
}

HRESULT CTransformFilter::FindPin(const std::string& id, IPin** pin)
{
    if (!pin)
        return E_POINTER;
    *pin = nullptr;
    for (int i = 0; i < 2; ++i) {
        IPin* candidate = nullptr;
        // GetPin adds a reference: a match hands it on to the caller, a mismatch gives it back
        // below.
        GetPin(i, &candidate);
        std::string name;
        candidate->QueryId(&name);
        if (name == id) {
            *pin = candidate;
            return S_OK;
        }
        candidate->Release();
    }
    return VFW_E_NOT_FOUND;
}

HRESULT CTransformFilter::QueryFilterInfo(std::string* name)
{
    if (!name)
        return E_POINTER;
    *name = m_name;
    return S_OK;
}

HRESULT CTransformFilter::Register()
{
    // Without setup data there is nothing to register, which S_FALSE reports without being a
    // failure.
    if (!m_setup)
        return S_FALSE;
    return FilterMapper::RegisterFilter(*m_setup);
}

HRESULT CTransformFilter::Unregister()
{
    if (!m_setup)
        return S_FALSE;
    return FilterMapper::UnregisterFilter(*m_setup->clsID);
}
