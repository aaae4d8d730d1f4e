#pragma once
// The bottom bar of the meeting window (template 131): meeting name,
// microphone and speaker with the level bar and volume slider, the meeting
// clock, the live state, the status line and the text-chat button with its
// placement menu. Everything runs on the UI thread.

#include "BottomBarText.h"
#include "CDialogBase.h"
#include "CEvaLayout.h"
#include "CSignal.h"

#include <QString>

#include <functional>

class QMenu;
class CRtmpAudioDevice;
class IMeetingCore;

class CBottomDlg : public CDialogBase, public CSignalReceiver
{
    Q_OBJECT
public:
    static constexpr int IDD = 131;
    enum : int {
        IDC_MEETING_NAME = 1365,
        IDC_ROOM_INFO = 1069,
        IDC_TEXT_CHAT = 1039,
        IDC_MIC_LEVEL = 1284,
        IDC_VOLUME = 1298,
        IDC_MIC = 1071,
        IDC_SPEAKER = 1072,
        IDC_START_TIME = 1073,
        IDC_END_TIME = 1074,
        IDC_LIVE_STATUS = 1075,
    };
    enum : int { ID_CHAT_LEFT_SIDE = 33033, ID_CHAT_BOTTOM = 33034 };
    // A notice on the status line goes after half a minute unless something
    // newer (an upload's next progress) replaces it first.
    enum : int { ID_STATUS_TIMER = 1 };
    static constexpr int kStatusLifetimeMs = 30000;
    // The text-chat button's arrow: its right-most pixels open the menu.
    static constexpr int kArrowWidth = 20;

    // The core gives the meeting's feature switches, the media client's
    // audio device and the uploads' progress; it outlives the bar.
    explicit CBottomDlg(const IMeetingCore& core, QWidget* parent = nullptr);
    ~CBottomDlg() override;

    // Besides the chat button and its menu, the texts that show a state
    // (status line, clock, live state) are formed again in the new language.
    void ApplyLanguage() override;
    void RecalcLayout();

    // Given as an entry of the UI-text table (g_<key>), the line follows a
    // language switch; any other text stays as given.
    void SetStatusText(const QString& text);
    QString StatusText() const;
    void SetMicLevel(int level);
    // The volume slider from the audio device.
    void SyncVolume();
    void SetClockText(int first, int second);
    void SetLiveState(int state);
    void SetMeetingName(const QString& name);
    void ShowUploadProgress(int transferId);

    // The buttons' actions (also what a click does).
    void OnMicButton();
    void OnSpeakerButton();
    // x: where the button was pressed, in its own coordinates.
    void OnTextChatButton(int x);
    void OnChatMenuCommand(int command);
    void OnVolumeSlider(int position);

    bool m_bMicMuted = false;
    bool m_bSpeakerMuted = false;
    // The local participant listens only (role 2): no text-chat button.
    bool m_bLocalUserAudit = false;

    CSignal0 m_sigTextChat;
    CSignal1<int> m_sigChatPlacement; // 0 left side, 1 bottom

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;
    void OnTimer(int id) override;

private:
    CRtmpAudioDevice* AudioDevice() const;
    void SetItemText(int id, const QString& text);
    QString ItemText(int id) const;
    void ShowStatus();
    int TextWidth(int id, const QString& text) const;

    const IMeetingCore& m_core;
    CEvaLayout m_Layout;
    QMenu* m_pChatMenu = nullptr;
    QString m_strMeetingName;
    QString m_strClockFirst;
    QString m_strClockSecond;
    // What the state texts were made from, to make them again in another language.
    std::function<QString()> m_statusText;
    int m_nClockFirst = 0;
    int m_nClockSecond = 0;
    bool m_bClockShown = false;
    int m_nLiveState = -1; // none shown yet
};
