/*
 * Shows a prize draw either as the host, who cycles through the candidates and picks the winner,
 * or as an attendee, who waits for the result. m_bHost must be set before the window is created,
 * because OnInitDialog chooses the skin, the timer and the enabled buttons by it. m_bRunning
 * starts true and is cleared by a stop, a host's cancel or ShowResult. It also decides whether
 * IDC_STOP ends the draw or closes the window.
 */
#include "CPrizeDlg.h"

#include "IMeetingCore.h"
#include "LanguageTexts.h"
#include "SkinKit.h"

#include <QLabel>
#include <QPushButton>

#include <array>

namespace {

using K = DialogControlKind;

// The two 56-wide buttons stand 8 apart and centred: 70 units remain on the left, and 260 - 190 =
// 70 on the right.
constexpr std::array kControls = {
    DialogControl{CPrizeDlg::IDC_NAME, K::Static, 10, 12, 240, 40, ""},
    DialogControl{CPrizeDlg::IDC_STOP, K::PushButton, 70, 64, 56, 14, ""},
    DialogControl{IDCANCEL, K::PushButton, 134, 64, 56, 14, ""},
};

const DialogTemplate kTemplate{CPrizeDlg::IDD, 260, 88, "MS Shell Dlg", 8, kControls, ""};

} // namespace

CPrizeDlg::CPrizeDlg(IMeetingCore& core, QWidget* parent) : CDialogBase(kTemplate, parent), m_core(core) {}

CPrizeDlg::~CPrizeDlg() = default;

bool CPrizeDlg::OnInitDialog()
{
    dsSkinWindow(this, 101, QStringLiteral("dialogsheet"), 1);
    auto* name = GetControl<QLabel>(IDC_NAME);
    name->setWordWrap(true);
    name->setAlignment(Qt::AlignCenter);
    connect(GetControl<QPushButton>(IDC_STOP), &QPushButton::clicked, this, [this] { OnStop(); });
    connect(GetControl<QPushButton>(IDCANCEL), &QPushButton::clicked, this, [this] { OnCancel(); });
    ApplyLanguage();
    if (m_bHost) {
        dsSkinWindow(name, 106, QStringLiteral("roominfo.static"), 1);
        // The first name is shown at once, so the first timer tick moves on to the second
        // candidate.
        m_Candidates.Restart();
        name->setText(QString::fromStdString(m_Candidates.Current().Name));
        SetTimer(kCycleTimer, kCyclePeriodMs);
    } else {
        dsSkinWindow(name, 120, QStringLiteral("prize"), 1);
        GetControl<QPushButton>(IDC_STOP)->setEnabled(false);
        GetControl<QPushButton>(IDCANCEL)->setEnabled(false);
        // A result told before the window was made shows now; until then the
        // window says that the host's draw runs.
        if (!m_bRunning)
            ShowResult(m_strResult);
        else
            name->setText(g_strPrizeDrawing);
    }
    return true;
}

void CPrizeDlg::ApplyLanguage()
{
    if (!GetDlgItem(IDC_NAME))
        return;
    setWindowTitle(g_TBM_label_GetPrize);
    GetControl<QPushButton>(IDCANCEL)->setText(g_TBM_label_abandon);
    GetControl<QPushButton>(IDC_STOP)->setText(m_bRunning ? g_MP_stop : g_SSM_label_close);
    if (!m_bHost && m_bRunning)
        GetControl<QLabel>(IDC_NAME)->setText(g_strPrizeDrawing);
}

void CPrizeDlg::OnTimer(int id)
{
    // Only a running host draw may advance; otherwise a tick would move the position away from the
    // chosen name.
    if (id != kCycleTimer || !m_bHost || !m_bRunning)
        return;
    GetControl<QLabel>(IDC_NAME)->setText(QString::fromStdString(m_Candidates.Next().Name));
}

QString CPrizeDlg::ShownName() const
{
    if (auto* name = GetControl<QLabel>(IDC_NAME))
        return name->text();
    return {};
}

void CPrizeDlg::OnStop()
{
    // Once the draw is over the same button closes the window, in both modes.
    if (!m_bRunning) {
        EndDialog(IDCANCEL);
        return;
    }
    if (!m_bHost)
        return;
    // Stopped before the signal, so that no further tick can change Current() while the winner is
    // being handled.
    KillTimer(kCycleTimer);
    // The position, not a new choice: the name the host saw is the winner.
    m_sigWinner.Emit(m_Candidates.Current());
    GetControl<QPushButton>(IDCANCEL)->setEnabled(false);
    GetControl<QPushButton>(IDC_STOP)->setText(g_SSM_label_close);
    m_bRunning = false;
}

void CPrizeDlg::OnCancel()
{
    // An attendee's Cancel is grey; the window's close box only closes it.
    if (m_bHost && m_bRunning) {
        // Only an unfinished draw is announced as abandoned; after a stop or a result, closing
        // sends nothing.
        KillTimer(kCycleTimer);
        m_bRunning = false;
        m_core.AnnouncePrizeResult(PrizeCandidate::Abandoned().ToVariant());
    }
    EndDialog(IDCANCEL);
}

void CPrizeDlg::ShowResult(const QString& text)
{
    m_strResult = text;
    m_bRunning = false;
    auto* name = GetControl<QLabel>(IDC_NAME);
    // The result is already stored at this point, and OnInitDialog passes it here again when the
    // controls exist.
    if (!name)
        return;
    dsSkinWindow(name, 106, QStringLiteral("roominfo.static"), 1);
    name->setText(text);
    auto* stop = GetControl<QPushButton>(IDC_STOP);
    stop->setEnabled(true);
    stop->setText(g_SSM_label_close);
}
