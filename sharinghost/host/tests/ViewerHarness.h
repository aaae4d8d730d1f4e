#pragma once

#include "CShareViewerCore.h"
#include "PixelFormat.h"

#include <cstdint>
#include <vector>

// A viewer core already past the handshake for a screen of the given size, so
// update messages can be fed to it directly.
class ViewerHarness {
public:
    ViewerHarness(int width, int height);

    CShareViewerCore& Core() { return m_core; }
    int Feed(const char* bytes, int length)
    {
        return m_core.Feed(reinterpret_cast<const unsigned char*>(bytes), std::size_t(length));
    }
    const std::vector<unsigned char>& Sent() const { return m_sent; }

    // Pixels whose wire value differs from the source translated to the format in use.
    static int Mismatches(const CShareViewerCore& core, const std::vector<std::uint32_t>& source);
    // Largest and mean 8-bit component difference against the source.
    static void ComponentError(const CShareViewerCore& core, const std::vector<std::uint32_t>& source, int* largest,
                               double* mean);

private:
    std::vector<unsigned char> m_sent;
    CShareViewerCore m_core;
};
