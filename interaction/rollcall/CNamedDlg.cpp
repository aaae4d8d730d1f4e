/*
 * Runs a roll call dialog in one of two modes: it either asks for a reply time or counts that time
 * down beside a single attend button. SetMode has to come before the dialog is initialised,
 * because OnInitDialog picks the controls, the grid and the timer by the mode. m_nSeconds holds
 * the chosen time in the first mode and the time left in the second. The timer drives Tick, and
 * the countdown ends either by the button, which runs the stored answer, or by running out, which
 * drops it.
 */
#include "CNamedDlg.h"

#include "CEva.h"
#include "LanguageTexts.h"
#include "RollCallTime.h"
#include "SkinKit.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <array>

namespace {

using K = DialogControlKind;
using D = CNamedDlg;

constexpr std::array kControls = {
    DialogControl{D::IDC_TITLE, K::Static, 10, 12, 120, 20, ""},
    DialogControl{D::IDC_NAMEDLIST, K::ComboBox, 134, 12, 70, 60, ""},
    DialogControl{IDOK, K::PushButton, 94, 60, 54, 14, "", DCS_DEFAULT},
    DialogControl{IDCANCEL, K::PushButton, 152, 60, 54, 14, ""},
};

const DialogTemplate kTemplate{D::IDD, 215, 83, "MS Shell Dlg", 8, kControls, ""};

// Suggestions only: the box is editable, so OnOK has to check whatever was typed.
constexpr const char* kReplyTimes[] = {"10", "20", "30", "40", "50", "60"};

// The countdown centres the text between two 40-pixel bands; the combo is
// not in the grid, so the layout hides it.
constexpr const char* kCountdownRows[] = {" zzz,X", " 40,,", " X,TitleStatic,", " 40,,"};

} // namespace

CNamedDlg::CNamedDlg(QWidget* parent) : CDialogBase(kTemplate, parent) {}

CNamedDlg::~CNamedDlg() = default;

void CNamedDlg::SetMode(int mode, int seconds)
{
    m_nMode = mode;
    m_nSeconds = seconds;
}

QComboBox* CNamedDlg::NamedList() const
{
    return GetControl<QComboBox>(IDC_NAMEDLIST);
}

QString CNamedDlg::TitleText() const
{
    auto* title = GetControl<QLabel>(IDC_TITLE);
    return title ? title->text() : QString();
}

bool CNamedDlg::OnInitDialog()
{
    setWindowTitle(g_CM_label_named);
    auto* ok = GetControl<QPushButton>(IDOK);
    auto* cancel = GetControl<QPushButton>(IDCANCEL);
    ok->setText(g_rotation_ok);
    cancel->setText(g_rotation_cancel);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    auto* title = GetControl<QLabel>(IDC_TITLE);
    title->setText(g_CM_label_namedtitle);
    title->setWordWrap(true);
    dsSkinWindow(this, 101, QStringLiteral("dialogsheet"), 1);
    QComboBox* list = NamedList();
    list->setEditable(true);
    for (const char* seconds : kReplyTimes)
        list->addItem(QString::fromLatin1(seconds));
    list->setCurrentIndex(0);
    // The template's height is the open list's, as for any drop-down; the
    // closed box is as high as the box itself asks.
    list->resize(list->width(), list->sizeHint().height());
    if (m_nMode == kSetUp)
        return true;

    // The first tick comes after a second, so until then the title keeps the opening text set
    // above.
    SetTimer(kCountdownTimer, 1000);
    list->hide();
    ok->setText(g_Named_label_attend);
    cancel->hide();
    title->setAlignment(Qt::AlignCenter);
    m_layout.AddWidget("TitleStatic", title);
    m_layout.AddWidget("NamedList", list);
    CEva eva("EvaLayout", "EvaLayout, 4, 4, 2, 2");
    for (const char* row : kCountdownRows)
        eva.AddRow(row);
    m_layout.SetLayout(eva);
    OnSize(SIZE_RESTORED, width(), height());
    return true;
}

void CNamedDlg::OnSize(int type, int cx, int cy)
{
    CDialogBase::OnSize(type, cx, cy);
    // In set-up mode no grid was given to the layout, so the controls stay where the template put
    // them. Sizes that arrive before initialisation are ignored too.
    if (m_nMode != kCountdown || !IsInitialized())
        return;
    m_layout.DoLayout(cx, cy);
    // The one button left sits under the centred text.
    if (auto* ok = GetControl<QPushButton>(IDOK))
        ok->move((cx - ok->width()) / 2, ok->y());
}

void CNamedDlg::OnOK()
{
    if (m_nMode == kCountdown) {
        KillTimer(kCountdownTimer);
        EndDialog(IDOK);
        // The callback is taken out of the member before it runs, so a second OnOK finds nothing
        // and attendance is answered once at most.
        if (auto answer = std::exchange(m_answer, nullptr))
            answer();
        return;
    }
    int seconds = 0;
    // No reply time (empty or 0) would end the roll call as it starts.
    if (!RollCallTime::Parse(NamedList()->currentText(), seconds) || seconds == 0) {
        MessageBox(nullptr, g_Named_Time_Alert, QString(), MB_OK);
        return;
    }
    // Written only after the check, so a refused entry leaves the old value and the dialog open.
    m_nSeconds = seconds;
    EndDialog(IDOK);
}

// Before the window is up, or in set-up mode, only the number is stored. Otherwise the opening
// text returns, so the old count does not stand until the next tick.
void CNamedDlg::RestartCountdown(int seconds)
{
    m_nSeconds = seconds;
    if (m_nMode != kCountdown || !IsInitialized())
        return;
    GetControl<QLabel>(IDC_TITLE)->setText(g_CM_label_namedtitle);
    SetTimer(kCountdownTimer, 1000);
}

void CNamedDlg::OnCancel()
{
    if (m_nMode == kCountdown)
        KillTimer(kCountdownTimer);
    EndDialog(IDCANCEL);
}

void CNamedDlg::OnTimer(int id)
{
    if (id == kCountdownTimer)
        Tick();
}

// Counts down first and shows the result: with 2 seconds left the ticks show 1, then 0, and the
// third one closes the window.
void CNamedDlg::Tick()
{
    if (m_nSeconds <= 0) {
        // Time is up: the window goes without an answer.
        KillTimer(kCountdownTimer);
        // Dropped before closing, so a late OnOK has no answer left to send.
        m_answer = nullptr;
        EndDialog(IDCANCEL);
        return;
    }
    --m_nSeconds;
    GetControl<QLabel>(IDC_TITLE)->setText(g_Named_Time_Title + QString::number(m_nSeconds) + g_Named_Time_Out);
}
