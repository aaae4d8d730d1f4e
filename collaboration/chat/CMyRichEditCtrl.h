#pragma once
// The chat's rich text box: the receive and send boxes of a chat pane and
// the question dialog's input. It writes and reads the chat's character
// format text, inserts formatted runs, hosts animated pictures as object
// characters, pastes plain text only and tells its owner window about send
// keys, changes and clicks by posted window messages. In a receive box
// (automatic link detection on) web addresses become links that open in the
// browser through OpenExternalUrl, never through a shell.

#include "ChatMessageWalker.h"
#include "ChatPictureObjects.h"
#include "RichEditFormats.h"
#include "TimerHost.h"
#include "WindowMessage.h"

#include <QPointer>
#include <QTextEdit>

#include <cstdint>
#include <vector>

// Posted to the owner window; wParam is the box (except for WM_CHAT_SEND), lParam 0.
constexpr UINT WM_CHAT_TEXTCHANGED = WM_USER + 259;
constexpr UINT WM_CHAT_DRAGDROPDONE = WM_USER + 260;
constexpr UINT WM_CHAT_LBUTTONUP = WM_USER + 261;
constexpr UINT WM_CHAT_SEND = WM_USER + 262;

class CMyRichEditCtrl : public QTextEdit, public TimerHost
{
    Q_OBJECT
public:
    enum Command : int { ID_COPY = 1001, ID_CUT = 1002, ID_PASTE = 1003, ID_CLEAR = 1004, ID_SELECTALL = 1005,
                         ID_CLEARALL = 1006 };
    static constexpr int TIMER_ANIMATION = 1000;
    static constexpr int kAnimationMs = 100;

    explicit CMyRichEditCtrl(QWidget* parent = nullptr);
    ~CMyRichEditCtrl() override;

    void SetOwner(QObject* owner) { m_owner = owner; }
    void SetSendKeyMode(int mode) { m_nSendKeyMode = mode; }
    // Characters the box takes at most; 0 for no limit.
    void SetTextLimit(int characters) { m_nTextLimit = characters; }
    // Paragraphs the box keeps at most (the oldest go first); 0 for no limit.
    void SetParagraphLimit(int paragraphs);
    // Inserts between these two are one edit: views hear of it and the
    // oldest paragraphs are trimmed once, at the end. Pairs may nest.
    void BeginBatch();
    void EndBatch();
    // A receive box lays its paragraphs out only as they come into view:
    // lines that scroll past in a burst are never shaped.
    void LayOutOnlyWhatIsSeen();
    // Shows the last line (laying out what fills the view first, so the end stays the end).
    void ScrollToEnd();
    void SetAutoUrlDetect(bool detect) { m_bAutoUrlDetect = detect; }
    void SetDefaultCharFormat(const CHARFORMAT2W& format);

    // The text with "\r\n" between paragraphs and a blank for each object.
    QString GetText() const;
    // The text with each embedded object's placeholder in its place.
    QString ObjectsToText() const;
    // Empties the box; its objects go with the text.
    void ClearAll();
    static QString CharFormatToText(const CHARFORMAT2W& format);
    static int TextToCharFormat(const QString& text, CHARFORMAT2W& format);
    // Inserts a run in format cf at position (0: the end); with newParagraph
    // the paragraph ends after it in format pf. Returns the run's length.
    long InsertText(const QString& text, const CHARFORMAT2W* cf, const PARAFORMAT2* pf, bool newParagraph,
                    long position);
    // The same with Qt's formats, for callers that keep them ready.
    long InsertText(const QString& text, const QTextCharFormat& format, const QTextBlockFormat* block,
                    bool newParagraph, long position);
    // A received message at the end as one edit: the header paragraph, then
    // the text paragraph of runs and pictures. The box ends on an empty
    // paragraph in the header's form, so the next message's header needs no
    // reformatting.
    void AppendMessage(const QString& header, const QTextCharFormat& headerFormat, const QTextBlockFormat& headerBlock,
                       const std::vector<ChatMessagePiece>& pieces, const QTextCharFormat& textFormat,
                       const QTextBlockFormat& textBlock);
    // Embeds an animated-picture control showing the file, with number as
    // its user value; false when the control cannot be made or loaded.
    bool InsertAnimatedPicture(const QString& path, uint32_t number, bool atEnd);
    // The commands 1001-1006; false for another id.
    bool OnCommand(int id);

    // The embedded objects' user values, first to last.
    std::vector<uint32_t> ObjectValues() const;
    bool IsAnimating() const { return IsTimerRunning(TIMER_ANIMATION); }
    // The address of the link at a point of the viewport; empty when none.
    QString LinkAt(const QPoint& point) const;
    // Opens a link as a click on it does.
    static bool OpenLink(const QString& address);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void OnTimer(int id) override;

private:
    void Notify(UINT message);
    void EnforceTextLimit();
    void TrimParagraphs();
    void InsertWithLinks(QTextCursor& cursor, const QString& text, const QTextCharFormat& base);
    void InsertRun(QTextCursor& cursor, const QString& text, const QTextCharFormat& format);
    enum class PictureResult { Inserted, NoControl, NotLoaded };
    PictureResult InsertPicture(QTextCursor& cursor, const QString& path, uint32_t number);
    // After an insert at the end: the caret of a focused box follows it.
    void FollowInsert(const QTextCursor& user, const QTextCursor& inserted);
    void AnimationStep();
    void DropReleasedObjects();

    ChatPictureObjects* m_pObjects = nullptr;
    QPointer<QObject> m_owner;
    int m_nSendKeyMode = 0;
    int m_nTextLimit = 0;
    bool m_bAutoUrlDetect = false;
    bool m_bEnforcing = false;
    bool m_bChangePosted = false;
    // Trimming removes this part of the limit at once.
    static constexpr int kTrimParts = 10;
    int m_nParagraphLimit = 0;
    int m_nBatchDepth = 0;
    QTextCursor m_batch;
    QPoint m_pressPoint;
};
