#pragma once
// The chat area of the meeting window (template 156): a tab for the public
// conversation and one per private conversation, each showing a chat pane
// (CTextAreaDlg). The window hands it every chat record to show, asks it to
// open private conversations and to show notices, and switches input with
// the chat rights; a tab whose conversation got a line while another tab was
// selected blinks until it is selected. Nothing here talks to a server: the
// panes' send signals come out as m_sigSend.

#include "AMFVariant.h"
#include "CDialogBase.h"
#include "CEvaLayout.h"
#include "CSignal.h"
#include "CSignalReceiver.h"
#include "ChatPictureTable.h"
#include "CTextAreaDlg.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

class CTabCtrlEx;

class CExchangeAreaDlg : public CDialogBase, public CSignalReceiver
{
    Q_OBJECT
public:
    static constexpr int IDD = 156;
    enum : int { IDC_EXCHANGE_TAB = 1194 };
    // The public pane's send box and send button, found from the area by id.
    enum : int { IDC_CHAT_INPUT = CTextAreaDlg::IDC_RICHEDIT_SEND, IDC_CHAT_SEND = CTextAreaDlg::IDC_SEND };
    static constexpr int TIMER_BLINK = 1;
    static constexpr int kBlinkMs = 500;
    // Item data of the public tab, which cannot be closed; a private tab's
    // is its peer's user id, and meetingd gives the first participant id 1,
    // so 1 is a peer like any other here.
    static constexpr uint32_t kPublicTabData = 0;
    // Records and notices kept while the area is not created yet.
    static constexpr size_t kMaxEarlyItems = 1000;

    explicit CExchangeAreaDlg(QWidget* parent = nullptr);
    ~CExchangeAreaDlg() override;

    // The picture table of every pane (borrowed; before Create).
    void SetPictureTable(const ChatPictureTable* pictures) { m_pPictures = pictures; }

    // Type 0 to the public pane; type 2 to the peer's pane ("meetbuddyID",
    // the sender, else "toID" of an own echo), opened when needed; others ignored.
    void OnChatMessage(const AMFVariant& record);
    // Opens and selects a private tab for a participant of the roster unless one is open.
    void OpenPrivateChat(uint32_t userId);
    void ShowNotice(const QString& unused, const QString& text);
    void EnablePublicChat(bool enable);
    bool PublicChatEnabled() const { return m_bPublicChatEnabled; }
    // Every open private pane, and the panes opened later too.
    void EnablePrivateChat(bool enable);
    void ApplyLanguage() override;

    // Sends the selected pane's line; false when nothing was sent.
    bool SendInput();
    // 0 for the public pane, else the selected private peer.
    uint32_t CurrentPartner() const;
    void SelectPane(uint32_t partner);
    // The pane of a conversation (0 the public one); null when none.
    CTextAreaDlg* Pane(uint32_t partner) const;
    CTabCtrlEx* Tabs() const;
    // The lines a pane shows, oldest first ("name: text", notices as they are).
    QStringList Lines(uint32_t partner) const;
    // Lines a pane has shown since it opened, the trimmed oldest included.
    int64_t ShownLineCount(uint32_t partner) const;
    std::vector<uint32_t> PrivatePartners() const;
    bool IsPaneBlinking(uint32_t partner) const;
    QString PaneTitle(uint32_t partner) const;
    const QStringList& Notices() const { return m_notices; }
    // Closes the tab at index as its close button does.
    void CloseTab(int index);
    bool TabHasNoCloseButton(int index) const;

    CSignal1<AMFVariant> m_sigSend;

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;
    void OnTimer(int id) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    struct Conversation
    {
        uint32_t peer = 0;
        std::unique_ptr<CTextAreaDlg> pane;
        // Set while the tab waits to be seen; it stays with the
        // conversation, so it follows its tab when a tab before it closes.
        bool unread = false;
    };
    struct EarlyNotice
    {
        QString text;
    };

    std::unique_ptr<CTextAreaDlg> MakePane();
    Conversation* Find(uint32_t partner);
    const Conversation* Find(uint32_t partner) const;
    int TabIndex(uint32_t partner) const;
    QRect PaneRect() const;
    void OnTabSelected();
    void ShowSelectedPane();
    void ForwardSend(AMFVariant record);

    CEvaLayout m_Layout;
    Conversation m_public;
    std::vector<Conversation> m_private; // in tab order after the public tab
    std::vector<std::variant<AMFVariant, EarlyNotice>> m_early;
    QStringList m_notices;
    const ChatPictureTable* m_pPictures = nullptr;
    bool m_bPublicChatEnabled = true;
    bool m_bPrivateChatEnabled = true;
    bool m_bSelecting = false;
    // Found once: looking a control up by its id reads every child's
    // property, and every received line asks for the current tab.
    mutable QPointer<CTabCtrlEx> m_tabs;
};
