/*
 * Keeps one row of measurements per paragraph and a running sum of where the rows begin, so
 * painting and hit testing find their paragraph by binary search. A change to the document gives
 * the touched rows an estimated height; LayOut later shapes a paragraph on demand and puts the
 * true height in its place. A new height makes the starts below it stale, and EnsureStarts extends
 * them again from the last good one. LayOut has to run before Place, which sets the position of an
 * already shaped paragraph from the current starts.
 */
#include "ChatLogLayout.h"

#include <QFontMetricsF>
#include <QMetaObject>
#include <QPainter>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// The width a paragraph wraps at when the page has none.
constexpr qreal kUnboundedWidth = 1e6;
const QRectF kEverywhere(0, 0, 1e9, 1e9);

} // namespace

ChatLogLayout::ChatLogLayout(QTextDocument* document) : QAbstractTextDocumentLayout(document)
{
    m_rows.resize(static_cast<size_t>(document->blockCount()));
    // One entry more than there are rows: the last one is where the final row ends, which
    // documentSize reads.
    m_starts.resize(m_rows.size() + 1);
    Rebuild(0, document->blockCount() - 1);
}

qreal ChatLogLayout::PageWidth() const
{
    const qreal width = document()->pageSize().width();
    return width > 0 ? width : kUnboundedWidth;
}

qreal ChatLogLayout::LineHeight(const QTextBlock& block) const
{
    // What the last one-line paragraph of this paragraph format measured:
    // asking a paragraph for its character format costs a search of the text.
    auto found = m_lineHeights.find(block.blockFormatIndex());
    // The default font's height stands in until LayOut has measured a one-line paragraph of this
    // format.
    if (found == m_lineHeights.end())
        found = m_lineHeights.emplace(block.blockFormatIndex(), QFontMetricsF(document()->defaultFont()).height()).first;
    return found->second;
}

// Margins by paragraph format, read once per format index. Lead is still the plain top margin here
// and Estimate collapses it; height and laidOut keep their defaults. The reference stays good
// while other formats are added, because map entries do not move.
const ChatLogLayout::Row& ChatLogLayout::Margins(const QTextBlock& block) const
{
    const int index = block.blockFormatIndex();
    auto found = m_margins.find(index);
    if (found == m_margins.end()) {
        const QTextBlockFormat format = block.blockFormat();
        Row margins;
        margins.lead = format.topMargin();
        margins.left = document()->documentMargin() + format.leftMargin() + format.indent() * document()->indentWidth();
        margins.right = document()->documentMargin() + format.rightMargin();
        margins.bottom = format.bottomMargin();
        found = m_margins.emplace(index, margins).first;
    }
    return found->second;
}

// Needs the previous row to be filled in already, since its bottom margin takes part: a top margin
// of 4 below a bottom margin of 6 gives a lead of 6, not 10.
ChatLogLayout::Row ChatLogLayout::Estimate(const QTextBlock& block, const Row* previous) const
{
    Row row = Margins(block);
    if (previous)
        row.lead = std::max(row.lead, previous->bottom);
    const qreal line = LineHeight(block);
    // About half a line's height for a character's width: a long paragraph
    // counts with the lines it will wrap into.
    const qreal width = std::max<qreal>(1, PageWidth() - row.left - row.right);
    // The length counts the paragraph separator, hence the minus one. With 120 characters, a line
    // height of 16 and a width of 400 this is 120 * 16 / 2 / 400 = 2.4, so 3 lines; an empty
    // paragraph still counts as one.
    const qreal lines = std::max<qreal>(1, std::ceil((block.length() - 1) * line / 2 / width));
    row.height = lines * line;
    return row;
}

// Goes from the top down, because each estimate reads the row above it. The old shaping is dropped
// together with the row, so laidOut and the paragraph's layout stay in step.
void ChatLogLayout::Rebuild(int first, int last) const
{
    if (first > last || first < 0)
        return;
    QTextBlock block = document()->findBlockByNumber(first);
    for (int row = first; row <= last && block.isValid(); ++row, block = block.next()) {
        block.clearLayout();
        m_rows[static_cast<size_t>(row)] = Estimate(block, row > 0 ? &m_rows[static_cast<size_t>(row) - 1] : nullptr);
    }
    m_validStarts = std::min(m_validStarts, static_cast<size_t>(first));
}

