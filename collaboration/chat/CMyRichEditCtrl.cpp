#include "CMyRichEditCtrl.h"

#include "ChatFormatStyle.h"
#include "ChatFormatText.h"
#include "ChatLinkFinder.h"
#include "ChatLogLayout.h"
#include "ChatMessageWalker.h"
#include "ChatSendKeys.h"
#include "ComCreate.h"
#include "ExternalUrl.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <set>
#include <utility>

namespace {

// Calls fn(position, format) for every object character of the document.
template <class Function>
void ForEachObject(const QTextDocument* document, Function fn)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!fragment.isValid() || format.objectType() != ChatPictureObjects::kObjectType)
                continue;
            const QString text = fragment.text();
            for (qsizetype i = 0; i < text.size(); ++i)
                if (text[i] == QChar::ObjectReplacementCharacter)
                    fn(fragment.position() + static_cast<int>(i), format);
        }
    }
}

} // namespace

CMyRichEditCtrl::CMyRichEditCtrl(QWidget* parent) : QTextEdit(parent), m_pObjects(new ChatPictureObjects(this))
{
    setAcceptRichText(false);
    setMouseTracking(true);
    document()->documentLayout()->registerHandler(ChatPictureObjects::kObjectType, m_pObjects);
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        EnforceTextLimit();
        // One notice per turn of the event loop: a burst of inserted lines
        // would otherwise queue one message per edit for an owner that only
        // needs to know the text changed.
        if (std::exchange(m_bChangePosted, true))
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_bChangePosted = false;
                Notify(WM_CHAT_TEXTCHANGED);
            },
            Qt::QueuedConnection);
    });
}

CMyRichEditCtrl::~CMyRichEditCtrl() = default;

void CMyRichEditCtrl::Notify(UINT message)
{
    if (m_owner)
        PostMessage(m_owner, message, message == WM_CHAT_SEND ? 0 : reinterpret_cast<WPARAM>(this), 0);
}

void CMyRichEditCtrl::SetParagraphLimit(int paragraphs)
{
    m_nParagraphLimit = std::max(0, paragraphs);
    // A capped box keeps no undo history, which would hold every line it lost.
    if (m_nParagraphLimit > 0)
        document()->setUndoRedoEnabled(false);
    TrimParagraphs();
}

