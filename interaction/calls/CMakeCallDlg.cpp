/*
 * Runs the telephone dial pad: keys edit the number box, and the call button hands both boxes to
 * m_Call, whose answer selects a warning, a hang-up or a new call through the meeting core.
 * Gateway states arrive at SetCallState, which stores the number for StateText and lets m_Call
 * update its in-call flag. The button caption follows that flag alone. The status line has two
 * sources, the text of the last gateway state and the passing texts that a press writes, and
 * whichever was written last is shown.
 */
#include "CMakeCallDlg.h"

#include "IMeetingCore.h"
#include "LanguageTexts.h"
#include "SkinKit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <array>

namespace {

using K = DialogControlKind;
using D = CMakeCallDlg;

// Each step is the key size plus a gap: columns are 56 + 7 = 63 apart (14, 77, 140) and rows 20 +
// 6 = 26 apart (120 to 198).
constexpr int kKeyW = 56;
constexpr int kKeyH = 20;
constexpr int kCol1 = 14, kCol2 = 77, kCol3 = 140;
constexpr int kRow1 = 120, kRow2 = 146, kRow3 = 172, kRow4 = 198;

constexpr std::array kControls = {
    DialogControl{D::IDC_ROLES, K::Static, 7, 7, 197, 22, ""},
    DialogControl{D::IDC_STATE, K::Static, 7, 34, 197, 12, ""},
    DialogControl{D::IDC_NUMBER_LABEL, K::Static, 7, 54, 70, 10, ""},
    DialogControl{D::IDC_NUMBER, K::Edit, 80, 52, 124, 14, "", DCS_NUMBER},
    DialogControl{D::IDC_NICKNAME_LABEL, K::Static, 7, 78, 70, 10, ""},
    DialogControl{D::IDC_NICKNAME, K::Edit, 80, 76, 124, 14, ""},
    DialogControl{1069, K::PushButton, kCol1, kRow1, kKeyW, kKeyH, "1"},
    DialogControl{1070, K::PushButton, kCol2, kRow1, kKeyW, kKeyH, "2"},
    DialogControl{1071, K::PushButton, kCol3, kRow1, kKeyW, kKeyH, "3"},
    DialogControl{1072, K::PushButton, kCol1, kRow2, kKeyW, kKeyH, "4"},
    DialogControl{1073, K::PushButton, kCol2, kRow2, kKeyW, kKeyH, "5"},
    DialogControl{1074, K::PushButton, kCol3, kRow2, kKeyW, kKeyH, "6"},
    DialogControl{1075, K::PushButton, kCol1, kRow3, kKeyW, kKeyH, "7"},
    DialogControl{1076, K::PushButton, kCol2, kRow3, kKeyW, kKeyH, "8"},
    DialogControl{1077, K::PushButton, kCol3, kRow3, kKeyW, kKeyH, "9"},
    DialogControl{D::IDC_BACK, K::PushButton, kCol1, kRow4, kKeyW, kKeyH, "<--"},
    DialogControl{D::IDC_KEY_0, K::PushButton, kCol2, kRow4, kKeyW, kKeyH, "0"},
    DialogControl{D::IDC_CALL, K::PushButton, kCol3, kRow4, kKeyW, kKeyH, ""},
};

const DialogTemplate kTemplate{D::IDD, 211, 233, "MS Shell Dlg", 8, kControls, ""};

// The digit each key types.
struct Key
{
    // Must match a button id in kControls, because OnInitDialog connects a button for every entry.
    int id;
    QChar digit;
};

// The ids follow the pad's order, with 0 after 9, so the digit is looked up and not computed: 1078
// - 1069 + 1 would give 10, not 0.
constexpr Key kKeys[] = {{1069, u'1'}, {1070, u'2'}, {1071, u'3'}, {1072, u'4'}, {1073, u'5'},
                         {1074, u'6'}, {1075, u'7'}, {1076, u'8'}, {1077, u'9'}, {1078, u'0'}};

struct StateName
{
    int state;
    const QString* text;
};

// State 0, the value before any report, has no entry and therefore gives an empty text.
const StateName kStateTexts[] = {
    {D::kCalling, &g_MakeCallDlg_Calling}, {D::kHungUp, &g_MakeCallDlg_HangUp}, {D::kActive, &g_MakeCallDlg_Active}};

} // namespace

CMakeCallDlg::CMakeCallDlg(IMeetingCore& core, QWidget* parent) : CDialogBase(kTemplate, parent), m_core(core) {}

CMakeCallDlg::~CMakeCallDlg() = default;

