/*
 * Stacks the entries it is given in one column and scrolls them by moving the child widgets, with
 * the position counted in steps of kScrollStep pixels. Restack writes each entry's m_rcKept and
 * UpdateScrollRange reads those rectangles, so Restack has to run first. The scroll bar and the
 * wheel both move the list through ScrollBy, and the signals of the bar are blocked while the code
 * writes a position back to it.
 */
#include "CQAWndDlg.h"

#include "CQAWnd.h"

#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <array>

namespace {

const DialogTemplate kTemplate{CQAWndDlg::IDD, 226, 146, "MS Shell Dlg", 9, std::span<const DialogControl>()};

} // namespace

CQAWndDlg::CQAWndDlg(QWidget* owner) : CDialogBase(kTemplate, owner) {}

CQAWndDlg::~CQAWndDlg() = default;

bool CQAWndDlg::OnInitDialog()
{
    m_pScrollBar = new QScrollBar(Qt::Vertical, this);
    m_pScrollBar->setRange(0, 0);
    m_pScrollBar->setPageStep(1);
    connect(m_pScrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (value != m_nScrollPos)
            ScrollBy(value - m_nScrollPos);
    });
    return true;
}

int CQAWndDlg::ClientWidth() const
{
    return width() - (m_pScrollBar ? m_pScrollBar->sizeHint().width() : 0);
}

void CQAWndDlg::OnSize(int, int cx, int cy)
{
    if (m_pScrollBar) {
        const int bar = m_pScrollBar->sizeHint().width();
        m_pScrollBar->setGeometry(cx - bar, 0, bar, cy);
    }
    for (CQAWnd* entry : m_entries) {
        // RelayoutItems wraps to the entry's current width, so the resize has to come first. It
        // may emit a height change that stacks the list in mid-loop, which moves entries but
        // leaves m_entries itself alone.
        entry->resize(ClientWidth() - 4, entry->GetHeight());
        entry->RelayoutItems();
    }
    Restack();
    UpdateScrollRange();
}

void CQAWndDlg::AddWnd(CQAWnd* entry)
{
    if (!entry)
        return;
    entry->m_sigHeightChanged.Connect(this, &CQAWndDlg::OnEntryHeightChanged);
    ++m_nAdded;
    m_entries.push_back(entry);
    m_nScrollPos = 0;
    Restack();
    UpdateScrollRange();
}

void CQAWndDlg::RemoveWnd(CQAWnd* entry)
{
    const auto found = std::find(m_entries.begin(), m_entries.end(), entry);
    if (found == m_entries.end())
        return;
    m_entries.erase(found);
    Restack();
    if (!m_entries.empty())
        UpdateScrollRange();
}

void CQAWndDlg::OnEntryHeightChanged(CQAWnd*)
{
    Restack();
    UpdateScrollRange();
}

void CQAWndDlg::Restack()
{
    // At position 3 the first entry starts at 2 - 60 = -58. If it is 41 pixels high, the next one
    // starts at -58 + 41 + 2 = -15.
    int top = 2 - m_nScrollPos * kScrollStep;
    const int width = std::max(0, ClientWidth() - 4);
    for (CQAWnd* entry : m_entries) {
        const QRect rect(2, top, width, entry->GetHeight());
        entry->m_rcKept = rect;
        // Only an entry that moves or grows is placed and drawn again: a long
        // list re-stacks on every add, and most entries stay where they are.
        if (entry->geometry() != rect || entry->isHidden()) {
            entry->setGeometry(rect);
            entry->show();
            entry->update();
        }
        top += entry->GetHeight() + 2;
    }
}

void CQAWndDlg::UpdateScrollRange()
{
    if (m_entries.empty()) {
        m_nScrollMax = 0;
    } else {
        // Adding the offset gives the positions of the unscrolled list. It is taken before the
        // position goes back to 0 below.
        const int offset = m_nScrollPos * kScrollStep;
        const int bottom = m_entries.back()->m_rcKept.bottom() + 1 + offset;
        if (height() < bottom) {
            int below = 0;
            for (CQAWnd* entry : m_entries) {
                if (entry->m_rcKept.bottom() + 1 + offset > height())
                    ++below;
            }
            // In a window 146 pixels high, five entries of 41 end at 215 and two of them end below
            // the window. That makes 215 + 4 - 146 + 2 = 75 pixels, rounded up to 4 steps of 20.
            const int overflow = bottom + 2 * below - height() + 2;
            m_nScrollMax = (overflow + kScrollStep - 1) / kScrollStep;
            m_nScrollPos = 0;
            Restack();
            setFocus();
        } else {
            m_nScrollMax = 0;
        }
    }
    if (m_pScrollBar) {
        const QSignalBlocker block(m_pScrollBar);
        m_pScrollBar->setRange(0, m_nScrollMax);
        m_pScrollBar->setValue(m_nScrollPos);
    }
}

void CQAWndDlg::ScrollBy(int steps)
{
    const int position = std::clamp(m_nScrollPos + steps, 0, m_nScrollMax);
    if (position == m_nScrollPos) {
        if (m_pScrollBar) {
            // Without the blocker setValue would report the change and call ScrollBy again.
            const QSignalBlocker block(m_pScrollBar);
            m_pScrollBar->setValue(m_nScrollPos);
        }
        return;
    }
    m_nScrollPos = position;
    Restack();
    if (m_pScrollBar) {
        const QSignalBlocker block(m_pScrollBar);
        m_pScrollBar->setValue(m_nScrollPos);
    }
}

void CQAWndDlg::wheelEvent(QWheelEvent* event)
{
    // One step per turn of the wheel, whatever its delta.
    const int delta = event->angleDelta().y();
    if (delta < 0)
        ScrollBy(1);
    else if (delta > 0)
        ScrollBy(-1);
    // Accepted at either end of the range as well, so the wheel does not go on to scroll a window
    // around the list.
    event->accept();
}

void CQAWndDlg::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    CDialogBase::mousePressEvent(event);
}

void CQAWndDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}
