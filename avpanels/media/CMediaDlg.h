#pragma once
// The floating panel with which a participant shares a local audio or video
// file: open (and start), pause/resume, stop, and a slider over the length
// that the media client reports back. The panel emits intents; its owner
// hands them to the media client and reports length and position back
// through SetDuration and SetPosition. Closing only raises m_sigClosed: the
// owner hides the panel, and sharing goes on.

#include "CDialogBase.h"
#include "CEva.h"
#include "CEvaLayout.h"
#include "CSignal.h"
#include "CSignalReceiver.h"
#include "MediaPanelState.h"

#include <QString>

#include <functional>

class CMediaDlg : public CDialogBase, public CSignalReceiver
{
    Q_OBJECT
public:
    static constexpr int IDD = 204;
    enum : int {
        IDC_OPEN = 1069,
        IDC_PLAY = 1070,
        IDC_STOP = 1071,
        IDC_PROGRESS = 1267,
        IDC_NOW_TIME = 1268,
        IDC_END_TIME = 1269,
    };
    static constexpr int kPollTimer = 1;

    explicit CMediaDlg(QWidget* parent = nullptr);

    // The owner could not start the file of m_sigStartShare (empty, damaged,
    // no media in it): the user is told, and the panel is idle again.
    void ShareRefused(const QString& path);
    void SetDuration(int seconds);
    void SetPosition(int seconds);
    void ApplyLanguage() override;

    // Intents, in the media client's terms.
    CSignal1<QString> m_sigStartShare; // the chosen file's full path
    CSignal0 m_sigPauseShare;
    CSignal0 m_sigResumeShare;
    CSignal0 m_sigStopShare;
    CSignal1<int> m_sigSeekShare;      // seconds
    CSignal0 m_sigPollShare;           // every second from open to stop
    CSignal0 m_sigClosed;

    // The open-file chooser: the chosen path or "" (tests replace it). It
    // starts in the home folder with the media filters.
    std::function<QString(QWidget* owner)> m_chooseFile;

    bool m_bPlaying = false;
    int m_nDuration = 0;

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    void OnTimer(int id) override;

private:
    void OnOpen();
    void OnPlay();
    void OnStop();
    void OnSliderMoved(int position);
    void ShowState();
    void RecalcLayout();

    MediaPanelState m_state;
    CEvaLayout m_Layout;
    CEva m_LayoutTable;
};
