/*
 * Serves the capture controller from memory: both kinds of capture read one shared source, and
 * injected keys and pointer moves are only appended to a list. The mutex guards that list, which
 * Input returns as a copy.
 */
#include "CSyntheticBackend.h"

#include "CSyntheticCapture.h"

CSyntheticBackend::CSyntheticBackend(SyntheticFrame first)
    : m_pSource(std::make_shared<CSyntheticSource>(std::move(first)))
{
}

std::unique_ptr<ICaptureObject> CSyntheticBackend::CreateHookCapture(const CaptureParams& params)
{
    if (!m_bHook)
        return nullptr;
    auto capture = std::make_unique<CSyntheticCapture>(params, m_pSource);
    // A capture whose first frame is unusable is dropped here, so the caller gets an initialised
    // object or null.
    if (capture->Init(0) != 0)
        return nullptr;
    return capture;
}

std::unique_ptr<ICaptureObject> CSyntheticBackend::CreateDriverCapture(const CaptureParams& params)
{
    // Counted before the availability check, so refused attempts show up too.
    ++m_nDriverCreations;
    if (!m_bDriver)
        return nullptr;
    auto capture = std::make_unique<CSyntheticCapture>(params, m_pSource);
    if (capture->Init(0) != 0)
        return nullptr;
    return capture;
}

void CSyntheticBackend::InjectKey(std::uint32_t keysym, bool down)
{
    std::lock_guard lock(m_mutex);
    m_input.push_back(InputEvent {true, keysym, down, 0, 0, 0});
}

void CSyntheticBackend::InjectPointer(int x, int y, std::uint8_t buttonMask)
{
    std::lock_guard lock(m_mutex);
    m_input.push_back(InputEvent {false, 0, false, x, y, buttonMask});
}

std::vector<CSyntheticBackend::InputEvent> CSyntheticBackend::Input() const
{
    std::lock_guard lock(m_mutex);
    return m_input;
}

SyntheticFrame GradientFrame(int width, int height)
{
    SyntheticFrame frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.resize(std::size_t(width) * height);
    // Red grows with x and green with y; at 256 by 256, pixel (255, 0) is 0xFF00FF. The max keeps
    // a one-pixel side from dividing by zero.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame.pixels[std::size_t(y) * width + x] =
                std::uint32_t((x * 255 / std::max(width - 1, 1)) << 16 | (y * 255 / std::max(height - 1, 1)) << 8
                              | ((x + y) & 0xFF));
    return frame;
}
