/*
 * Shows one floating text window for many registered widgets. Relayed mouse messages drive it: a
 * move looks up the widget under the pointer in the tool list and shows its text, while a button
 * message or a move over an unregistered widget hides the tip. Measuring and painting use the same
 * font and word wrapping, which keeps the window's size in step with its text.
 */
#include "CToolTipCtrlEx.h"

#include "SkinKit.h"
#include "SystemColors.h"

#include <QFontMetrics>
#include <QPainter>

CToolTipCtrlEx::CToolTipCtrlEx(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint)
    , m_borderColor(RGB(100, 100, 100))
    , m_bkColor(GetSysColor(COLOR_INFOBK))
    , m_textColor(GetSysColor(COLOR_INFOTEXT))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
}

bool CToolTipCtrlEx::RemoveBorder()
{
    m_border = false;
    return true;
}

void CToolTipCtrlEx::SetTipBkColor(COLORREF color)
{
    m_bkColor = color;
    update();
}

void CToolTipCtrlEx::SetTipTextColor(COLORREF color)
{
    m_textColor = color;
    update();
}

void CToolTipCtrlEx::AddTool(QWidget* tool, const QString& text)
{
    m_tools.push_back({tool, text});
}

void CToolTipCtrlEx::UpdateTipText(const QString& text, QWidget* tool)
{
    // Changes each entry for this widget. A tip already on screen keeps its old text until the
    // next relayed move finds that the two differ.
    for (Tool& entry : m_tools) {
        if (entry.window == tool)
            entry.text = text;
    }
}

void CToolTipCtrlEx::ShowTip(const QString& text, const QPoint& globalPos)
{
    m_current = text;
    QFontMetrics metrics(dsGetFont(QStringLiteral("default")));
    // Text wraps at 400 pixels, and the window adds a margin: text measuring 100 by 16 gives a tip
    // of 108 by 22.
    QRect bounds = metrics.boundingRect(QRect(0, 0, 400, 1000), Qt::AlignCenter | Qt::TextWordWrap, text);
    resize(bounds.width() + 8, bounds.height() + 6);
    move(globalPos + QPoint(12, 18));
    show();
    update();
}

bool CToolTipCtrlEx::RelayMouseEvent(UINT message, QWidget* window, const QPoint& globalPos)
{
    if (message != WM_MOUSEMOVE && message != WM_LBUTTONDOWN && message != WM_LBUTTONUP)
        return false;
    if (message != WM_MOUSEMOVE) {
        hide();
        return true;
    }
    for (const Tool& tool : m_tools) {
        // The null test matters because a destroyed tool leaves a null pointer, which would
        // otherwise match a null window.
        if (tool.window && tool.window == window) {
            // While the same text is showing the tip stays where it first appeared instead of
            // following the pointer.
            if (!isVisible() || m_current != tool.text)
                ShowTip(tool.text, globalPos);
            return true;
        }
    }
    hide();
    return true;
}

void CToolTipCtrlEx::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, ColorrefToQColor(m_bkColor));
    // The one-pixel border is drawn by the control itself, never by the
    // window system.
    const QColor border = ColorrefToQColor(m_borderColor);
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), border);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), border);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), border);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), border);
    if (m_current.isEmpty())
        return;
    painter.setFont(dsGetFont(QStringLiteral("default")));
    painter.setPen(ColorrefToQColor(m_textColor));
    // Centred across, from the top down: without single-line mode there is no
    // vertical centring.
    painter.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_current);
}
