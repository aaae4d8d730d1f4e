/*
 * Sets up a passive text box without focus, selection or scroll bars, and moves it to the other
 * top corner of its parent when the mouse moves over it.
 */
#include "CCaptureHintEdit.h"

#include <QMouseEvent>

CCaptureHintEdit::CCaptureHintEdit(QWidget* parent)
    : QTextEdit(parent)
{
    setReadOnly(true);
    setFrameStyle(QFrame::NoFrame);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    // The viewport is what receives the mouse in a scroll area, and without tracking it gets moves
    // only while a button is held.
    viewport()->setMouseTracking(true);
    setStyleSheet(QStringLiteral("QTextEdit { color: #ffffff; background: rgba(0, 0, 0, 160); }"));
}

void CCaptureHintEdit::Jump(int screenWidth)
{
    if (m_bJumpLeft) {
        move(10, 10);
        m_bJumpLeft = false;
    } else {
        move(screenWidth - width() - 10, 10);
        m_bJumpLeft = true;
    }
}

void CCaptureHintEdit::mouseMoveEvent(QMouseEvent* event)
{
    // The parent's width stands for the screen's; without a parent the box stays where it is.
    if (parentWidget())
        Jump(parentWidget()->width());
    QTextEdit::mouseMoveEvent(event);
}
