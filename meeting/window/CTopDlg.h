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
    // Chair, floor, control and rights state the meeting window hands over;
    // stored until the top bar's own issue gives each its look.
    void SetChairman(bool chairman) { m_bChairman = chairman; }
    bool IsChairman() const { return m_bChairman; }
    // 0 request button, 1 speaking, 2 waiting.
    void SetSpeakState(int state) { m_nSpeakState = state; }
    int SpeakState() const { return m_nSpeakState; }
    // 0 normal, 1 holding, 2 waiting.
    void SetControlState(int state) { m_nControlState = state; }
    int ControlState() const { return m_nControlState; }
    // Radio items 32838 (chairman control, mode 1) and 33024 (free mode, 0).
    void SetChairmanModeCheck(int mode) { m_nChairmanModeCheck = mode; }
    int ChairmanModeCheck() const { return m_nChairmanModeCheck; }
    void SetLockRoomCheck(bool locked) { m_bLockRoomCheck = locked; }
    bool LockRoomCheck() const { return m_bLockRoomCheck; }
    void EnableLayoutButton(bool enable) { m_bLayoutButton = enable; }
    bool LayoutButtonEnabled() const { return m_bLayoutButton; }
    void EnableVideoCycleItem(bool enable) { m_bVideoCycleItem = enable; }
    bool VideoCycleItemEnabled() const { return m_bVideoCycleItem; }
    // The rotation command shows its start text again.
    void OnVideoCycleStopped() { m_bVideoCycleRunning = false; }
    bool VideoCycleShownRunning() const { return m_bVideoCycleRunning; }
    void SetVideoCycleShownRunning(bool running) { m_bVideoCycleRunning = running; }
    void EnableSpeakButton(bool enable) { m_bSpeakButton = enable; }
    bool SpeakButtonEnabled() const { return m_bSpeakButton; }
    void EnableWordCastItem(bool enable) { m_bWordCastItem = enable; }
    bool WordCastItemEnabled() const { return m_bWordCastItem; }
    void EnableBroadcastItem(bool enable) { m_bBroadcastItem = enable; }
    bool BroadcastItemEnabled() const { return m_bBroadcastItem; }
    void EnablePrizeItem(bool enable) { m_bPrizeItem = enable; }
    bool PrizeItemEnabled() const { return m_bPrizeItem; }
    void SetRecordRight(bool allowed) { m_bRecordRight = allowed; }
    bool RecordRight() const { return m_bRecordRight; }
    // Following of layout and of video off: the two check marks cleared.
    void ClearFollowChecks() { m_bFollowLayoutCheck = m_bFollowVideoCheck = false; }
    bool FollowLayoutCheck() const { return m_bFollowLayoutCheck; }
    bool FollowVideoCheck() const { return m_bFollowVideoCheck; }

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
    bool m_bChairman = false;
    int m_nSpeakState = 0;
    int m_nControlState = 0;
    int m_nChairmanModeCheck = 0;
    bool m_bLockRoomCheck = false;
    bool m_bLayoutButton = true;
    bool m_bVideoCycleItem = true;
    bool m_bVideoCycleRunning = false;
    bool m_bSpeakButton = true;
    bool m_bWordCastItem = true;
    bool m_bBroadcastItem = true;
    bool m_bPrizeItem = true;
    bool m_bRecordRight = false;
    bool m_bFollowLayoutCheck = false;
    bool m_bFollowVideoCheck = false;
};
