#pragma once
// A widget as a media window. The media client hands frames over on its own
// threads; the bridge keeps only the latest and paints it on the UI thread,
// scaled into the widget keeping its aspect. Window messages the client posts
// go to a receiver through PostMessage: a loaded library cannot post the
// program's Qt events itself.
//
// Destroying the bridge calls CRtmpClient::DetachWindow first, so the client
// never reaches a bridge that is gone.

#include "IMediaWindow.h"
#include "WindowMessage.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <mutex>

class CRtmpClient;

class MediaWindowBridge : public QObject, public IMediaWindow
{
    Q_OBJECT

public:
    // `view` shows the picture (null: frames are only kept); `receiver` gets
    // the posted messages and must outlive the bridge (null: they are
    // dropped); `client` is detached from on destruction (null: none).
    // Made on the UI thread.
    MediaWindowBridge(QWidget* view, HWND receiver, CRtmpClient* client, QObject* parent = nullptr);
    ~MediaWindowBridge() override;
    MediaWindowBridge(const MediaWindowBridge&) = delete;
    MediaWindowBridge& operator=(const MediaWindowBridge&) = delete;

    // IMediaWindow, any thread.
    void PresentVideoFrame(const uint32_t* pixels, int width, int height, int stride) override;
    void ClearVideo() override;
    void PostWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    // UI thread: the picture on show (null after ClearVideo), and how many
    // frames the client handed over in all.
    QImage CurrentFrame() const { return m_current; }
    // False: a picture smaller than the view keeps its own size (a shared
    // window); only a larger one is scaled down to fit. True by default.
    void SetEnlarge(bool enlarge) { m_enlarge = enlarge; }
    uint64_t FramesPresented() const;

Q_SIGNALS:
    // UI thread, once per change shown (frames that came faster are skipped).
    void FrameChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowPending();

    QPointer<QWidget> m_view;
    bool m_enlarge = true;
    HWND m_receiver;
    CRtmpClient* m_client;
    QImage m_current;

    mutable std::mutex m_mutex;
    QImage m_pending; // the latest frame not yet shown (null: clear)
    bool m_pendingChange = false;
    bool m_showQueued = false;
    uint64_t m_presented = 0;
};
