#pragma once
// The top bar of the meeting window (template 130): twelve buttons, seven
// popup menus and the bar's signals. Each button opens a menu under itself or
// raises a signal; the bar sends nothing itself: the meeting window acts on
// its signals, and the chairman request goes to the meeting core. The bar
// reads the meeting's features and modes through the core; the meeting
// window feeds the display state back through the setters. The chairman, apply-chairman and tools menus live in
// CTopDlgMenus.cpp.

#include "CDialogBase.h"
#include "CEva.h"
#include "CEvaLayout.h"
#include "CSignal.h"
#include "FollowCommand.h"
#include "IMenuPainter.h"
#include "TopBarLayout.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class CToolTipCtrlEx;
class IMeetingCore;
class QMenu;

class CTopDlg : public CDialogBase, public CSignalReceiver, public IMenuPainter
{
    Q_OBJECT
public:
    static constexpr int IDD = 130;
    enum : int {
        IDC_LIVE = 1000,
        IDC_SPEAK = 1015,
        IDC_RECORD = 1023,
        IDC_CHAIRMAN = 1024,
        IDC_SETTINGS = 1028,
        IDC_LAYOUT = 1031,
        IDC_LANGUAGE = 1032,
        IDC_TIME = 1069,
        IDC_CLOSE_SYS = 1070,
        IDC_MUSIC = 1071,
        IDC_CONTROL = 1073,
        IDC_TOOLS = 1114,
    };

    explicit CTopDlg(IMeetingCore& core, QWidget* parent = nullptr);
    ~CTopDlg() override;

    // --- setters the meeting window calls ---
    void SetLiveState(int state);
    void SetServerRecordState(int state);
    void SetLocalRecordState(bool recording);
    // 0 none, 1 speaking, 2 waiting.
    void SetSpeakState(int state);
    // 0 none, 1 granted, 2 waiting.
    void SetControlState(int state);
    void SetBackgroundMusicState(bool playing);
    void SetChairman(bool chairman);
    // Nine buttons: tools, chairman, layout, settings, record, live, speak, control, language.
    void EnableTools(bool enable);
    void EnableSpeakButton(bool enable);
    void EnableLayoutButton(bool allowed, bool enable = true);
    // 0 data, 1 synthetic, 2 video.
    void SetLayoutModeCheck(int mode);
    void SetFollowLayoutCheck(bool on);
    void SetFollowVideoCheck(bool on);
    void ClearFollowChecks();
    // Passed on to the media-share panel once it exists; nothing before.
    void SetMediaDuration(int64_t seconds, int64_t second = 0);
    void SetMediaPosition(int64_t seconds, int64_t second = 0);
    void ApplyLanguage() override;
    void LayoutButtons();
    void RefreshRecordControls();

    // --- the chairman and tools menus (CTopDlgMenus.cpp) ---
    void SetChairmanModeCheck(bool chairmanMode);
    void SetSyncVideoChecks(bool on, bool automatic);
    void SetLockRoomCheck(bool locked);
    void SetAutoSendQuestionsCheck(bool on);
    void SetWebUserDisplayChecks(bool userList, bool peopleCount);
    void EnableWordCastItem(bool enable);
    void EnableBroadcastItem(bool enable);
    void EnablePrizeItem(bool enable);
    void EnableVideoCycleItem(bool enable);
    void SetRecordRight(bool allowed);
    void OnVideoCycleStarted();
    void OnVideoCycleStopped();
    void ApplyMediaShareFeature();
    void ApplyRecordFeature();
    void ApplyVideoCycleFeature();
    void ApplyInviteFeature();
    void ApplySyncVideoFeature();
    void ApplyPhoneCallFeature();
    void ApplyH323Feature();
    void ApplyProductType();

    void OnChairmanButton();
    void OnToolsButton();
    // The chairman, apply-chairman and tools commands (32836-33069).
    void OnMenuCommand(int command);
    // Every command of the bar's menus, as WM_COMMAND brings it.
    void OnCommand(int command);
    // MD5 of the text in UTF-8 as 32 lower-case hex digits.
    static std::string HashPassword(const QString& password);

    // A modal dialog another part of the program builds: run for its command,
    // true for IDOK. value carries what the dialog yields (the roll call's
    // reply time). A command whose dialog is not set stays grey.
    using CommandDialog = std::function<bool(int& value)>;
    void SetCommandDialog(int command, CommandDialog dialog);
    bool HasCommandDialog(int command) const;

    // --- commands nobody listens to yet are grey (CTopDlgWiring.cpp) ---
    // Whether the command's signal has a listener; commands the bar handles itself are.
    bool IsCommandWired(int command);
    // Whether a button that only opens its menu has a wired item in it.
    bool IsButtonWired(int button);
    // Greys the unwired items of a menu, or of every menu; brings back those it greyed once wired.
    void RefreshWiredItems(QMenu* menu);
    void RefreshWiredItems();

