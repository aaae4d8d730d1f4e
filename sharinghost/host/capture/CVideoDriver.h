#pragma once

#include "DamageRingWriter.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Attaches the damage ring (starts its writer) and maps it read-only for the
// capture thread. The mapping is made only when the ring holds at least the
// records and the whole framebuffer.
class CVideoDriver {
public:
    explicit CVideoDriver(std::string display);
    ~CVideoDriver();
    CVideoDriver(const CVideoDriver&) = delete;
    CVideoDriver& operator=(const CVideoDriver&) = delete;

    // Position, size and bits per pixel of the screen the ring must cover;
    // onRecords runs on the writer's thread after each batch of records.
    void Start(int x, int y, int width, int height, int bitsPerPixel, std::function<void()> onRecords = nullptr);
    bool IsMapped() const { return m_pBase != nullptr; }
    const std::uint8_t* Ring() const { return m_pBase; }
    const std::uint8_t* Framebuffer() const { return m_pBase ? m_pBase + DamageRingLayout::kFramebufferOffset : nullptr; }
    std::size_t MappedSize() const { return m_nSize; }
    int DriverOsClass() const { return m_nDriverOsClass; }

    // Maps fd read-only when it holds the records plus width × height × bytes per
    // pixel; null otherwise.
    static const std::uint8_t* MapRing(int fd, int width, int height, int bytesPerPixel, std::size_t& size);

private:
    void Unmap();

    std::string m_display;
    std::unique_ptr<DamageRingWriter> m_pWriter;
    const std::uint8_t* m_pBase = nullptr;
    std::size_t m_nSize = 0;
    bool m_bBusy = false;
    int m_nDriverOsClass = 0;
};
