/*
 * Pairs two arrow buttons with an edit field and rereads that field whenever the position is
 * needed. Arrow clicks and finished typing both end in PositionChanged; SetPos and SetRange do not
 * raise it, so code can set numbers silently.
 */
#include "CSpinButtonCtrl.h"

#include <QIntValidator>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

CSpinButtonCtrl::CSpinButtonCtrl(QWidget* parent)
    : QWidget(parent)
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (auto [button, arrow, delta] : {std::tuple{m_up, Qt::UpArrow, 1}, std::tuple{m_down, Qt::DownArrow, -1}}) {
        button->setArrowType(arrow);
        // Holding an arrow down repeats the click, and so the step.
        button->setAutoRepeat(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, delta = delta] { Step(delta); });
    }
}

void CSpinButtonCtrl::SetBuddy(QLineEdit* buddy)
{
    m_buddy = buddy;
    if (!m_buddy)
        return;
    m_buddy->setValidator(new QIntValidator(m_buddy));
    connect(m_buddy, &QLineEdit::editingFinished, this, [this] { Q_EMIT PositionChanged(GetPos()); });
    SetPos(m_position);
}

void CSpinButtonCtrl::SetRange(int lower, int upper)
{
    m_lower = std::min(lower, upper);
    m_upper = std::max(lower, upper);
    SetPos(GetPos());
}

void CSpinButtonCtrl::SetPos(int position)
{
    m_position = std::clamp(position, m_lower, m_upper);
    if (m_buddy)
        m_buddy->setText(QString::number(m_position));
}

// With a range of 1 to 100, a typed 250 gives 100; an empty field keeps the last position.
int CSpinButtonCtrl::GetPos() const
{
    if (m_buddy) {
        bool ok = false;
        const int typed = m_buddy->text().trimmed().toInt(&ok);
        if (ok)
            m_position = std::clamp(typed, m_lower, m_upper);
    }
    return m_position;
}

// Counts from the typed number: 41 steps up to 42. At a limit the number stays, but the signal is
// still raised.
void CSpinButtonCtrl::Step(int delta)
{
    SetPos(GetPos() + delta);
    Q_EMIT PositionChanged(m_position);
}
