#pragma once
// The window's side of the roll call and the invitations: the attendee's
// countdown on the bus item "NamedMeetingUser" and its answer to the
// chairman, the chairman's result list when the reply time is up, the top
// bar's invite command (the link to copy, or the messenger's contacts), and
// the two gateway call windows (the dial pad and the H.323 call) with the
// call states the server reports. The window owns one and forwards the bus
// row, timer 5, the call invokes and wiring rows 1, 24 and 25.

#include "CSignalReceiver.h"
#include "RollCallResult.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AMFVariant;
class CDialogBase;
class CH323Dlg;
class CMakeCallDlg;
class IMeetingCore;
class CNamedDlg;
class CNamedResultDlg;
class QWidget;
class ServerDoor;

// Takes the top bar's invitation signal itself (a CSignalReceiver).
class CallsController : public CSignalReceiver
{
public:
    // What the controller reads of the meeting, each asked when needed.
    struct Window
    {
        QWidget* owner = nullptr;
        // What the call windows reach of the meeting.
        IMeetingCore* core = nullptr;
        std::function<uint32_t()> chairmanId;
        std::function<uint32_t()> localUserId;
        // Whether the local participant answers roll calls (in the live
        // product only the audience does).
        std::function<bool()> answersRollCall;
        // Started from the messenger: the invite command offers its contacts.
        std::function<bool()> fromMessenger;
        std::function<uint32_t()> localAccountId;
        // The web server as the meeting address names it, "host" or "host:port".
        std::function<std::string()> webHost;
        std::function<std::string()> serial;
    };
    // Runs a modal dialog and returns its result; tests answer in its place.
    using DialogRunner = std::function<int(CDialogBase& dialog)>;

    CallsController(ServerDoor& door, Window window);
    ~CallsController();

    // Bus item "NamedMeetingUser" (sender checked by the dispatch): a
    // countdown opens modeless, so that the hand-over and later items go on;
    // OK reports present to the chairman. A later item replaces an open one.
    void OnRollCallItem(const AMFVariant& item);
    // Timer 5 on the chairman's side: the result list, modeless, centred.
    void ShowRollCallResult(const std::vector<RollCallRow>& rows, int invitedUsers);
    // The result on show, if any, with the rows as they are now.
    void RefreshRollCallResult(const std::vector<RollCallRow>& rows, int invitedUsers);
    // Wiring row 1.
    void Invite();
    // Wiring rows 24 and 25: the call window, made on first use (modeless,
    // centred on the owner), shown and brought to the top.
    void ShowMakeCallDlg();
    void ShowH323Dlg();
    // Null until first shown.
    CMakeCallDlg* MakeCallDlg() const { return m_pMakeCallDlg.get(); }
    CH323Dlg* H323Dlg() const { return m_pH323Dlg.get(); }

    void SetDialogRunner(DialogRunner run) { m_runDialog = std::move(run); }

    // The open countdown (null when none or when it ended).
    CNamedDlg* Countdown() const;
    // The newest result list (null before the first).
    CNamedResultDlg* Result() const;
    QString LastInviteLink() const { return m_strLastLink; }
    // The messenger lines the last invitation wrote.
    int LastMessengerLines() const { return m_nLastLines; }

private:
    void InviteByLink();
    void InviteFromMessenger();

    ServerDoor& m_door;
    Window m_window;
    DialogRunner m_runDialog;
    std::unique_ptr<CNamedDlg> m_pCountdown;
    // Who called the roll call the countdown runs for (its answer's addressee).
    uint32_t m_nRollCallCaller = 0;
    // The newest result: each one stays until its Close frees it, or goes
    // with the window that owns it.
    QPointer<CNamedResultDlg> m_pResult;
    QString m_strLastLink;
    int m_nLastLines = 0;
    std::unique_ptr<CMakeCallDlg> m_pMakeCallDlg;
    std::unique_ptr<CH323Dlg> m_pH323Dlg;
};
