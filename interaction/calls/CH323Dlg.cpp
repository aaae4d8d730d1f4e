/*
 * Presents an H.323 call on a small window and leaves it to m_Call to decide what a press or a
 * gateway state means. A press runs from OnOK through m_Call to the meeting core, while a reported
 * state enters at SetCallState and is kept in both m_nCallState and m_Call. The state line is
 * drawn from m_nCallState and the button caption from m_Call.InCall(), so a change to the flag
 * must be followed by ShowButton.
 */
#include "CH323Dlg.h"

#include "IMeetingCore.h"
#include "LanguageTexts.h"
#include "SkinKit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>

namespace {

using K = DialogControlKind;
using D = CH323Dlg;

constexpr std::array kControls = {
    DialogControl{D::IDC_STATE_TITLE, K::Static, 10, 14, 60, 12, ""},
    DialogControl{D::IDC_STATE, K::Static, 72, 14, 150, 12, ""},
    DialogControl{D::IDC_ADDRESS_LABEL, K::Static, 10, 38, 60, 12, ""},
    DialogControl{D::IDC_ADDRESS, K::Edit, 72, 36, 150, 14, ""},
    DialogControl{IDOK, K::PushButton, 162, 60, 60, 16, "", DCS_DEFAULT},
};

const DialogTemplate kTemplate{D::IDD, 233, 86, "MS Shell Dlg", 8, kControls, ""};

struct StateName
{
    int state;
    const QString* text;
};

// Pointers to the language globals, not copies, so a lookup after a language change returns the
// new text.
const StateName kStateTexts[] = {{D::kConnected, &g_H323_Dlg_Conn_Status_Connected},
                                 {D::kHungUp, &g_H323_Dlg_Conn_Status_Hangup},
                                 {D::kRinging, &g_H323_Dlg_Conn_Status_Ringing}};

} // namespace

CH323Dlg::CH323Dlg(IMeetingCore& core, QWidget* parent) : CDialogBase(kTemplate, parent), m_core(core) {}

CH323Dlg::~CH323Dlg() = default;

bool CH323Dlg::OnInitDialog()
{
    dsSkinWindow(this, 101, QStringLiteral("dialogsheet"), 1);
    auto* button = GetControl<QPushButton>(IDOK);
    connect(button, &QPushButton::clicked, this, [this] { OnOK(); });
    ApplyLanguage();
    return true;
}

QString CH323Dlg::TextOfState(int state)
{
    for (const StateName& entry : kStateTexts) {
        if (entry.state == state)
            return *entry.text;
    }
    return {};
}

QString CH323Dlg::StateText() const
{
    return TextOfState(m_nCallState);
}

void CH323Dlg::ShowButton()
{
    if (auto* button = GetControl<QPushButton>(IDOK))
        button->setText(m_Call.InCall() ? g_H323_Dlg_Hangup : g_H323_Dlg_Call);
}

void CH323Dlg::SetCallState(int state)
{
    m_nCallState = state;
    m_Call.SetCallState(state);
    if (auto* label = GetControl<QLabel>(IDC_STATE))
        label->setText(StateText());
    // A state with no text, such as 3, blanks the line but leaves the in-call flag alone, so the
    // caption needs no update.
    if (TextOfState(state).isEmpty())
        return;
    ShowButton();
}

void CH323Dlg::ApplyLanguage()
{
    // Before the controls exist there is nothing to label; OnInitDialog calls this again once they
    // do.
    if (!GetDlgItem(IDC_STATE))
        return;
    // The caption says what the window is: the command that opens it (the
    // template's "Dialog" is no caption).
    setWindowTitle(g_H323_Menu_Title);
    GetControl<QLabel>(IDC_STATE_TITLE)->setText(g_H323_Dlg_Conn_Status_Title);
    GetControl<QLabel>(IDC_ADDRESS_LABEL)->setText(g_H323_Dlg_Addr);
    GetControl<QLabel>(IDC_STATE)->setText(StateText());
    ShowButton();
}

void CH323Dlg::OnOK()
{
    // OnButton flips the in-call flag, so call it once per press and refresh the caption only
    // afterwards.
    const H323Call::Press press = m_Call.OnButton(GetControl<QLineEdit>(IDC_ADDRESS)->text().toStdString());
    if (press.hangUp) {
        m_core.HangUpH323Call(press.address);
        GetControl<QLabel>(IDC_STATE)->setText(QString());
    } else {
        m_core.MakeH323Call(press.address);
    }
    ShowButton();
}
