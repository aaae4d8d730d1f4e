/*
 * Turns frames held in memory into update reports. m_capture holds the newest frame and m_send the
 * pixels already reported; Update brings the second up to the first and reports the rectangles
 * where they differed. Messages drive it all through HandleMessage, which ignores them until Init
 * has succeeded.
 */
#include "CSyntheticCapture.h"

#include "CaptureMessages.h"

#include <algorithm>
#include <cstring>

namespace {
// Side of a comparison tile in pixels. Edge tiles are cut short: a width of 100 gives columns 0 to
// 64 and 64 to 100.
constexpr int kTile = 64;
}

CSyntheticCapture::CSyntheticCapture(const CaptureParams& params, std::shared_ptr<CSyntheticSource> source)
    : m_params(params)
    , m_pSource(std::move(source))
{
}

int CSyntheticCapture::Init(int)
{
    const SyntheticFrame& first = m_pSource->First();
    // The count must match exactly, since later code indexes rows by width without further checks.
    if (first.width <= 0 || first.height <= 0 || first.pixels.size() != std::size_t(first.width) * first.height)
        return -1;
    m_nWidth = first.width;
    m_nHeight = first.height;
    m_capture = first.pixels;
    // Both buffers start equal, so a plain update reports nothing until a new frame or a full
    // refresh comes.
    m_send = m_capture;
    m_bInitialised = true;
    return 0;
}

void CSyntheticCapture::Teardown()
{
    m_bInitialised = false;
}

LRESULT CSyntheticCapture::HandleMessage(UINT message, WPARAM, LPARAM)
{
    if (!m_bInitialised)
        return 0;
    switch (message) {
    case WM_CAPTURE_INIT_DONE:
        m_params.init(32, 255, 255, 255, 16, 8, 0, 2, m_nWidth, m_nHeight);
        break;
    case WM_CAPTURE_FULL_REFRESH:
        m_bFullRefresh = true;
        m_params.fullRefresh();
        break;
    case WM_CAPTURE_UPDATE:
        Update();
        break;
    case WM_CAPTURE_SCREEN_SIZE:
        m_params.screenSize(std::uint16_t(m_nWidth), std::uint16_t(m_nHeight));
        break;
    default:
        break;
    }
    return 0;
}

void CSyntheticCapture::ApplyCopies(const SyntheticFrame& frame)
{
    // Moves the sent pixels as the viewer will, so comparing afterwards finds only the rest.
    for (const UpdateRect& r : frame.copied) {
        const int rows = r.bottom - r.top;
        const int width = r.right - r.left;
        // The source lies at the target minus the delta: with copyDeltaY 10, row 20 is read from
        // row 10. Source and target can overlap within a row, hence memmove.
        auto moveRow = [&](int row) {
            const int y = r.top + row;
            std::memmove(&m_send[std::size_t(y) * m_nWidth + r.left],
                         &m_send[std::size_t(y - frame.copyDeltaY) * m_nWidth + r.left - frame.copyDeltaX],
                         std::size_t(width) * 4);
        };
        // Moving down starts at the bottom row, and moving up at the top, so no source row is
        // overwritten before it is read.
        if (frame.copyDeltaY >= 0)
            for (int row = rows - 1; row >= 0; --row)
                moveRow(row);
        else
            for (int row = 0; row < rows; ++row)
                moveRow(row);
    }
}

void CSyntheticCapture::CompareTiles(const std::vector<std::uint32_t>& pixels, std::vector<UpdateRect>* changed)
{
    for (int ty = 0; ty < m_nHeight; ty += kTile) {
        for (int tx = 0; tx < m_nWidth; tx += kTile) {
            const int right = std::min(tx + kTile, m_nWidth);
            const int bottom = std::min(ty + kTile, m_nHeight);
            bool differs = false;
            for (int y = ty; y < bottom && !differs; ++y)
                differs = std::memcmp(&pixels[std::size_t(y) * m_nWidth + tx], &m_send[std::size_t(y) * m_nWidth + tx],
                                      std::size_t(right - tx) * 4) != 0;
            if (!differs)
                continue;
            // One differing pixel is enough to copy and report the whole tile, which keeps m_send
            // equal to what was reported.
            for (int y = ty; y < bottom; ++y)
                std::memcpy(&m_send[std::size_t(y) * m_nWidth + tx], &pixels[std::size_t(y) * m_nWidth + tx],
                            std::size_t(right - tx) * 4);
            changed->push_back(UpdateRect {tx, ty, right, bottom});
        }
    }
}

void CSyntheticCapture::Update()
{
    std::vector<UpdateRect> changed;
    std::vector<UpdateRect> copied;
    int dx = 0;
    int dy = 0;
    SyntheticFrame frame;
    // A frame of another size is taken from the source but dropped, as the buffers keep the size
    // set by Init.
    if (m_pSource->TakeNext(&frame) && frame.width == m_nWidth && frame.height == m_nHeight
        && frame.pixels.size() == m_capture.size()) {
        // A full refresh sends the whole screen anyway, so copies are left out then.
        if (!m_bFullRefresh && !frame.copied.empty()) {
            ApplyCopies(frame);
            copied = frame.copied;
            dx = frame.copyDeltaX;
            dy = frame.copyDeltaY;
        }
        m_capture = std::move(frame.pixels);
    }
    if (m_bFullRefresh) {
        m_bFullRefresh = false;
        m_send = m_capture;
        changed.push_back(UpdateRect {0, 0, m_nWidth, m_nHeight});
    } else {
        CompareTiles(m_capture, &changed);
    }
    if (changed.empty() && copied.empty())
        return;
    UpdateInfo info {};
    info.copiedRects = copied.data();
    info.copiedCount = int(copied.size());
    info.copyDeltaX = dx;
    info.copyDeltaY = dy;
    info.changedRects = changed.data();
    info.changedCount = int(changed.size());
    info.framebuffer = reinterpret_cast<const unsigned char*>(m_send.data());
    info.screenWidth = std::uint16_t(m_nWidth);
    info.screenHeight = std::uint16_t(m_nHeight);
    info.bitsPerPixel = 32;
    // The rectangle vectors die with this call, so the receiver must not keep those pointers; the
    // framebuffer is a member and stays.
    m_params.updateReady(&info);
}
