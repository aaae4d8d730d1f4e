#pragma once
// The chat area of the meeting window (template 156): a tab for the public
// pane and one per private partner, each pane showing plain "name: text"
// lines, and one input line that raises the send signal with the chat record
// of the current pane. The window gives it received lines (OnChatMessage)
// and opens private panes (OpenPrivateChat); nothing here talks to a server.

#include "AMFVariant.h"
#include "CDialogBase.h"
#include "CSignal.h"
#include "CSignalReceiver.h"
#include "Colorref.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QTabBar;
class QPlainTextEdit;

class CExchangeAreaDlg : public CDialogBase, public CSignalReceiver
{
    Q_OBJECT
public:
    static constexpr int IDD = 156;
    enum : int { IDC_PUBLIC_PANE = 1500, IDC_CHAT_TABS = 1501, IDC_CHAT_INPUT = 1502, IDC_CHAT_SEND = 1503 };
    // Largest line the input takes, in characters.
    static constexpr int kMaxInputLength = 4096;
    // Lines a pane keeps; the oldest go first, so a flood cannot grow a pane without end.
    static constexpr int kMaxPaneLines = 5000;

    explicit CExchangeAreaDlg(QWidget* parent = nullptr);
    ~CExchangeAreaDlg() override;

    // A chat record: type 0 to the public pane, type 2 to the private pane of
    // its partner (opened when needed; blinking while not selected), type 1
    // ignored. The partner is "toID" in the local echo of an own line and
    // "meetbuddyID", the sender, in a received one.
    void OnChatMessage(const AMFVariant& record);
    // Opens or selects that user's private pane.
    void OpenPrivateChat(uint32_t userId);
    // Appends `text` as a notice line to the public pane; nothing is sent.
    // The first argument is not used (the sender's name of older callers).
    void ShowNotice(const QString& unused, const QString& text);
    // The public input and every private pane's input follow their rights.
    void EnablePublicChat(bool enable);
    bool PublicChatEnabled() const { return m_bPublicChatEnabled; }
    void EnablePrivateChat(bool enable);
    bool PrivateChatEnabled() const { return m_bPrivateChatEnabled; }
    void ApplyLanguage() override;

    // Sends the input line to the current pane's partner; an empty line or a
    // disabled pane sends nothing.
    void SendInput();
    // 0 for the public pane, else the private partner's id.
    uint32_t CurrentPartner() const;
    void SelectPane(uint32_t partner);
    // The lines shown in a pane (0 the public pane), oldest first.
    QStringList Lines(uint32_t partner) const;
    // How many lines a pane has shown since it opened, the dropped oldest
    // included. Lines reach the pane's view together at the next turn of the
    // event loop (before the area exists: counted at once, shown once made).
    int64_t ShownLineCount(uint32_t partner) const;
    std::vector<uint32_t> PrivatePartners() const;
    bool IsPaneBlinking(uint32_t partner) const;
    QString PaneTitle(uint32_t partner) const;
    // The notice lines shown so far, oldest first.
    const QStringList& Notices() const { return m_notices; }

    // The chat record of a line the user sends: {"message", "messageformat",
    // "messagetype" (0 public, 2 private), "toID"}.
    CSignal1<AMFVariant> m_sigSend;

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;
    // Enter sends the line; neither key ends the area, which is no dialog of its own.
    void OnOK() override {}
    void OnCancel() override {}

private:
    struct WaitingLine
    {
        QString text;
        std::optional<COLORREF> colour;
        bool counted = false; // given before the view existed
    };
    struct Pane
    {
        QPlainTextEdit* view = nullptr;
        QStringList lines;
        int64_t shown = 0;
        // Lines for the view, put in at once at the next turn of the event loop.
        std::vector<WaitingLine> waiting;
        QString title;
        bool blinking = false;
    };

    Pane* FindPane(uint32_t partner);
    const Pane* FindPane(uint32_t partner) const;
    Pane& OpenPane(uint32_t partner, const QString& title);
    void AppendLine(Pane& pane, const QString& line, const std::string& format);
    void ScheduleShow();
    void ShowWaitingLines();
    void ShowWaitingLines(Pane& pane);
    void OnTabChanged(int index);
    void RefreshTabs();
    void RefreshInput();
    QString PartnerName(uint32_t partner) const;

    QTabBar* Tabs() const;
    QPlainTextEdit* PublicPane() const;
    QLineEdit* Input() const;
    QPushButton* SendButton() const;

    Pane m_public;
    // The private panes in the order they were opened (tab order after the public tab).
    std::vector<std::pair<uint32_t, Pane>> m_private;
    QStringList m_notices;
    bool m_bPublicChatEnabled = true;
    bool m_bPrivateChatEnabled = true;
    bool m_bRefreshingTabs = false;
    bool m_bShowQueued = false;
};
