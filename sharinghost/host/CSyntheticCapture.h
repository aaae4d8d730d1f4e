#pragma once

#include "CaptureParams.h"
#include "CSyntheticSource.h"
#include "ICaptureObject.h"

#include <memory>
#include <vector>

// A capture object that plays frames from memory at the capture pace: changed
// areas are found by comparing 64-pixel tiles with what was sent, moves come as
// the frame's copies. 32 bits per pixel, red at bit 16.
class CSyntheticCapture : public ICaptureObject {
public:
    CSyntheticCapture(const CaptureParams& params, std::shared_ptr<CSyntheticSource> source);

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    int Init(int reserved) override;
    void Teardown() override;
    void SetHiddenWindow(IDisplayChangeSink* window) override { m_pWindow = window; }
    void SetMaskColors(std::uint32_t, std::uint32_t) override {}

private:
    void Update();
    void ApplyCopies(const SyntheticFrame& frame);
    void CompareTiles(const std::vector<std::uint32_t>& pixels, std::vector<UpdateRect>* changed);

    CaptureParams m_params;
    std::shared_ptr<CSyntheticSource> m_pSource;
    IDisplayChangeSink* m_pWindow = nullptr;
    bool m_bInitialised = false;
    bool m_bFullRefresh = false;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<std::uint32_t> m_capture;
    std::vector<std::uint32_t> m_send;
};