void CMyRichEditCtrl::TrimParagraphs()
{
    if (m_nParagraphLimit <= 0 || document()->blockCount() <= m_nParagraphLimit)
        return;
    // The oldest paragraphs go a tenth of the limit at a time: trimming
    // after every line costs more than inserting it. One removal up to the
    // first kept paragraph, found by number: the document's own cap walks
    // there a paragraph at a time. Without undo the document releases the
    // removed text's storage when the edit ends.
    const int keep = std::max(1, m_nParagraphLimit - m_nParagraphLimit / kTrimParts);
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setPosition(document()->findBlockByNumber(document()->blockCount() - keep).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

void CMyRichEditCtrl::BeginBatch()
{
    if (m_nBatchDepth++ == 0) {
        m_batch = QTextCursor(document());
        m_batch.beginEditBlock();
    }
}

void CMyRichEditCtrl::EndBatch()
{
    if (m_nBatchDepth <= 0 || --m_nBatchDepth > 0)
        return;
    m_batch.endEditBlock();
    m_batch = QTextCursor();
    TrimParagraphs();
}

void CMyRichEditCtrl::LayOutOnlyWhatIsSeen()
{
    if (qobject_cast<ChatLogLayout*>(document()->documentLayout()))
        return;
    auto* layout = new ChatLogLayout(document());
    // The pictures' handler belongs to the layout that draws them.
    layout->registerHandler(ChatPictureObjects::kObjectType, m_pObjects);
    document()->setDocumentLayout(layout);
}

void CMyRichEditCtrl::ScrollToEnd()
{
    if (auto* layout = qobject_cast<ChatLogLayout*>(document()->documentLayout()))
        layout->LayOutTail(viewport()->height());
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void CMyRichEditCtrl::SetDefaultCharFormat(const CHARFORMAT2W& format)
{
    const QTextCharFormat qtFormat = ChatFormatStyle::ToQt(format);
    QFont font = document()->defaultFont();
    if (qtFormat.hasProperty(QTextFormat::FontFamilies))
        font.setFamilies(qtFormat.fontFamilies().toStringList());
    if (qtFormat.hasProperty(QTextFormat::FontPointSize))
        font.setPointSizeF(qtFormat.fontPointSize());
    document()->setDefaultFont(font);
    setCurrentCharFormat(qtFormat);
}

void CMyRichEditCtrl::EnforceTextLimit()
{
    if (m_nTextLimit <= 0 || m_bEnforcing)
        return;
    const int length = document()->characterCount() - 1;
    if (length <= m_nTextLimit)
        return;
    // What goes past the limit is cut from the end, where typing and pasting put it.
    m_bEnforcing = true;
    QTextCursor cursor(document());
    cursor.setPosition(m_nTextLimit);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_bEnforcing = false;
}

QString CMyRichEditCtrl::GetText() const
{
    QString text = document()->toPlainText();
    text.replace(QChar::ObjectReplacementCharacter, u' ');
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

QString CMyRichEditCtrl::ObjectsToText() const
{
    QString text;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block != document()->begin())
            text += QStringLiteral("\r\n");
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const bool object = fragment.charFormat().objectType() == ChatPictureObjects::kObjectType;
            const uint32_t value = static_cast<uint32_t>(fragment.charFormat().property(ChatPictureObjects::kUserValue).toULongLong());
            for (const QChar c : fragment.text()) {
                if (c == QChar::ObjectReplacementCharacter)
                    text += object ? ChatMessageWalker::Placeholder(value) : QStringLiteral(" ");
                else if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                    text += QStringLiteral("\r\n");
                else if (c == QChar::Nbsp)
                    text += u' ';
                else
                    text += c;
            }
        }
    }
    return text;
}

std::vector<uint32_t> CMyRichEditCtrl::ObjectValues() const
{
    std::vector<uint32_t> values;
    ForEachObject(document(), [&](int, const QTextCharFormat& format) {
        values.push_back(static_cast<uint32_t>(format.property(ChatPictureObjects::kUserValue).toULongLong()));
    });
    return values;
}

void CMyRichEditCtrl::ClearAll()
{
    clear();
    m_pObjects->KeepOnly({});
}

QString CMyRichEditCtrl::CharFormatToText(const CHARFORMAT2W& format)
{
    return ChatFormatText::Write(format);
}

int CMyRichEditCtrl::TextToCharFormat(const QString& text, CHARFORMAT2W& format)
{
    ChatFormatText::Read(text, format);
    return 0;
}

long CMyRichEditCtrl::InsertText(const QString& text, const CHARFORMAT2W* cf, const PARAFORMAT2* pf,
                                 bool newParagraph, long position)
{
    const QTextCharFormat format = cf ? ChatFormatStyle::ToQt(*cf) : currentCharFormat();
    if (!pf)
        return InsertText(text, format, nullptr, newParagraph, position);
    const QTextBlockFormat block = ChatFormatStyle::ToQt(*pf);
    return InsertText(text, format, &block, newParagraph, position);
}

long CMyRichEditCtrl::InsertText(const QString& text, const QTextCharFormat& format, const QTextBlockFormat* block,
                                 bool newParagraph, long position)
{
    const QTextCursor user = textCursor();
    QString run = text;
    if (run.contains(u'\r')) {
        run.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        run.replace(u'\r', u'\n');
    }
    QTextCursor cursor(document());
    // Placed inside the edit: outside one, a cursor lays its paragraph out
    // to know its x.
    cursor.beginEditBlock();
    const int end = document()->characterCount() - 1;
    cursor.setPosition(position <= 0 || position > end ? end : static_cast<int>(position));
    // An empty run only ends its paragraph.
    InsertRun(cursor, run, format);
    if (newParagraph) {
        if (block)
            cursor.setBlockFormat(*block);
        // The next paragraph starts as this one, in the run's format; naming
        // both spares the cursor looking them up.
        cursor.insertBlock(block ? *block : cursor.blockFormat(), format);
    }
    // The trim is part of the same edit: the views hear of one change.
    TrimParagraphs();
    cursor.endEditBlock();
    FollowInsert(user, cursor);
    return static_cast<long>(text.size());
}

void CMyRichEditCtrl::AppendMessage(const QString& header, const QTextCharFormat& headerFormat,
                                    const QTextBlockFormat& headerBlock, const std::vector<ChatMessagePiece>& pieces,
                                    const QTextCharFormat& textFormat, const QTextBlockFormat& textBlock)
{
    const QTextCursor user = textCursor();
    // Placed by position inside the edit: moving to the end would lay the
    // document out first, and a cursor outside an edit lays its paragraph
    // out to know its x.
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setPosition(document()->characterCount() - 1);
    // Only a box that ended otherwise (empty, or after a notice) reformats
    // its last paragraph.
    if (cursor.blockFormat() != headerBlock)
        cursor.setBlockFormat(headerBlock);
    InsertRun(cursor, header, headerFormat);
    cursor.insertBlock(textBlock, textFormat);
    for (const ChatMessagePiece& piece : pieces) {
        if (piece.kind == ChatMessagePiece::Kind::Picture)
            InsertPicture(cursor, piece.text, piece.number);
        else
            InsertRun(cursor, piece.text, textFormat);
    }
    // The paragraph ends even after a picture, so the next header starts on a line of its own.
    cursor.insertBlock(headerBlock, textFormat);
    // The trim is part of the same edit: the views hear of one change.
    TrimParagraphs();
    cursor.endEditBlock();
    FollowInsert(user, cursor);
}

void CMyRichEditCtrl::FollowInsert(const QTextCursor& user, const QTextCursor& inserted)
{
    // Where the user's caret was, it follows the new text; a selection stays.
    // A box the user is not in keeps its caret where it is: moving it costs
    // a layout pass per run, and nobody sees that caret.
    if (!user.hasSelection()) {
        if (hasFocus())
            setTextCursor(inserted);
    } else {
        QTextCursor restored(document());
        restored.setPosition(user.anchor());
        restored.setPosition(user.position(), QTextCursor::KeepAnchor);
        setTextCursor(restored);
    }
}

void CMyRichEditCtrl::InsertRun(QTextCursor& cursor, const QString& text, const QTextCharFormat& format)
{
    if (text.isEmpty())
        return;
    if (m_bAutoUrlDetect)
        InsertWithLinks(cursor, text, format);
    else
        cursor.insertText(text, format);
}

void CMyRichEditCtrl::InsertWithLinks(QTextCursor& cursor, const QString& text, const QTextCharFormat& base)
{
    // Each link goes in with its own format as it is inserted, rather than
    // being found and formatted again afterwards.
    qsizetype done = 0;
    for (const ChatLink& link : ChatLinkFinder::Find(text)) {
        const qsizetype start = static_cast<qsizetype>(link.start);
        if (start > done)
            cursor.insertText(text.mid(done, start - done), base);
        QTextCharFormat format = base;
        format.setAnchor(true);
        format.setAnchorHref(link.address);
        format.setFontUnderline(true);
        cursor.insertText(text.mid(start, static_cast<qsizetype>(link.length)), format);
        done = start + static_cast<qsizetype>(link.length);
    }
    if (done < text.size())
        cursor.insertText(text.mid(done), base);
}

bool CMyRichEditCtrl::InsertAnimatedPicture(const QString& path, uint32_t number, bool atEnd)
{
    QTextCursor cursor = textCursor();
    if (atEnd)
        cursor.movePosition(QTextCursor::End);
    const PictureResult result = InsertPicture(cursor, path, number);
    if (result != PictureResult::Inserted) {
        // A picture that does not load takes the selection's place all the same.
        if (result == PictureResult::NotLoaded)
            textCursor().removeSelectedText();
        return false;
    }
    if (atEnd)
        setTextCursor(cursor);
    return true;
}

CMyRichEditCtrl::PictureResult CMyRichEditCtrl::InsertPicture(QTextCursor& cursor, const QString& path, uint32_t number)
{
    ComPtr<IFerloObject> control;
    if (CoCreateInstance(CLSID_FerloObject, nullptr, CLSCTX_INPROC_SERVER, IID_IFerloObject, control.AsOut()) != S_OK
        || !control)
        return PictureResult::NoControl;
    if (control->LoadImage(path.toStdU16String().c_str()) != S_OK)
        return PictureResult::NotLoaded;
    QTextCharFormat format;
    format.setObjectType(ChatPictureObjects::kObjectType);
    format.setProperty(ChatPictureObjects::kObjectKey, m_pObjects->Add(std::move(control)));
    format.setProperty(ChatPictureObjects::kUserValue, static_cast<qulonglong>(number));
    // Below the baseline, as the pictures sat in the old box.
    format.setVerticalAlignment(QTextCharFormat::AlignBottom);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
    if (!IsAnimating())
        SetTimer(TIMER_ANIMATION, kAnimationMs);
    return PictureResult::Inserted;
}

void CMyRichEditCtrl::OnTimer(int id)
{
    if (id == TIMER_ANIMATION)
        AnimationStep();
}

void CMyRichEditCtrl::DropReleasedObjects()
{
    std::set<int> alive;
    ForEachObject(document(), [&](int, const QTextCharFormat& format) {
        alive.insert(format.intProperty(ChatPictureObjects::kObjectKey));
    });
    m_pObjects->KeepOnly(alive);
}

void CMyRichEditCtrl::AnimationStep()
{
    // Pictures whose characters left the box (cleared, or trimmed from the
    // top of a full receive box) are released first.
    DropReleasedObjects();
    bool animated = false;
    for (const int key : m_pObjects->Keys()) {
        IFerloObject* control = m_pObjects->Find(key);
        VARIANT_BOOL isAnimated = VARIANT_FALSE;
        if (control && control->IsAnimatedGIF(&isAnimated) == S_OK && isAnimated) {
            control->DrawGIF();
            animated = true;
        }
    }
    if (animated)
        viewport()->update();
    else
        KillTimer(TIMER_ANIMATION);
}

bool CMyRichEditCtrl::OnCommand(int id)
{
    switch (id) {
    case ID_COPY: copy(); return true;
    case ID_CUT: cut(); return true;
    case ID_PASTE: paste(); return true;
    case ID_CLEAR:
    case ID_CLEARALL: ClearAll(); return true;
    case ID_SELECTALL: selectAll(); return true;
    default: return false;
    }
}

void CMyRichEditCtrl::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || isReadOnly()) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    const bool ctrlOrShift = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (ChatSendKeys::EnterAction(m_nSendKeyMode, ctrlOrShift) == ChatSendKeys::Action::Send) {
        Notify(WM_CHAT_SEND);
        event->accept();
        return;
    }
    // A line break is a paragraph break, read back as "\r\n" (Shift+Enter
    // would otherwise give Qt's line separator).
    textCursor().insertBlock();
    event->accept();
}

