#pragma once
// An up-down control with a buddy edit: its arrows step the number in the
// buddy, and its position is always the number the buddy shows, typed
// numbers included (clamped into the range). A buddy text that is no number
// leaves the last position.

#include <QWidget>

class QLineEdit;
class QToolButton;

class CSpinButtonCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit CSpinButtonCtrl(QWidget* parent = nullptr);

    void SetBuddy(QLineEdit* buddy);
    QLineEdit* GetBuddy() const { return m_buddy; }
    void SetRange(int lower, int upper);
    // Clamped into the range; the buddy shows it.
    void SetPos(int position);
    // The buddy's number, clamped; the last position when it shows none.
    int GetPos() const;
    // One arrow click: +1 up, -1 down.
    void Step(int delta);

Q_SIGNALS:
    // After an arrow click changed the buddy, or the user finished typing into it.
    void PositionChanged(int position);

private:
    QLineEdit* m_buddy = nullptr;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_lower = 0;
    int m_upper = 100;
    mutable int m_position = 0;
};
