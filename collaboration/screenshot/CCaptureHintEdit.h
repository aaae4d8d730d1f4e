#pragma once
// The screenshot overlay's help text: read-only, white text on its own
// background, and it jumps to the other top corner whenever the mouse moves
// over it, so it never hides what the user is cutting.

#include <QTextEdit>

class CCaptureHintEdit : public QTextEdit
{
public:
    explicit CCaptureHintEdit(QWidget* parent = nullptr);
    // The jump: to (10, 10) or to the screen's right edge, alternately.
    void Jump(int screenWidth);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool m_bJumpLeft = true;
};
