/*
 * Captures the screen by polling: a refresh or update message leads to one grab of the whole
 * screen, a tile-by-tile comparison with the send buffer, and at most one callback listing the
 * tiles that were copied. Init has to succeed first, since it opens the display, reads the pixel
 * format and sizes the buffers. The send buffer carries state from poll to poll, as both the frame
 * handed to the callback and the reference for the next comparison.
 */
#include "FullFramePoller.h"

#include "CaptureMessages.h"
#include "UpdateInfo.h"

#include <algorithm>
#include <cstring>
#include <vector>

FullFramePoller::FullFramePoller(const CaptureParams& params, std::string display)
    : m_params(params)
    , m_display(std::move(display))
{
}

int FullFramePoller::Init(int)
{
    // Each step feeds the next: format and grabber need the open connection, and the buffers need
    // the pixel size and the grabber's stride. The first failure ends the chain.
    if (!m_connection.Open(m_display.c_str()) || !m_connection.ReadFormat(m_format) || !m_grabber.Init(m_connection)
        || !m_buffers.Allocate(m_connection.Width(), m_connection.Height(), m_format.BytesPerPixel(),
                               m_grabber.ScreenStride()))
        return -1;
    return 0;
}

void FullFramePoller::Teardown()
{
    m_buffers.Release();
    m_grabber.Release();
    m_connection.Close();
}

LRESULT FullFramePoller::HandleMessage(UINT message, WPARAM, LPARAM)
{
    if (message == WM_CAPTURE_INIT_DONE && m_params.init)
        m_params.init(m_format.bitsPerPixel, m_format.redMax, m_format.greenMax, m_format.blueMax, m_format.redShift,
                      m_format.greenShift, m_format.blueShift, 0, m_buffers.Width(), m_buffers.Height());
    else if (message == WM_CAPTURE_FULL_REFRESH)
        Poll(true);
    else if (message == WM_CAPTURE_UPDATE)
        Poll(false);
    return 0;
}

void FullFramePoller::Poll(bool everything)
{
    m_grabber.Grab(m_buffers.Screen(), m_buffers.Capture(), m_buffers.CaptureStride());
    constexpr int kTile = 64;
    const int bpp = m_buffers.BytesPerPixel();
    std::vector<UpdateRect> changed;
    for (int ty = 0; ty < m_buffers.Height(); ty += kTile) {
        // With a height of 1080 the last row of tiles runs from 1024 to 1080, only 56 lines.
        const int bottom = std::min(ty + kTile, m_buffers.Height());
        for (int tx = 0; tx < m_buffers.Width(); tx += kTile) {
            const int right = std::min(tx + kTile, m_buffers.Width());
            const std::size_t rowBytes = std::size_t(right - tx) * bpp;
            bool differs = everything;
            // One differing row settles the tile; a full refresh skips the comparison and takes
            // every tile.
            for (int y = ty; y < bottom && !differs; ++y)
                differs = std::memcmp(m_buffers.Capture() + y * m_buffers.CaptureStride() + tx * bpp,
                                      m_buffers.Send() + y * m_buffers.SendStride() + tx * bpp, rowBytes)
                    != 0;
            if (!differs)
                continue;
            for (int y = ty; y < bottom; ++y)
                std::memcpy(m_buffers.Send() + y * m_buffers.SendStride() + tx * bpp,
                            m_buffers.Capture() + y * m_buffers.CaptureStride() + tx * bpp, rowBytes);
            changed.push_back({ tx, ty, right, bottom });
        }
    }
    if (changed.empty() || !m_params.updateReady)
        return;
    UpdateInfo info {};
    // Points into the local vector, so the rectangles are valid only until updateReady returns.
    info.changedRects = changed.data();
    info.changedCount = static_cast<int>(changed.size());
    info.framebuffer = m_buffers.Send();
    info.screenWidth = static_cast<std::uint16_t>(m_buffers.Width());
    info.screenHeight = static_cast<std::uint16_t>(m_buffers.Height());
    info.bitsPerPixel = static_cast<std::uint16_t>(m_format.bitsPerPixel);
    m_params.updateReady(&info);
}
