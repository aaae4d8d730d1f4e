/*
 * Opens a window when a prize draw starts and writes the winner or the cancellation into it, with
 * m_pOpen marking the draw still awaiting its result.
 */
#include "PrizeDraw.h"

#include "CPrizeDlg.h"
#include "LanguageTexts.h"
#include "RelayedInvokeRules.h"

PrizeDraw::PrizeDraw(IMeetingCore& core, QWidget& owner) : m_core(core), m_owner(owner) {}

PrizeDraw::~PrizeDraw() = default;

void PrizeDraw::Start()
{
    if (m_pOpen)
        return;
    auto prize = std::make_unique<CPrizeDlg>(m_core, &m_owner);
    prize->SetDrawHost(false);
    prize->Create(&m_owner, false);
    prize->show();
    prize->move(m_owner.geometry().center() - prize->rect().center());
    // Taken before the move empties `prize`; m_windows is the owner.
    m_pOpen = prize.get();
    m_windows.push_back(std::move(prize));
}

void PrizeDraw::ShowResult(const PrizeResult& result)
{
    if (!m_pOpen)
        return;
    if (result.cancelled)
        m_pOpen->ShowResult(g_Prize_label_abandon);
    else
        m_pOpen->ShowResult(g_Prize_label_PrizeUser + QString::fromStdString(result.name));
    // Ends the draw without closing the window, so the next Start passes its check.
    m_pOpen = nullptr;
}

void PrizeDraw::CloseAll()
{
    m_pOpen = nullptr;
    m_windows.clear();
}
