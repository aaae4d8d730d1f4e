/*
 * Keeps a copy of an X screen in shared memory and logs the refreshed rectangles in the ring ahead
 * of it. Start sizes and maps the memory, takes the first full copy and hands the damage
 * connection to a thread; Run turns damage events into grabs followed by records; Stop joins that
 * thread before it frees what the thread uses. A reader depends on the order of pixels, record,
 * counter.
 */
#include "DamageRingWriter.h"

#include "CRegion.h"
#include "XScreenConnection.h"
#include "XShmGrabber.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace DamageRingLayout;

namespace {

void PutU32(std::uint8_t* p, std::uint32_t v)
{
    for (int b = 0; b < 4; ++b)
        p[b] = static_cast<std::uint8_t>(v >> (8 * b));
}

// Per batch of damage at most this many records; more become their bounding box,
// so a burst never laps the ring before the reader's next cycle.
constexpr int kMaxRecordsPerBatch = 64;

} // namespace

DamageRingWriter::~DamageRingWriter()
{
    Stop();
}

// Allows one writer at a time: the counter is loaded relaxed and stored back without a compare, so
// two concurrent callers could pick the same slot. A counter outside 1..1998, such as the 0 of a
// new ring, leads to record 1.
void DamageRingWriter::WriteRecord(std::uint8_t* ring, const DamageRecord& r)
{
    auto* counter = reinterpret_cast<std::uint32_t*>(ring);
    const std::uint32_t last = __atomic_load_n(counter, __ATOMIC_RELAXED);
    const std::uint32_t next = (last >= kFirstIndex && last < kLastIndex) ? last + 1 : kFirstIndex;
    std::uint8_t* p = ring + kRecordsOffset + std::size_t(next) * kRecordSize;
    PutU32(p, r.type);
    PutU32(p + 4, static_cast<std::uint32_t>(r.left));
    PutU32(p + 8, static_cast<std::uint32_t>(r.top));
    PutU32(p + 12, static_cast<std::uint32_t>(r.right));
    PutU32(p + 16, static_cast<std::uint32_t>(r.bottom));
    PutU32(p + 20, static_cast<std::uint32_t>(r.x));
    PutU32(p + 24, static_cast<std::uint32_t>(r.y));
    // The record and the pixels before it are visible to whoever sees the new counter.
    __atomic_store_n(counter, next, __ATOMIC_RELEASE);
}

bool DamageRingWriter::Start(const std::string& displayName, std::function<void()> onRecords)
{
    // A writer that still runs uses the callback, the sizes and the mapping replaced below, so it
    // has to end first.
    Stop();
    m_onRecords = std::move(onRecords);
    Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display)
        return false;
    int damageEvent = 0, damageError = 0;
    XScreenConnection probe;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError) || !probe.Open(displayName.empty() ? nullptr : displayName.c_str())) {
        XCloseDisplay(display);
        return false;
    }
    m_nWidth = probe.Width();
    m_nHeight = probe.Height();
    m_nBytesPerPixel = probe.ImageBitsPerPixel() / 8;
    probe.Close();
    // For 1920 × 1080 at 4 bytes a pixel this is 56004 + 8294400 = 8350404 bytes.
    m_nSize = kFramebufferOffset + std::size_t(m_nWidth) * m_nHeight * m_nBytesPerPixel;
    // A new memfd reads as zeros once it is sized, so the counter starts at 0. MFD_ALLOW_SEALING
    // is what lets the seals be added: pages cut off by a shrink would raise SIGBUS in whoever has
    // them mapped, and F_SEAL_SEAL keeps the set of seals as it is.
    m_nFd = memfd_create("tessaly-damage-ring", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (m_nFd < 0 || ftruncate(m_nFd, static_cast<off_t>(m_nSize)) != 0
        || fcntl(m_nFd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL) != 0) {
        XCloseDisplay(display);
        Stop();
        return false;
    }
    void* base = mmap(nullptr, m_nSize, PROT_READ | PROT_WRITE, MAP_SHARED, m_nFd, 0);
    if (base == MAP_FAILED) {
        XCloseDisplay(display);
        Stop();
        return false;
    }
    m_pBase = static_cast<std::uint8_t*>(base);
    // Follow the damage from before the first copy, so nothing falls between.
    const Damage damage = XDamageCreate(display, DefaultRootWindow(display), XDamageReportRawRectangles);
    // The first copy goes over another connection, so the server must have handled the
    // XDamageCreate before that grab is sent.
    XSync(display, False);
    m_nWakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_nWakeFd < 0) {
        XDamageDestroy(display, damage);
        XCloseDisplay(display);
        Stop();
        return false;
    }
    m_bQuit = false;
    m_nRecords = 0;
    // The whole screen is recorded once, as an attached driver redraws everything.
    XScreenConnection connection;
    XShmGrabber grabber;
    if (!connection.Open(displayName.empty() ? nullptr : displayName.c_str()) || !grabber.Init(connection)
        || !grabber.Grab({ 0, 0, m_nWidth, m_nHeight }, m_pBase + kFramebufferOffset,
                         std::size_t(m_nWidth) * m_nBytesPerPixel)) {
        XDamageDestroy(display, damage);
        XCloseDisplay(display);
        Stop();
        return false;
    }
    grabber.Release();
    connection.Close();
    WriteRecord(m_pBase, { kFill, 0, 0, m_nWidth, m_nHeight, 0, 0 });
    ++m_nRecords;
    // Started last, so the full-screen record above has no second writer beside it. From here the
    // thread owns the damage connection and closes it in Run.
    m_thread = std::thread(&DamageRingWriter::Run, this, display, damage, damageEvent);
    return true;
}

