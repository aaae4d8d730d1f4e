/*
 * Starts a damage ring writer and maps its memory read-only for the capture side. Start drops the
 * previous mapping, checks that the new writer's geometry matches the request, and lets MapRing
 * check the size before mapping. If any step fails, the writer is dropped too, so IsMapped tells
 * whether the attachment succeeded.
 */
#include "CVideoDriver.h"

#include "OsClass.h"

#include <sys/mman.h>
#include <sys/stat.h>

CVideoDriver::CVideoDriver(std::string display)
    : m_display(std::move(display))
{
}

CVideoDriver::~CVideoDriver()
{
    Unmap();
    m_pWriter.reset();
}

const std::uint8_t* CVideoDriver::MapRing(int fd, int width, int height, int bytesPerPixel, std::size_t& size)
{
    size = 0;
    struct stat st {};
    if (fd < 0 || width <= 0 || height <= 0 || bytesPerPixel <= 0 || fstat(fd, &st) != 0)
        return nullptr;
    const std::size_t needed = DamageRingLayout::kFramebufferOffset + std::size_t(width) * height * bytesPerPixel;
    // Reading a mapping beyond the end of its file raises SIGBUS, so a short file is refused. At
    // 1920 × 1080 with 4 bytes per pixel, 8,294,400 bytes must follow the framebuffer offset.
    if (st.st_size < 0 || std::size_t(st.st_size) < needed)
        return nullptr;
    void* base = mmap(nullptr, needed, PROT_READ, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED)
        return nullptr;
    size = needed;
    return static_cast<const std::uint8_t*>(base);
}

void CVideoDriver::Start(int, int, int width, int height, int bitsPerPixel, std::function<void()> onRecords)
{
    m_bBusy = true;
    Unmap();
    m_nDriverOsClass = OsClass::kThisPlatformDriver;
    m_pWriter = std::make_unique<DamageRingWriter>();
    if (m_pWriter->Start(m_display, std::move(onRecords)) && m_pWriter->Width() == width && m_pWriter->Height() == height
        && m_pWriter->BytesPerPixel() * 8 == bitsPerPixel)
        m_pBase = MapRing(m_pWriter->Fd(), width, height, bitsPerPixel / 8, m_nSize);
    if (!m_pBase)
        m_pWriter.reset();
    m_bBusy = false;
}

void CVideoDriver::Unmap()
{
    if (m_pBase)
        munmap(const_cast<std::uint8_t*>(m_pBase), m_nSize);
    m_pBase = nullptr;
    m_nSize = 0;
}
