#pragma once
// The top bar of the meeting window (template 130). This first form holds the
// exit button and the bar's signals; the menus and the other buttons come with
// the top bar itself.

#include "CDialogBase.h"
#include "CSignal.h"

#include <QString>

#include <cstdint>
#include <string>

class CTopDlg : public CDialogBase, public CSignalReceiver
{
    Q_OBJECT
public:
    static constexpr int IDD = 130;
    enum : int { IDC_CLOSE_SYS = 1070 };

    explicit CTopDlg(QWidget* parent = nullptr);
    ~CTopDlg() override;

    // The tool buttons follow the presence: off until the server admits us.
    void EnableTools(bool enable);
    bool ToolsEnabled() const { return m_bToolsEnabled; }
    // Length and position of the shared media file, for the media panel.
    void SetMediaDuration(int64_t length);
    void SetMediaPosition(int64_t position);
    int64_t MediaDuration() const { return m_nMediaDuration; }
    int64_t MediaPosition() const { return m_nMediaPosition; }

    // What the bar shows of the meeting's state. Kept here until the bar's
    // menus and buttons exist to show it.
    void SetLayoutModeCheck(int mode) { m_nLayoutMode = mode; }
    void SetAutoSendQuestionsCheck(bool on) { m_bAutoSendQuestions = on; }
    void SetWebUserDisplayChecks(bool userList, bool peopleCount)
    {
        m_bShowWebUserList = userList;
        m_bShowWebPeopleCount = peopleCount;
    }
    void SetLiveState(int state) { m_nLiveState = state; }
    void SetServerRecordState(int state) { m_nServerRecordState = state; }
    void SetBackgroundMusicState(bool playing) { m_bBkMusicPlaying = playing; }
    int LayoutModeCheck() const { return m_nLayoutMode; }
    bool AutoSendQuestionsCheck() const { return m_bAutoSendQuestions; }
    bool WebUserListCheck() const { return m_bShowWebUserList; }
    bool WebPeopleCountCheck() const { return m_bShowWebPeopleCount; }
    int LiveState() const { return m_nLiveState; }
    int ServerRecordState() const { return m_nServerRecordState; }
    bool BackgroundMusicPlaying() const { return m_bBkMusicPlaying; }

    // Signals, in the order the meeting window connects them.
    CSignal0 m_sigInvite;
    CSignal0 m_sigLocalRecord;
    CSignal0 m_sigServerRecord;
    CSignal1<bool> m_sigVideoCycle;
    CSignal0 m_sigSettings;
    CSignal1<int> m_sigLayoutMode;
    CSignal1<bool> m_sigChairmanMode;
    CSignal2<bool, bool> m_sigSyncVideoMode;
    CSignal1<int> m_sigRollCall;
    CSignal0 m_sigExit;
    CSignal1<bool> m_sigRoomLocked;
    CSignal1<bool> m_sigAutoSendQuestions;
    CSignal1<int> m_sigLive;
    CSignal1<bool> m_sigTopMost;
    CSignal1<QString> m_sigLocalNotice;
    CSignal0 m_sigChatArea; // declared for the wiring; no control raises it
    CSignal0 m_sigSpeakRequest;
    CSignal0 m_sigEditNickName;
    CSignal0 m_sigControlRequest;
    CSignal2<std::string, bool> m_sigFollow;
    CSignal1<bool> m_sigDualScreen;
    CSignal1<QString> m_sigLanguage;
    CSignal0 m_sigBackgroundMusic;
    CSignal0 m_sigPhoneCall;
    CSignal0 m_sigH323Call;

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;

private:
    bool m_bToolsEnabled = true;
    int64_t m_nMediaDuration = 0;
    int64_t m_nMediaPosition = 0;
    int m_nLayoutMode = 0;
    bool m_bAutoSendQuestions = false;
    bool m_bShowWebUserList = false;
    bool m_bShowWebPeopleCount = false;
    int m_nLiveState = 0;
    int m_nServerRecordState = 0;
    bool m_bBkMusicPlaying = false;
};