bool CMyRichEditCtrl::canInsertFromMimeData(const QMimeData* source) const
{
    return source && source->hasText();
}

void CMyRichEditCtrl::insertFromMimeData(const QMimeData* source)
{
    // Formatted text and pictures paste as their plain text only.
    if (source && source->hasText())
        textCursor().insertText(source->text(), currentCharFormat());
}

void CMyRichEditCtrl::dropEvent(QDropEvent* event)
{
    QTextEdit::dropEvent(event);
    Notify(WM_CHAT_DRAGDROPDONE);
}

QString CMyRichEditCtrl::LinkAt(const QPoint& point) const
{
    if (!m_bAutoUrlDetect)
        return {};
    // Found through the layout's hit test alone: QTextEdit::anchorAt looks
    // for the paragraph by asking every paragraph from the first for its
    // rectangle, which lays out the whole box on each move of the pointer.
    const QPointF content(point.x() + horizontalScrollBar()->value(), point.y() + verticalScrollBar()->value());
    const int position = document()->documentLayout()->hitTest(content, Qt::ExactHit);
    if (position < 0)
        return {};
    const QTextBlock block = document()->findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.isValid() && position >= fragment.position() && position < fragment.position() + fragment.length())
            return fragment.charFormat().anchorHref();
    }
    return {};
}

bool CMyRichEditCtrl::OpenLink(const QString& address)
{
    return OpenExternalUrl(address.toStdString());
}

void CMyRichEditCtrl::mousePressEvent(QMouseEvent* event)
{
    m_pressPoint = event->position().toPoint();
    if (event->button() == Qt::RightButton)
        setFocus(Qt::MouseFocusReason);
    QTextEdit::mousePressEvent(event);
}

void CMyRichEditCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        Notify(WM_CHAT_LBUTTONUP);
        const QPoint point = event->position().toPoint();
        // A click, not the end of a selecting drag, opens the link under it.
        const QString link = LinkAt(point);
        if (!link.isEmpty() && (point - m_pressPoint).manhattanLength() < QApplication::startDragDistance()
            && link == LinkAt(m_pressPoint))
            OpenLink(link);
    }
    QTextEdit::mouseReleaseEvent(event);
}

void CMyRichEditCtrl::mouseMoveEvent(QMouseEvent* event)
{
    viewport()->setCursor(LinkAt(event->position().toPoint()).isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
    QTextEdit::mouseMoveEvent(event);
}
