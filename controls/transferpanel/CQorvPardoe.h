#pragma once
// The file-transfer panel control: keeps the values its container sets and
// draws them (TransferPanelPainter). No threads, no events; active with a
// window of its own or without one, as the container offers.

#include "DualControl.h"
#include "IQorvPardoe.h"
#include "TransferPanelState.h"

#include <span>

class CQorvPardoe final : public DualControl<CQorvPardoe, IQorvPardoe>
{
public:
    CQorvPardoe();

    static constexpr const IID& InterfaceId() { return IID_IQorvPardoe; }
    static std::span<const DispatchEntry> Dispatch();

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
    ~CQorvPardoe() override = default;
    // Keeps a drawn value and asks the container to repaint.
    template <class T>
    HRESULT Store(T& field, T value)
    {
        field = std::move(value);
        FireViewChange();
        return S_OK;
    }

    TransferPanelState m_state;
};
