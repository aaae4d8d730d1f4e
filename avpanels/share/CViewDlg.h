#pragma once
// The sharing page's viewer frame (template 207): shows a status text on
// white, or the watched share's picture, which the media client draws into
// it through its media window. While a host share is watched, the frame's
// pointer and keys go to the media client, which passes them to the sharer
// only while this participant has been given control.

#include "CDialogBase.h"
#include "CEva.h"
#include "CEvaLayout.h"

#include <QString>

#include <cstdint>
#include <memory>

class CRtmpClient;
class IMediaWindow;
class MediaWindowBridge;

class CViewDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 207;
    enum : int { IDC_VIEW_STATUS = 1313 };

    explicit CViewDlg(CRtmpClient* client, QWidget* parent = nullptr);
    ~CViewDlg() override;

    void SetShareType(int shareType) { m_nShareType = shareType; }
    void SetHostId(uint32_t hostId) { m_nHostID = hostId; }
    void SetStatusText(const QString& text, bool textMode);

    // The window the media client draws the watched share into.
    IMediaWindow* MediaWindow() const;
    // The picture on show (null while none), for the test host's look.
    QImage CurrentPicture() const;

    bool m_bTextMode = false;
    int m_nShareType = 0;
    uint32_t m_nHostID = 0;

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // While it sends input the frame asks for every key (WM_GETDLGCODE), so
    // Enter, Escape and Tab reach the sharer instead of a dialog manager.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    bool focusNextPrevChild(bool next) override;
    // A frame inside the page: Enter and Escape end nothing.
    void OnOK() override {}
    void OnCancel() override {}

private:
    bool SendsInput() const;
    void SendPointer(QMouseEvent* event);
    void SendKey(QKeyEvent* event, bool down);

    CRtmpClient* m_pClient;
    std::unique_ptr<MediaWindowBridge> m_pBridge;
    CEvaLayout m_Layout;
    CEva m_LayoutTable;
};