// Also the cleanup of a half-finished Start, and harmless when repeated: each resource is tested
// and then reset. The join comes before the unmapping and closing because Run writes through
// m_pBase and polls m_nWakeFd.
void DamageRingWriter::Stop()
{
    if (m_thread.joinable()) {
        m_bQuit = true;
        const std::uint64_t one = 1;
        (void)!write(m_nWakeFd, &one, sizeof one);
        m_thread.join();
    }
    if (m_nWakeFd >= 0)
        close(m_nWakeFd);
    m_nWakeFd = -1;
    if (m_pBase)
        munmap(m_pBase, m_nSize);
    m_pBase = nullptr;
    if (m_nFd >= 0)
        close(m_nFd);
    m_nFd = -1;
}

void DamageRingWriter::Run(void* opaque, unsigned long damage, int damageEvent)
{
    Display* display = static_cast<Display*>(opaque);
    // The grabs get a connection of their own, opened in this thread, so their replies do not mix
    // with the damage events.
    XScreenConnection connection;
    XShmGrabber grabber;
    const bool grabbing = connection.Open(DisplayString(display)) && grabber.Init(connection);
    const ScreenRect screen { 0, 0, m_nWidth, m_nHeight };
    const std::size_t stride = std::size_t(m_nWidth) * m_nBytesPerPixel;
    pollfd fds[2] = { { ConnectionNumber(display), POLLIN, 0 }, { m_nWakeFd, POLLIN, 0 } };
    while (!m_bQuit && grabbing) {
        CRegion batch;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != damageEvent + XDamageNotify)
                continue;
            const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
            // Width and height become exclusive right and bottom edges. The clip to the size taken
            // in Start keeps the grabs inside the mapped framebuffer.
            const ScreenRect r = ScreenRect { notify.area.x, notify.area.y, notify.area.x + notify.area.width,
                                              notify.area.y + notify.area.height }
                                     .Intersect(screen);
            if (!r.IsEmpty())
                batch = batch.Union(CRegion(r));
        }
        if (!batch.IsEmpty()) {
            // Each rectangle costs a round trip to the server: scattered ones become
            // their bounding box when it is not much larger (a moved window and the
            // strip it uncovered are one copy, not several).
            std::int64_t area = 0;
            for (const ScreenRect& r : batch.Rects())
                area += r.Area();
            // Two 100 × 100 areas with a 50-pixel gap between them have a 250 × 100 box: 25000 is
            // within 2 × 20000, so one grab covers both. Two 10 × 10 areas in opposite corners of
            // a 100 × 100 box stay apart, as 10000 exceeds 400.
            if (batch.RectCount() > kMaxRecordsPerBatch || batch.BoundingBox().Area() <= 2 * area)
                batch = CRegion(batch.BoundingBox());
            // Pixels first, then the record that announces them.
            for (const ScreenRect& r : batch.Rects()) {
                grabber.Grab(r, m_pBase + kFramebufferOffset, stride);
                WriteRecord(m_pBase, { kFill, r.left, r.top, r.right, r.bottom, 0, 0 });
                ++m_nRecords;
            }
            if (m_onRecords)
                m_onRecords();
        }
        if (m_bQuit)
            break;
        // The loop above has emptied Xlib's own queue, which matters because poll sees only the
        // socket and not events already buffered. Stop's write to the eventfd ends the wait at
        // once; otherwise it lasts at most a second.
        if (poll(fds, 2, 1000) < 0)
            break;
    }
    XDamageDestroy(display, damage);
    XCloseDisplay(display);
}
