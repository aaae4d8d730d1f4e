/*
 * Draws one entry as a stack of lines, a 16-pixel picture beside wrapped text, and works out the
 * entry's own height. AddItem stores a line by its index and lays it out with LayoutLine; when the
 * height of the line changes, FinishLayout sums the heights and emits m_sigHeightChanged, on which
 * the container stacks its entries again. RelayoutItems does the same for all lines once the
 * container has given the entry a new width. paintEvent only reads the rectangles and segments
 * computed there, so a new width without a relayout keeps the old wrapping.
 */
#include "CQAWnd.h"

#include "SkinKit.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <vector>
#include <QMouseEvent>
#include <QPainter>

CQAWnd::CQAWnd() = default;

CQAWnd::~CQAWnd() = default;

// Qt hides a widget when its parent changes, hence the show() at the end. The container becomes
// the Qt parent and would delete the entry along with itself, so another owner of the entry has to
// destroy it first. Without a container nothing is changed.
bool CQAWnd::Create(QWidget* container, const QRect& rect, int lineHeight, int flag)
{
    if (!container)
        return false;
    setParent(container);
    m_pContainer = container;
    m_rcKept = rect;
    m_nLineHeight = lineHeight;
    m_nFlag = flag;
    setGeometry(rect);
    show();
    return true;
}

void CQAWnd::SetBackgroundImages(const QImage* normal, const QImage* hover)
{
    // Only the pointers are kept, so the images must outlive the entry or be replaced by another
    // call. A null hover image also switches Qt's hover tracking off.
    m_pNormal = normal;
    m_pHover = hover;
    setAttribute(Qt::WA_Hover, hover != nullptr);
}

void CQAWnd::AddItem(const QAWndItem& item)
{
    QAWndLine& line = m_lines[item.index];
    line = QAWndLine{};
    line.item = item;
    if (LayoutLine(line))
        FinishLayout();
    TellTexts();
    update();
}

void CQAWnd::TellTexts()
{
    // Drawn by hand, the lines are nowhere a screen reader (or anything else
    // that reads the window) could find them: the entry names them, one a line.
    QStringList texts;
    for (const auto& [index, line] : m_lines)
        if (!line.item.text.isEmpty())
            texts << line.item.text;
    setAccessibleName(texts.join(QLatin1Char('\n')));
}

void CQAWnd::UpdateItem(const QAWndItem& item)
{
    if (item.index > static_cast<int>(m_lines.size()))
        return;
    auto found = m_lines.find(item.index);
    if (found == m_lines.end())
        return;
    QAWndItem& stored = found->second.item;
    // Not wrapped again: a changed text keeps its old segments.
    if (item.updateMask & QAWndItem::kUpdateText)
        stored.text = item.text;
    if (item.updateMask & QAWndItem::kUpdateBold)
        stored.bold = item.bold;
    if (item.updateMask & QAWndItem::kUpdatePicture)
        stored.picture = item.picture;
    if (item.updateMask & QAWndItem::kUpdateIndent)
        stored.leftIndent = item.leftIndent;
    // The text gap has no mask bit of its own; it travels with the bold or the indent bit.
    if (item.updateMask & (QAWndItem::kUpdateBold | QAWndItem::kUpdateIndent))
        stored.textGap = item.textGap;
    TellTexts();
    update();
}

QString CQAWnd::GetItemText(int index) const
{
    const auto found = m_lines.find(index);
    return found == m_lines.end() ? QString() : found->second.item.text;
}

const QAWndLine* CQAWnd::Line(int index) const
{
    const auto found = m_lines.find(index);
    return found == m_lines.end() ? nullptr : &found->second;
}

void CQAWnd::RelayoutItems()
{
    bool changed = false;
    // LayoutLine stands to the left of the || so that it still runs after an earlier line has
    // changed. The ascending order of the map matters too, because the top of a line is the sum of
    // the heights before it.
    for (auto& [index, line] : m_lines)
        changed = LayoutLine(line) || changed;
    if (changed)
        FinishLayout();
    update();
}

