#pragma once
// One conversation of the chat (template 133): a read-only receive box above
// a send box, a send button and a font button. It builds the chat record of
// a sent line in the chosen character format and shows received lines as a
// header (name and the local time) followed by the text in the sender's
// format, clamped to stay readable, with the pictures of its table.

#include "AMFVariant.h"
#include "CDialogBase.h"
#include "CEvaLayout.h"
#include "CSignal.h"
#include "ChatPictureTable.h"
#include "ChatRecord.h"
#include "RichEditFormats.h"

#include <QDateTime>
#include <QPointer>
#include <QTextFormat>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

class CMyRichEditCtrl;
class QComboBox;
class QPushButton;

class CTextAreaDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 133;
    enum : int {
        IDC_RICHEDIT_RECV = 1007,
        IDC_RICHEDIT_SEND = 1008,
        IDC_FONT = 1009,
        IDC_SEND = 1040,
        IDC_USER_CBX = 1107,
        IDC_FEEDBACK_CBX = 1108,
        IDC_STATIC_FEEDBACK = 1271,
        IDC_STATIC_TOUSER = 1311,
    };
    enum Mode : int { ModePublic = 0, ModeQuestion = 1, ModePrivate = 2 };
    static constexpr int kSendLimit = 1024;
    // The receive box keeps its newest paragraphs only: a flood of lines
    // cannot grow a pane without end.
    static constexpr int kReceiveParagraphs = 10000;
    static constexpr int kMaxLines = 10000;

    // The picture table is borrowed and may be null (no pictures).
    explicit CTextAreaDlg(QWidget* parent = nullptr, const ChatPictureTable* pictures = nullptr);
    ~CTextAreaDlg() override;

    void SetMode(int mode, uint32_t peer);
    int Mode() const { return m_nMode; }
    // The meeting's product type: 1 shows the receiver and feedback boxes in question mode.
    void SetProductType(int productType) { m_nProductType = productType; }
    // The local time of a header; tests fix it.
    void SetClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    void InsertMessage(const AMFVariant& record);
    void InsertNotice(const QString& unused, const QString& notice);
    void EnableInput(bool enable);
    bool InputEnabled() const;
    void ApplyLanguage() override;

    // Sends the send box's line; false when nothing was sent.
    bool Send();
    // What the font dialog chose: face, size and effects, and the colour.
    void ApplyFont(const QFont& font, COLORREF colour);
    const CHARFORMAT2W& SendFormat() const { return m_cfSend; }
    const CHARFORMAT2W& HeaderFormat() const { return m_cfHeader; }
    // The format a received "messageformat" is shown in.
    CHARFORMAT2W ReceivedFormat(const std::string& messageFormat) const;
    static QString HeaderText(const QString& nickname, const QDateTime& time);

    CMyRichEditCtrl* ReceiveBox() const;
    CMyRichEditCtrl* SendBox() const;
    // The lines shown, oldest first, as "name: text" (notices as they are).
    const QStringList& Lines() const { return m_lines; }
    // Lines and notices shown since the pane opened, the trimmed oldest included.
    int64_t ShownCount() const { return m_nShown; }

    // The chat record of each sent line.
    CSignal1<AMFVariant> m_sigSend;
    // The feedback entry chosen (question mode); nothing listens today.
    CSignal1<QString> m_sigFeedback;

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    void ChooseFont();
    void AddLine(const QString& line);
    void ScrollToEndLater();

    CEvaLayout m_Layout;
    uint32_t m_nPeer = 0;
    int m_nMode = ModePublic;
    int m_nProductType = 0;
    CHARFORMAT2W m_cfSend;
    CHARFORMAT2W m_cfHeader;
    PARAFORMAT2 m_pfHeader;
    PARAFORMAT2 m_pfText;
    // The header's and paragraphs' formats in Qt's terms, made once.
    QTextCharFormat m_qtHeader;
    QTextBlockFormat m_qtHeaderBlock;
    QTextBlockFormat m_qtTextBlock;
    // The last received format text and what it became.
    std::string m_receivedFormatText;
    std::optional<QTextCharFormat> m_receivedFormat;
    bool m_bScrollPending = false;
    // The header's time and its text after the nickname.
    QDateTime m_headerTime;
    QString m_headerTimeText;
    const ChatPictureTable* m_pPictures;
    std::function<QDateTime()> m_clock;
    // Found once: looking a control up by its id reads every child's property.
    mutable QPointer<CMyRichEditCtrl> m_receiveBox;
    QStringList m_lines;
    bool m_bInputEnabled = true;
    int64_t m_nShown = 0;
};
