/*
 * Carries video pictures from the threads that deliver them to a Qt widget. PresentVideoFrame and
 * ClearVideo change a pending image under the mutex and queue one ShowPending call, which runs in
 * the bridge's own thread, swaps the pending image with the current one and asks for a repaint.
 * The event filter then paints the current image in place of the view's own painting.
 */
#include "MediaWindowBridge.h"

#include "RtmpClient.h"

#include <QEvent>
#include <QPainter>

#include <cstring>
#include <utility>

MediaWindowBridge::MediaWindowBridge(QWidget* view, HWND receiver, CRtmpClient* client, QObject* parent)
    : QObject(parent), m_view(view), m_receiver(receiver), m_client(client)
{
    if (view != nullptr) {
        view->installEventFilter(this);
    }
}

MediaWindowBridge::~MediaWindowBridge()
{
    // Before anything of ours goes: a frame being handed over still finishes.
    if (m_client != nullptr) {
        m_client->DetachWindow(this);
    }
    if (m_view != nullptr) {
        m_view->removeEventFilter(this);
        // Lets the view repaint itself without the last picture.
        m_view->update();
    }
}

void MediaWindowBridge::PresentVideoFrame(const uint32_t* pixels, int width, int height, int stride)
{
    // A row needs four bytes a pixel, so a 640-pixel picture must have a stride of at least 2560.
    if (pixels == nullptr || width <= 0 || height <= 0 || stride < width * 4) {
        return;
    }
    std::lock_guard lock(m_mutex);
    ++m_presented;
    if (m_pending.width() != width || m_pending.height() != height) {
        m_pending = QImage(width, height, QImage::Format_RGB32);
    }
    if (m_pending.isNull()) {
        return; // out of memory: drop the frame
    }
    const auto* source = reinterpret_cast<const uint8_t*>(pixels);
    // Copied row by row because the source's stride may be longer than the image's own rows.
    for (int row = 0; row < height; ++row) {
        std::memcpy(m_pending.scanLine(row), source + static_cast<size_t>(row) * stride, static_cast<size_t>(width) * 4);
    }
    m_pendingChange = true;
    // At most one call is queued. Pictures arriving before it runs overwrite the pending one, so a
    // slow view skips to the latest.
    if (!m_showQueued) {
        m_showQueued = true;
        QMetaObject::invokeMethod(this, &MediaWindowBridge::ShowPending, Qt::QueuedConnection);
    }
}

void MediaWindowBridge::ClearVideo()
{
    std::lock_guard lock(m_mutex);
    // Once swapped in, the null image makes the event filter leave painting to the view.
    m_pending = QImage();
    m_pendingChange = true;
    if (!m_showQueued) {
        m_showQueued = true;
        QMetaObject::invokeMethod(this, &MediaWindowBridge::ShowPending, Qt::QueuedConnection);
    }
}

void MediaWindowBridge::PostWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (m_receiver != nullptr) {
        PostMessage(m_receiver, message, wParam, lParam);
    }
}

uint64_t MediaWindowBridge::FramesPresented() const
{
    // Counts pictures accepted, including those replaced before they were shown.
    std::lock_guard lock(m_mutex);
    return m_presented;
}

void MediaWindowBridge::ShowPending()
{
    {
        std::lock_guard lock(m_mutex);
        m_showQueued = false;
        if (!m_pendingChange) {
            return;
        }
        m_pendingChange = false;
        // The old picture becomes the buffer of the next frame (it detaches
        // if a caller of CurrentFrame still holds it).
        std::swap(m_current, m_pending);
    }
    if (m_view != nullptr) {
        m_view->update();
    }
    // Emitted after the mutex is released, so a directly connected slot can call FramesPresented
    // without a deadlock.
    Q_EMIT FrameChanged();
}

bool MediaWindowBridge::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view || event->type() != QEvent::Paint || m_current.isNull()) {
        return QObject::eventFilter(watched, event);
    }
    QPainter painter(m_view);
    const QRect area = m_view->rect();
    painter.fillRect(area, Qt::black);
    const bool fits = m_current.width() <= area.width() && m_current.height() <= area.height();
    // A 640 by 480 picture in a 1280 by 720 view is drawn unscaled at 320, 120; with m_enlarge it
    // becomes 960 by 720 at 160, 0. Larger pictures shrink to fit either way.
    const QSize size = !m_enlarge && fits ? m_current.size() : m_current.size().scaled(area.size(), Qt::KeepAspectRatio);
    const QRect target(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
                       size.width(), size.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_current);
    // Stops the event here, or the view's own paint handler would draw over the picture.
    return true;
}
