#pragma once

// Stands in for the controller's hidden window: the capture reports display and
// palette changes here, on the capture thread (RandR in place of WM_DISPLAYCHANGE).
class IDisplayChangeSink {
public:
    virtual ~IDisplayChangeSink() = default;
    // Screen size changed: posts one screen-size and one full-refresh message to the
    // capture thread unless a display change is already pending.
    virtual void OnDisplayChange() = 0;
    // Colours changed: the capture object gets WM_CAPTURE_PALETTE then WM_CAPTURE_FULL_REFRESH at once.
    virtual void OnPaletteChange() = 0;
};
