#pragma once
// The chat area of the meeting window (template 156). This first form holds
// the public pane with its notice lines; the chat tabs, the input box and the
// private panes come with the chat area itself.

#include "CDialogBase.h"
#include "CSignalReceiver.h"

#include <QString>
#include <QStringList>

class QTextEdit;

class CExchangeAreaDlg : public CDialogBase, public CSignalReceiver
{
    Q_OBJECT
public:
    static constexpr int IDD = 156;
    enum : int { IDC_PUBLIC_PANE = 1500 };

    explicit CExchangeAreaDlg(QWidget* parent = nullptr);
    ~CExchangeAreaDlg() override;

    // Appends `text` as a notice line to the public pane; nothing is sent.
    // The first argument is not used (the sender's name of older callers).
    void ShowNotice(const QString& unused, const QString& text);
    // The public input and every private pane's input follow their rights.
    void EnablePublicChat(bool enable) { m_bPublicChatEnabled = enable; }
    bool PublicChatEnabled() const { return m_bPublicChatEnabled; }
    void EnablePrivateChat(bool enable) { m_bPrivateChatEnabled = enable; }
    bool PrivateChatEnabled() const { return m_bPrivateChatEnabled; }

    // The notice lines shown so far, oldest first.
    const QStringList& Notices() const { return m_notices; }

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;

private:
    QTextEdit* PublicPane() const;

    QStringList m_notices;
    bool m_bPublicChatEnabled = true;
    bool m_bPrivateChatEnabled = true;
};
