/*
 * Holds the latest picture and cursor under one mutex, each with its own generation counter. A
 * writer replaces the whole value and raises the counter; a reader gets a copy together with the
 * counter that belongs to it, and can compare counters to see a change. A counter of 0 means
 * nothing was set yet.
 */
#include "GatewayPicture.h"

void GatewayPicture::Set(std::vector<std::uint32_t> pixels, int width, int height)
{
    std::lock_guard lock(m_mutex);
    // A refused picture leaves the previous one and its generation as they were.
    if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * height)
        return;
    m_pixels = std::move(pixels);
    m_nWidth = width;
    m_nHeight = height;
    ++m_nGeneration;
}

bool GatewayPicture::Get(std::vector<std::uint32_t>* pixels, int* width, int* height, std::uint64_t* generation) const
{
    std::lock_guard lock(m_mutex);
    if (m_nGeneration == 0)
        return false;
    *pixels = m_pixels;
    *width = m_nWidth;
    *height = m_nHeight;
    *generation = m_nGeneration;
    return true;
}

std::uint64_t GatewayPicture::Generation() const
{
    std::lock_guard lock(m_mutex);
    return m_nGeneration;
}

bool GatewayPicture::SetCursor(GatewayCursor cursor)
{
    // Mask rows fill whole bytes: a width of 17 takes 3 bytes a row.
    if (cursor.width <= 0 || cursor.height <= 0 || cursor.width > 0xFFFF || cursor.height > 0xFFFF
        || cursor.pixels.size() != std::size_t(cursor.width) * std::size_t(cursor.height)
        || cursor.mask.size() != std::size_t((cursor.width + 7) / 8) * std::size_t(cursor.height))
        return false;
    std::lock_guard lock(m_mutex);
    m_cursor = std::move(cursor);
    ++m_nCursorGeneration;
    return true;
}

bool GatewayPicture::GetCursor(GatewayCursor* cursor, std::uint64_t* generation) const
{
    std::lock_guard lock(m_mutex);
    if (m_nCursorGeneration == 0)
        return false;
    *cursor = m_cursor;
    *generation = m_nCursorGeneration;
    return true;
}