bool CQAWnd::LayoutLine(QAWndLine& line)
{
    const QRect client(0, 0, width(), height());
    int top = 0;
    for (const auto& [index, other] : m_lines) {
        if (index >= line.item.index)
            break;
        top += other.height;
    }
    // With an indent of 10 and a gap of 4 the picture starts at 10 and the text at 30. In an entry
    // 200 pixels wide that leaves 170 for the wrap.
    const int pictureLeft = client.left() + line.item.leftIndent;
    const int textLeft = pictureLeft + 16 + line.item.textGap;
    const QFontMetricsF metrics(dsGetFont(QStringLiteral("default")));
    const QString& text = line.item.text;
    // The width of characters start .. start+length-1 from running sums of
    // the characters' advances: the wrap asks for every prefix of a line, and
    // measuring each prefix anew costs the square of the text's length.
    std::vector<qreal> sums(static_cast<size_t>(text.size()) + 1, 0.0);
    for (qsizetype i = 0; i < text.size(); ++i)
        sums[static_cast<size_t>(i) + 1] = sums[static_cast<size_t>(i)] + metrics.horizontalAdvance(text.at(i));
    const QAWrap wrap = QAWrap::Compute(static_cast<int>(text.size()), client.right() + 1 - textLeft,
                                        [&](int start, int length) {
                                            return qRound(sums[static_cast<size_t>(start + length)] -
                                                          sums[static_cast<size_t>(start)]);
                                        });
    // Two segments at a line height of 20 make 40 pixels. At top 0 and without a picture offset,
    // the picture then starts at y = 12 and the text rectangle covers rows 1 to 40.
    const int textHeight = wrap.lines * m_nLineHeight;
    line.wrapped = textHeight > m_nLineHeight;
    line.segments = wrap.segments;
    line.pictureRect = QRect(pictureLeft, (textHeight - 16) / 2 + top + line.item.pictureOffset, 16, 16);
    line.textRect = QRect(QPoint(textLeft, top + 1), QPoint(client.right(), top + textHeight));
    if (textHeight == line.height)
        return false;
    line.height = textHeight;
    return true;
}

void CQAWnd::FinishLayout()
{
    if (m_lines.empty())
        return;
    const QAWndLine& last = m_lines.rbegin()->second;
    int top = 0;
    for (const auto& [index, line] : m_lines) {
        if (&line == &last)
            break;
        top += line.height;
    }
    // Heights of 20 and 40 give an entry 61 pixels high. The bottom of a QRect is inclusive, hence
    // the - 1 on the next line. Both values are set before the signal, whose receiver reads the
    // new height.
    m_nHeight = top + last.height + 1;
    m_rcKept.setBottom(m_rcKept.top() + m_nHeight - 1);
    m_sigHeightChanged.Emit(this);
}

void CQAWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRect client = rect();
    if (m_bBorder) {
        painter.setPen(ColorrefToQColor(m_crBorder));
        painter.drawRect(client.adjusted(0, 0, -1, -1));
        client.adjust(1, 1, -1, -1);
    }
    const QImage* background = m_bHovering && m_pHover ? m_pHover : m_pNormal;
    if (background && !background->isNull())
        painter.drawImage(client, *background);
    else
        painter.fillRect(client, ColorrefToQColor(m_crBackground));
    for (const auto& [index, line] : m_lines) {
        painter.setFont(dsGetFont(line.item.bold ? QStringLiteral("default_bold") : QStringLiteral("default")));
        painter.setPen(ColorrefToQColor(m_crText));
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        if (line.wrapped) {
            int top = line.textRect.top();
            for (const auto& [start, length] : line.segments) {
                painter.drawText(QRect(line.textRect.left(), top, line.textRect.width(), m_nLineHeight), flags,
                                 line.item.text.mid(start, length));
                top += m_nLineHeight;
            }
        } else {
            painter.drawText(line.textRect, flags, line.item.text);
        }
        if (line.item.picture && !line.item.picture->isNull())
            painter.drawImage(line.pictureRect, *line.item.picture);
        painter.setPen(ColorrefToQColor(m_crSeparator));
        const int bottom = line.textRect.top() + line.height;
        painter.drawLine(client.left() + 1, bottom, client.right() - 1, bottom);
    }
}

void CQAWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        m_sigRightClick.Emit(this);
    else if (event->button() == Qt::LeftButton && parentWidget())
        parentWidget()->setFocus();
    QWidget::mousePressEvent(event);
}

void CQAWnd::enterEvent(QEnterEvent* event)
{
    if (m_pHover && !m_bHovering) {
        m_bHovering = true;
        update();
    }
    QWidget::enterEvent(event);
}

void CQAWnd::leaveEvent(QEvent* event)
{
    if (m_bHovering) {
        m_bHovering = false;
        update();
    }
    QWidget::leaveEvent(event);
}

// Lays nothing out: the container resizes an entry and then calls RelayoutItems itself. A layout
// here would emit height changes from within the container's own stacking.
void CQAWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
}
