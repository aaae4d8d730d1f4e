#pragma once
// The camera bar under a video picture (template 167): six buttons that move
// the camera while held down, the own camera through the media client, a
// remote one by asking the meeting core. UI thread only.

#include "CDialogBase.h"
#include "CEva.h"
#include "CEvaLayout.h"

class IMeetingCore;

class CCameraBarDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 167;
    enum : int {
        IDC_UP = 1241,
        IDC_DOWN = 1242,
        IDC_LEFT = 1220,
        IDC_RIGHT = 1222,
        IDC_FAR = 1243,
        IDC_NEAR = 1244,
    };

    explicit CCameraBarDlg(IMeetingCore& core, QWidget* parent = nullptr);
    ~CCameraBarDlg() override;

    void SetVideo(int userId, bool isLocal, int videoIndex);
    void RecalcLayout();
    void ApplyLanguage() override;
    // Sends one camera code the way this bar's camera takes it.
    void SendCameraCode(int code);

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;
    void OnCancel() override {}
    void OnOK() override {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CEvaLayout m_Layout;
    CEva m_LayoutTable;
    IMeetingCore& m_core;
    bool m_bLocal = false;
    int m_nUserID = 0;
    int m_nVideoIndex = 0;
};