// Keeps m_rows at one row per paragraph while replacing only the rows the change touched. If an
// edit in row 4 of 10 makes two new paragraphs, count is 12, firstNo 4, lastNo 6 and oldLastNo 6 -
// 2 = 4: one row goes, three come in, and rows 4 to 7 are estimated anew.
void ChatLogLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    const int count = document()->blockCount();
    const int oldCount = static_cast<int>(m_rows.size());
    const QTextBlock first = document()->findBlock(from);
    const QTextBlock last = document()->findBlock(std::max(from, from + charsAdded - 1));
    const int firstNo = first.isValid() ? first.blockNumber() : 0;
    const int lastNo = last.isValid() ? last.blockNumber() : count - 1;
    // Rows after the change are the old ones, moved by the paragraphs it added.
    const int oldLastNo = lastNo - (count - oldCount);
    // The later conditions catch a range that does not map onto the old rows; erasing with it
    // would run backwards or past the end. An oldLastNo of firstNo - 1 is fine and erases nothing.
    const bool whole = (from == 0 && charsRemoved == 0 && charsAdded >= document()->characterCount())
        || !first.isValid() || oldLastNo < firstNo - 1 || oldLastNo >= oldCount;
    if (whole) {
        // The default font or the document's margin may be what changed.
        m_lineHeights.clear();
        m_margins.clear();
        m_rows.assign(static_cast<size_t>(count), Row{});
        m_validStarts = 0;
        Rebuild(0, count - 1);
    } else {
        m_rows.erase(m_rows.begin() + firstNo, m_rows.begin() + oldLastNo + 1);
        m_rows.insert(m_rows.begin() + firstNo, static_cast<size_t>(lastNo - firstNo + 1), Row{});
        // The next row's lead depends on the last changed one.
        Rebuild(firstNo, std::min(lastNo + 1, count - 1));
    }
    m_starts.resize(m_rows.size() + 1);
    Q_EMIT documentSizeChanged(documentSize());
    Q_EMIT update(kEverywhere);
}

// Makes m_starts[0] to m_starts[upTo] valid. m_validStarts counts the good entries, so work
// resumes at the last of them: from a start of 4, a row with lead 6 and height 16 puts the next
// start at 26.
void ChatLogLayout::EnsureStarts(size_t upTo) const
{
    upTo = std::min(upTo, m_rows.size());
    if (m_validStarts == 0) {
        m_starts[0] = document()->documentMargin();
        m_validStarts = 1;
    }
    for (size_t i = m_validStarts - 1; i < upTo; ++i)
        m_starts[i + 1] = m_starts[i] + m_rows[i].lead + m_rows[i].height;
    m_validStarts = std::max(m_validStarts, upTo + 1);
}

// Only the rows above and this row's own lead matter, so the row itself need not be laid out.
qreal ChatLogLayout::Top(int row) const
{
    EnsureStarts(static_cast<size_t>(row));
    return m_starts[static_cast<size_t>(row)] + m_rows[static_cast<size_t>(row)].lead;
}

// The last row that starts at or above y; the gap above a paragraph belongs to that paragraph.
// With starts 4, 26 and 48, y = 30 gives row 1. A y above the first row gives row 0 and one below
// the end gives the last row; -1 means there are no rows.
int ChatLogLayout::RowAt(qreal y) const
{
    if (m_rows.empty())
        return -1;
    EnsureStarts(m_rows.size());
    const auto end = m_starts.begin() + static_cast<std::ptrdiff_t>(m_rows.size());
    const auto after = std::upper_bound(m_starts.begin(), end, y);
    return std::max(0, static_cast<int>(after - m_starts.begin()) - 1);
}

// Here from is the first row whose start is stale, the one below the changed row. The starts are
// cut back on every call, while further notices are merged into the one already queued.
void ChatLogLayout::HeightsChanged(int from) const
{
    m_validStarts = std::min(m_validStarts, static_cast<size_t>(from));
    // Told once, after the paint or the question that laid the rows out.
    if (std::exchange(m_bSizeNoticePending, true))
        return;
    auto* self = const_cast<ChatLogLayout*>(this);
    QMetaObject::invokeMethod(
        self,
        [self] {
            // Cleared before the signals go out, so that a height changed by a receiver queues a
            // notice of its own.
            self->m_bSizeNoticePending = false;
            Q_EMIT self->documentSizeChanged(self->documentSize());
            Q_EMIT self->update(kEverywhere);
        },
        Qt::QueuedConnection);
}

// Shapes a row once; only Rebuild makes it eligible again. The lines are placed relative to the
// paragraph, so later movement of the row needs Place but no new shaping.
bool ChatLogLayout::LayOut(int row, const QTextBlock& block) const
{
    Row& laid = m_rows[static_cast<size_t>(row)];
    if (laid.laidOut)
        return false;
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(block.blockFormat().alignment());
    QTextLayout* layout = block.layout();
    layout->setTextOption(option);
    const qreal width = std::max<qreal>(1, PageWidth() - laid.left - laid.right);
    qreal height = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // The width comes first: a line has no height to add up until it has been filled.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout->endLayout();
    // Later estimates for this paragraph format start from the measured height.
    if (layout->lineCount() == 1)
        m_lineHeights[block.blockFormatIndex()] = height;
    laid.laidOut = true;
    if (height == laid.height)
        return false;
    laid.height = height;
    HeightsChanged(row + 1);
    return true;
}

// Called before each use, because a row above may have changed its height since the last time.
void ChatLogLayout::Place(int row, const QTextBlock& block) const
{
    block.layout()->setPosition(QPointF(m_rows[static_cast<size_t>(row)].left, Top(row)));
}