    // --- state (tests, gallery, the window) ---
    bool ToolsEnabled() const { return m_bToolsEnabled; }
    int LiveState() const { return m_nLiveState; }
    int ServerRecordState() const { return m_nServerRecordState; }
    int SpeakState() const { return m_nSpeakState; }
    int ControlState() const { return m_nControlState; }
    bool BackgroundMusicPlaying() const { return m_bBkMusicPlaying; }
    bool IsChairman() const { return m_bChairman; }
    bool RecordRight() const { return m_bRecordRight; }
    int LayoutModeCheck() const { return m_nLayoutMode; }
    bool FollowLayoutCheck() const { return m_bFollowLayout; }
    bool FollowVideoCheck() const { return m_bFollowVideo; }
    QString Locale() const { return m_strLocale; }
    // The locale the texts are in now: the language menu's mark follows it.
    void SetLocale(const QString& locale);
    int ChairmanModeCheck() const { return m_bChairmanMode ? 1 : 0; }
    bool LockRoomCheck() const { return m_bRoomLocked; }
    bool AutoSendQuestionsCheck() const { return m_bAutoSendQuestions; }
    bool WebUserListCheck() const { return m_bShowWebUserList; }
    bool WebPeopleCountCheck() const { return m_bShowWebUserCount; }
    bool TopMost() const { return m_bTopMost; }
    bool SpeakButtonEnabled() const { return m_bSpeakButton; }
    bool VideoCycleItemEnabled() const { return m_bVideoCycleItem; }
    bool VideoCycleShownRunning() const { return m_bVideoCycleRunning; }
    bool WordCastItemEnabled() const { return m_bWordCastItem; }
    // The layout text of the last LayoutButtons.
    const std::vector<std::string>& LayoutRows() const { return m_LayoutRows; }
    // The popup of a menu template (162, 229, 230, 32785, 160, 232, 240).
    QMenu* Menu(int templateId) const;
    // The speak button's tip for the current state.
    QString SpeakToolTip() const;
    // The media-share panel: stays null until media sharing exists.
    QWidget* m_pMediaDlg = nullptr;
    bool m_bMediaDlgShown = false;

    // IMenuPainter: only the side band is painted here, in the shadow colour.
    bool PaintFrameBorder(QPainter& painter, const QRect& window) override;
    bool PaintSideBand(QPainter& painter, const QRect& band, int state) override;
    bool PaintClientBackground(QPainter& painter, const QRect& area, const QRect& paintArea) override;
    bool PaintFrameBackground(QPainter& painter, const QRect& window) override;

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
    CSignal2<FollowCommand, bool> m_sigFollow;
    CSignal1<bool> m_sigDualScreen;
    CSignal1<QString> m_sigLanguage;
    CSignal0 m_sigBackgroundMusic;
    CSignal0 m_sigPhoneCall;
    CSignal0 m_sigH323Call;

    void OnSpeakButton();
    void OnLayoutMenu(int command);
    void OnFollowCommand(int command);
    void OnLanguageMenu(int command);

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IMeetingCore& m_core;

    void SkinButtons();
    void LoadMenus();
    void InitLanguageMenu();
    void InitMenuPainter();
    void ApplyMenuLanguage();
    void SetButtonLabel(int id, const QString& text);
    void SetButtonImage(int id, const QString& image);
    void SetButtonPressed(int id, bool pressed);
    void SetLinkText(int id, const QString& normal, const QString& highlight);
    void ShowMenu(int buttonId, int templateId, bool rightAligned = false);
    void RefreshCommandItems();
    void RunCommandDialog(int command);
    void ToggleWebUserDisplay(int command);

    bool m_bToolsEnabled = true;
    int64_t m_nMediaDuration = 0;
    int64_t m_nMediaPosition = 0;
    int m_nLiveState = 0;
    int m_nServerRecordState = 0;
    bool m_bLocalRecording = false;
    int m_nSpeakState = 0;
    int m_nControlState = 0;
    bool m_bBkMusicPlaying = true;
    bool m_bChairman = false;
    bool m_bRecordRight = false;
    int m_nLayoutMode = 1;
    bool m_bFollowLayout = false;
    bool m_bFollowVideo = false;
    bool m_bVideoCycleRunning = false;
    QString m_strLocale;
    bool m_bTopMost = false;
    bool m_bRoomLocked = false;
    bool m_bAutoSendQuestions = true;
    bool m_bShowWebUserList = false;
    bool m_bShowWebUserCount = false;
    bool m_bChairmanMode = false;
    bool m_bLayoutButton = true;
    bool m_bSpeakButton = true;
    bool m_bVideoCycleItem = true;
    bool m_bWordCastItem = true;
    bool m_bBroadcastItem = true;
    bool m_bPrizeItem = true;

    std::map<int, QMenu*> m_Menus; // template id -> the loaded template (owned by the bar)
    QPointer<QMenu> m_pSyncVideoMenu;
    std::map<int, CommandDialog> m_CommandDialogs;
    CToolTipCtrlEx* m_pToolTip = nullptr;
    CEvaLayout m_Layout;
    CEva m_Eva;
    std::vector<std::string> m_LayoutRows;
};
