#pragma once
// The transform-filter base: one input pin "XForm In", one output pin
// "XForm Out", the non-delegating unknown of an aggregatable object, and the
// connection and streaming steps that call the derived filter's checks and
// its Transform.

#include "DShowInterfaces.h"

#include <atomic>
#include <memory>
#include <string>

class CTransformInputPin;
class CTransformOutputPin;

class CTransformFilter : public IBaseFilter, public IAMovieSetup, public INonDelegatingUnknown
{
public:
    // `outer` null: not aggregated. `setup` is the filter-mapper data IAMovieSetup registers.
    CTransformFilter(const char* name, IUnknown* outer, REFCLSID clsid, const AMOVIESETUP_FILTER* setup = nullptr);

    // IUnknown: forwarded to the outer object, or to the non-delegating unknown.
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        return m_outer ? m_outer->QueryInterface(riid, ppv) : NonDelegatingQueryInterface(riid, ppv);
    }
    ULONG AddRef() override { return m_outer ? m_outer->AddRef() : NonDelegatingAddRef(); }
    ULONG Release() override { return m_outer ? m_outer->Release() : NonDelegatingRelease(); }

    // The slots a filter overrides, in this order.
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    virtual ~CTransformFilter();
    virtual HRESULT Transform(IMediaSample* in, IMediaSample* out) = 0;
    virtual HRESULT CheckInputType(const CMediaType* in) = 0;
    virtual HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) = 0;
    virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* properties) = 0;
    virtual HRESULT GetMediaType(int position, CMediaType* type) = 0;
    virtual HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* type);

    ULONG NonDelegatingAddRef() override;
    ULONG NonDelegatingRelease() override;

    // Streaming: an output buffer, Transform, and delivery unless skipped (S_FALSE).
    virtual HRESULT Receive(IMediaSample* sample);

    // IPersist / IMediaFilter / IBaseFilter
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME start) override;
    HRESULT GetState(std::uint32_t timeoutMs, FILTER_STATE* state) override;
    int GetPinCount() override { return 2; }
    HRESULT GetPin(int index, IPin** pin) override;
    HRESULT FindPin(const std::string& id, IPin** pin) override;
    HRESULT QueryFilterInfo(std::string* name) override;

    // IAMovieSetup: the filter mapper's entry for this filter.
    HRESULT Register() override;
    HRESULT Unregister() override;

    CTransformInputPin* InputPin() const { return m_pInput.get(); }
    CTransformOutputPin* OutputPin() const { return m_pOutput.get(); }

protected:
    // The outer object, or this filter's own IUnknown when not aggregated.
    IUnknown* GetOwner() { return m_outer ? m_outer : static_cast<IBaseFilter*>(this); }

    std::unique_ptr<CTransformInputPin> m_pInput;
    std::unique_ptr<CTransformOutputPin> m_pOutput;

private:
    std::string m_name;
    CLSID m_clsid;
    const AMOVIESETUP_FILTER* m_setup;
    IUnknown* m_outer; // null when not aggregated
    std::atomic<ULONG> m_refs{0};
    FILTER_STATE m_state = State_Stopped;
};