void ChatLogLayout::draw(QPainter* painter, const PaintContext& context)
{
    const QRectF clip = context.clip.isValid() ? context.clip : QRectF(-1e9, -1e9, 2e9, 2e9);
    int row = RowAt(clip.top());
    if (row < 0)
        return;
    const int count = static_cast<int>(m_rows.size());
    for (QTextBlock block = document()->findBlockByNumber(row); block.isValid() && row < count;
         block = block.next(), ++row) {
        // Asked anew for each row, after the one above was laid out, so a row that true heights
        // pushed out of view is not shaped.
        if (Top(row) > clip.bottom())
            break;
        LayOut(row, block);
        Place(row, block);
        const int position = block.position();
        const int length = block.length();
        QList<QTextLayout::FormatRange> selections;
        for (const Selection& selection : context.selections) {
            // Cuts the selection to this paragraph and makes it relative: for a paragraph at 100
            // with length 20, a selection from 110 to 150 becomes start 10, length 10.
            const int start = std::max(selection.cursor.selectionStart(), position);
            const int end = std::min(selection.cursor.selectionEnd(), position + length);
            if (start >= end)
                continue;
            selections.append({start - position, end - start, selection.format});
        }
        painter->setPen(context.palette.color(QPalette::Text));
        block.layout()->draw(painter, QPointF(), selections, clip);
        if (context.cursorPosition >= position && context.cursorPosition < position + length)
            block.layout()->drawCursor(painter, QPointF(), context.cursorPosition - position);
    }
}

// Returns a document position. An exact hit must fall on a line's own text; otherwise the nearest
// place in the row counts, and a point below the last line is taken as on that line.
int ChatLogLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const
{
    const int row = RowAt(point.y());
    if (row < 0)
        return -1;
    const QTextBlock block = document()->findBlockByNumber(row);
    LayOut(row, block);
    Place(row, block);
    const QTextLayout* layout = block.layout();
    const QPointF at = point - layout->position();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        if (at.y() >= line.y() + line.height() && i + 1 < layout->lineCount())
            continue;
        const bool inside = at.y() >= line.y() && at.y() < line.y() + line.height() && at.x() >= line.x()
            && at.x() <= line.x() + line.naturalTextWidth();
        if (accuracy == Qt::ExactHit && !inside)
            return -1;
        return block.position() + line.xToCursor(at.x());
    }
    return accuracy == Qt::ExactHit ? -1 : block.position();
}

// Includes estimates for rows not yet laid out, so the result can change as they are shaped. The
// last bottom margin has no following lead to collapse into and is added here.
QSizeF ChatLogLayout::documentSize() const
{
    EnsureStarts(m_rows.size());
    const qreal margin = document()->documentMargin();
    const qreal bottom = m_rows.empty() ? 0 : m_rows.back().bottom;
    const qreal width = document()->pageSize().width();
    return {width > 0 ? width : 0, m_starts[m_rows.size()] + bottom + margin};
}

QRectF ChatLogLayout::frameBoundingRect(QTextFrame*) const
{
    return {QPointF(), documentSize()};
}

// Asking for a rectangle lays the paragraph out, and so may queue a size notice.
QRectF ChatLogLayout::blockBoundingRect(const QTextBlock& block) const
{
    const int row = block.isValid() ? block.blockNumber() : -1;
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return {};
    LayOut(row, block);
    Place(row, block);
    QRectF rect = block.layout()->boundingRect();
    rect.moveTopLeft(block.layout()->position());
    return rect;
}

// Works upwards from the end and counts true heights: rows of 6 + 16 fill a height of 100 after
// five of them.
void ChatLogLayout::LayOutTail(qreal height)
{
    int row = static_cast<int>(m_rows.size()) - 1;
    qreal covered = 0;
    bool changed = false;
    for (QTextBlock block = document()->lastBlock(); block.isValid() && row >= 0 && covered < height;
         block = block.previous(), --row) {
        changed |= LayOut(row, block);
        covered += m_rows[static_cast<size_t>(row)].lead + m_rows[static_cast<size_t>(row)].height;
    }
    // The caller scrolls next: it must see the true size now.
    if (changed)
        Q_EMIT documentSizeChanged(documentSize());
}

bool ChatLogLayout::IsLaidOut(const QTextBlock& block) const
{
    const int row = block.isValid() ? block.blockNumber() : -1;
    return row >= 0 && row < static_cast<int>(m_rows.size()) && m_rows[static_cast<size_t>(row)].laidOut;
}

// The base class sets the object's size first; this only divides it around the baseline. A height
// of 40 with a font descent of 4 becomes ascent 36 and descent 4, and an object lower than the
// descent gets ascent 0.
void ChatLogLayout::resizeInlineObject(QTextInlineObject item, int position, const QTextFormat& format)
{
    QAbstractTextDocumentLayout::resizeInlineObject(item, position, format);
    const QTextCharFormat charFormat = format.toCharFormat();
    if (charFormat.verticalAlignment() != QTextCharFormat::AlignBottom)
        return;
    // Its bottom on the text's lowest line, below the baseline.
    const qreal height = item.ascent() + item.descent();
    const qreal descent = std::min<qreal>(QFontMetricsF(charFormat.font()).descent(), height);
    item.setDescent(descent);
    item.setAscent(height - descent);
}