bool CMakeCallDlg::OnInitDialog()
{
    dsSkinWindow(this, 101, QStringLiteral("dialogsheet"), 1);
    auto* number = GetControl<QLineEdit>(IDC_NUMBER);
    // Accepts digits only, and also an empty box; the edit is the validator's parent and deletes
    // it.
    number->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), number));
    // The id is copied into the lambda because the loop variable is gone by the time a key is
    // clicked.
    for (const Key& key : kKeys)
        connect(GetControl<QPushButton>(key.id), &QPushButton::clicked, this, [this, id = key.id] { OnKey(id); });
    connect(GetControl<QPushButton>(IDC_BACK), &QPushButton::clicked, this, [this] { OnKey(IDC_BACK); });
    auto* call = GetControl<QPushButton>(IDC_CALL);
    connect(call, &QPushButton::clicked, this, [this] { OnCallButton(); });
    GetControl<QLabel>(IDC_ROLES)->setWordWrap(true);
    // Must come before the stored state is shown, since ApplyLanguage blanks the status line.
    ApplyLanguage();
    // A state the gateway told before the window was made.
    SetStatus(StateText());
    return true;
}

QString CMakeCallDlg::TextOfState(int state)
{
    for (const StateName& entry : kStateTexts) {
        if (entry.state == state)
            return *entry.text;
    }
    return {};
}

QString CMakeCallDlg::StateText() const
{
    return TextOfState(m_nCallState);
}

void CMakeCallDlg::SetStatus(const QString& text)
{
    if (auto* label = GetControl<QLabel>(IDC_STATE))
        label->setText(text);
}

void CMakeCallDlg::ShowCallButton()
{
    if (auto* call = GetControl<QPushButton>(IDC_CALL))
        call->setText(m_Call.InCall() ? g_MakeCallDlg_BtnHangup : g_MakeCallDlg_BtnCall);
}

void CMakeCallDlg::SetCallState(int state)
{
    m_nCallState = state;
    // Updates the flag before ShowCallButton reads it; an unknown state leaves the flag, and so
    // the caption, unchanged.
    m_Call.SetCallState(state);
    SetStatus(StateText());
    ShowCallButton();
}

void CMakeCallDlg::ApplyLanguage()
{
    if (!GetDlgItem(IDC_STATE))
        return;
    setWindowTitle(g_MakeCallDlg_Title);
    for (const int id : {IDC_ROLES, IDC_NICKNAME_LABEL, IDC_NUMBER_LABEL})
        dsSkinWindow(GetDlgItem(id), 106, QStringLiteral("videostatic"), 1);
    GetControl<QLabel>(IDC_NICKNAME_LABEL)->setText(g_MakeCallDlg_NickName);
    GetControl<QLabel>(IDC_NUMBER_LABEL)->setText(g_MakeCallDlg_TelNumber);
    ShowCallButton();
    SetStatus(QString());
    GetControl<QLabel>(IDC_ROLES)->setText(g_MakeCallDlg_CallRole1 + QStringLiteral("\r\n") + g_MakeCallDlg_CallRole2);
}

void CMakeCallDlg::OnKey(int id)
{
    auto* number = GetControl<QLineEdit>(IDC_NUMBER);
    if (id == IDC_BACK) {
        // chopped() must not be asked for more characters than the text has, so an empty box chops
        // 0; "0123" becomes "012".
        number->setText(number->text().chopped(number->text().isEmpty() ? 0 : 1));
        return;
    }
    for (const Key& key : kKeys) {
        // Digits go to the end of the number, wherever the cursor stands; an id that is not in
        // kKeys types nothing.
        if (key.id == id)
            number->setText(number->text() + key.digit);
    }
}

void CMakeCallDlg::OnCallButton()
{
    auto* nickname = GetControl<QLineEdit>(IDC_NICKNAME);
    // OnCallButton has already flipped the flag when it returns Call or HangUp, so the switch must
    // act on press.kind and not on InCall().
    const PhoneCall::Press press = m_Call.OnCallButton(GetControl<QLineEdit>(IDC_NUMBER)->text(), nickname->text());
    switch (press.kind) {
    case PhoneCall::Press::Refused:
        // A refused press left the flag alone, so the caption and the status line stay as they
        // are.
        MessageBox(this, g_MakeCallDlg_Alert, QString(), MB_OK);
        return;
    case PhoneCall::Press::HangUp:
        // The number stored when the call was placed, so editing the box during a call does not
        // change which call is ended.
        m_core.HangUpPhoneCall(press.dialled.toStdString());
        SetStatus(QString());
        break;
    case PhoneCall::Press::Call:
        // Only a nickname taken from the number goes back into its box.
        if (press.nicknameFromNumber)
            nickname->setText(press.nickname);
        // With "0123" and a blank nickname this sends "27452123" and the nickname "0123".
        m_core.MakePhoneCall(press.dialled.toStdString(), press.nickname.toStdString());
        // A passing text that is not kept in m_nCallState; the next gateway state replaces it.
        SetStatus(g_MakeCallDlg_Connect);
        break;
    }
    ShowCallButton();
}
