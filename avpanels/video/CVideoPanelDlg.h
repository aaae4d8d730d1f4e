#pragma once
// The video panel of the meeting window (template 134). This first form is
// the empty panel with its signals; the video windows and their tiles come
// with the video panel itself.

#include "CDialogBase.h"
#include "CSignal.h"

class CVideoPanelDlg : public CDialogBase, public CSignalReceiver
{
    Q_OBJECT
public:
    static constexpr int IDD = 134;

    explicit CVideoPanelDlg(QWidget* parent = nullptr);
    ~CVideoPanelDlg() override;

    // The maximise button put the panel back into the window.
    CSignal0 m_sigRelayout;
    // Live user changed (on, user id, camera index).
    CSignal3<bool, int, int> m_sigLiveUser;
    // A video window closed (user id, camera index).
    CSignal2<int, int> m_sigVideoClosed;
    CSignal0 m_sigVideoSettings;
    CSignal0 m_sigSettings;
};
