#pragma once

#include "IInputDevice.h"
#include "XScreenConnection.h"

#include <cstdint>
#include <memory>
#include <string>

class XWindowQueries;

// The share seen by remote input on X: the whole desktop, or the windows whose
// _NET_WM_PID is the shared process (a window without one is another process).
class XShareFilter : public IShareFilter {
public:
    XShareFilter();
    ~XShareFilter() override;
    // processId 0 shares the desktop.
    bool Open(const std::string& display, std::uint32_t processId);

    bool IsPointOnShare(int x, int y) override;
    bool IsFocusOnShare() override;

private:
    XScreenConnection m_connection;
    std::unique_ptr<XWindowQueries> m_pQueries;
    std::uint32_t m_nProcessId = 0;
};
