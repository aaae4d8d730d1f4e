#pragma once
// The file-transfer panel control: keeps the values its container sets and
// draws them (TransferPanelPainter). No threads, no events; active with a
// window of its own or without one, as the container offers.

#include "IQorvPardoe.h"
#include "OleControl.h"
#include "TransferPanelState.h"

#include <atomic>

class CQorvPardoe final : public OleControl, public IQorvPardoe
{
public:
    static HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv);

    CQorvPardoe();

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetTypeInfoCount(unsigned* count) override;
    HRESULT GetTypeInfo(unsigned index, LCID lcid, void** typeInfo) override;
    HRESULT GetIDsOfNames(REFIID riid, const char16_t* const* names, unsigned count, LCID lcid,
                          DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, std::uint16_t flags, DISPPARAMS* params, VARIANT* result,
                   void* exceptionInfo, unsigned* argumentError) override;

    HRESULT SetPanelSize(std::int32_t cx, std::int32_t cy) override;
    HRESULT SetProgress(std::int32_t pos) override;
    HRESULT SetCaption(BSTR caption) override;
    HRESULT SetFileName(BSTR filename) override;
    HRESULT SetFileSize(std::int64_t size) override;
    HRESULT SetFileProgressSize(std::int64_t posSize) override;
    HRESULT SetStatus(std::int32_t status) override;
    HRESULT SetFileNameStr(BSTR namestr) override;
    HRESULT GetStatus(std::uint32_t* result) override;

    HRESULT OnDraw(QPainter& painter, const QRect& bounds) override;

    const TransferPanelState& State() const { return m_state; }

private:
    ~CQorvPardoe();

    std::atomic<ULONG> m_refs{0};
    TransferPanelState m_state;
};
