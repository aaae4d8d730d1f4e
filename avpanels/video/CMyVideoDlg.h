#pragma once
// The picture window of a video tile (template 108): the media client draws
// the stream into it through its bridge, or it shows a still picture. A
// right click asks the video window for its context menu.

#include "CDialogBase.h"
#include "MediaWindowBridge.h"
#include "StillPicture.h"

#include <memory>

class IMeetingCore;

// Posted by the picture window to its video window (wParam 0, lParam 0).
constexpr UINT WM_VIDEO_CONTEXTMENU = 0x1F5E; // WM_USER + 7006

class CMyVideoDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 108;

    explicit CMyVideoDlg(IMeetingCore& core, QWidget* parent = nullptr);
    ~CMyVideoDlg() override;

    // The window as the media client sees it.
    IMediaWindow* GetMediaWindow() const { return m_pBridge.get(); }
    MediaWindowBridge* Bridge() const { return m_pBridge.get(); }

    // An empty path goes back to live video.
    void SetPicture(const QString& path);
    QString GetPicture() const { return m_Picture.Path(); }
    // Where the picture was last drawn.
    QRect PictureRect() const { return m_rcPicture; }

protected:
    bool OnInitDialog() override;
    void OnCancel() override {}
    void OnOK() override {}
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<MediaWindowBridge> m_pBridge;
    StillPicture m_Picture;
    QRect m_rcPicture;
};
