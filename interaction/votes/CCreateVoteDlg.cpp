/*
 * Lets the chairman write a new vote or change an existing one. SetVote switches to edit mode
 * before the dialog runs, and OnInitDialog fills the defaults and then lays the stored vote over
 * them. Save gathers the controls into a VoteInfo, checks it and passes it to the call callback as
 * an add or an update. Questions travel as plain text: formatted into the edit box on loading,
 * parsed out of it on saving, and replaceable by a text file. Both Save and OnCancel end edit
 * mode, so a later run starts a new vote unless SetVote is called again.
 */
#include "CCreateVoteDlg.h"

#include "LanguageTexts.h"
#include "SkinKit.h"
#include "VoteImport.h"
#include "VoteQuestionText.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>

#include <array>

namespace {

using K = DialogControlKind;
using D = CCreateVoteDlg;

// The Qt spin box is edit and arrows in one, so it takes the room of the
// minutes edit and the spin together; the buddy edit stays hidden.
constexpr std::array kControls = {
    DialogControl{D::IDC_TITLE_LABEL, K::Static, 10, 12, 62, 10},
    DialogControl{D::IDC_TITLE, K::Edit, 76, 9, 225, 14},
    DialogControl{D::IDC_MODE_LABEL, K::Static, 10, 33, 62, 10},
    DialogControl{D::IDC_ANONYMOUS, K::RadioButton, 76, 31, 100, 12, "", DCS_AUTOCHECK | DCS_GROUP},
    DialogControl{D::IDC_SIGNED, K::RadioButton, 180, 31, 100, 12, "", DCS_AUTOCHECK},
    DialogControl{D::IDC_TIME_LABEL, K::Static, 10, 54, 62, 10},
    DialogControl{D::IDC_MINUTES, K::Edit, 76, 51, 40, 14, "", DCS_NUMBER | DCS_HIDDEN},
    DialogControl{D::IDC_SPIN, K::Spin, 76, 51, 44, 14},
    DialogControl{D::IDC_MINUTE_LABEL, K::Static, 124, 54, 40, 10},
    DialogControl{D::IDC_UNLIMITED, K::CheckBox, 170, 52, 130, 12, "", DCS_AUTOCHECK},
    DialogControl{D::IDC_QUESTIONS_LABEL, K::Static, 10, 74, 191, 10},
    DialogControl{D::IDC_QUESTIONS, K::Edit, 10, 87, 191, 195, "", DCS_MULTILINE},
    DialogControl{D::IDC_IMPORT, K::PushButton, 208, 87, 93, 16},
    DialogControl{D::IDC_MUST_ANSWER, K::CheckBox, 10, 288, 291, 12, "", DCS_AUTOCHECK},
    DialogControl{D::IDC_TIP, K::Static, 10, 305, 291, 44},
    DialogControl{D::IDC_SAVE, K::PushButton, 171, 354, 60, 16, "", DCS_DEFAULT},
    DialogControl{D::IDC_CANCEL, K::PushButton, 241, 354, 60, 16},
};

const DialogTemplate kTemplate{D::IDD, 311, 376, "宋体", 9, kControls, ""};

// Holds the address of a language text, not a copy, so ApplyLanguage picks up whatever the text is
// at that moment.
struct ControlText {
    int id;
    const QString* text;
};

const ControlText kTexts[] = {
    {D::IDC_TITLE_LABEL, &g_Vote_Name},
    {D::IDC_TIME_LABEL, &g_expiretime},
    {D::IDC_MINUTE_LABEL, &g_minute},
    {D::IDC_MODE_LABEL, &g_Vote_Mode},
    {D::IDC_ANONYMOUS, &g_Vote_Anonymous},
    {D::IDC_SIGNED, &g_Vote_sign},
    {D::IDC_QUESTIONS_LABEL, &g_Vote_Question},
    {D::IDC_UNLIMITED, &g_Unlimited},
    {D::IDC_MUST_ANSWER, &g_Vote_Must_Answer},
    {D::IDC_SAVE, &g_Save},
    {D::IDC_CANCEL, &g_AC_label_cancel},
    {D::IDC_IMPORT, &g_Prize_label_Import},
    {D::IDC_TIP, &g_Vote_Tip},
};

// The text box keeps paragraphs; each CR LF, CR or LF is one of them.
QString WithLineFeeds(QString text)
{
    // The pairs must go first: replacing single CRs before them would turn one CR LF into two line
    // feeds and add an empty paragraph.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QString DefaultChooser(QWidget* owner)
{
    return QFileDialog::getOpenFileName(owner, g_Prize_label_Import + g_Vote_Title, QString(),
        QStringLiteral("Text Files(*.txt)"), nullptr, QFileDialog::DontConfirmOverwrite);
}

} // namespace

CCreateVoteDlg::CCreateVoteDlg(QWidget* parent) : CDialogBase(kTemplate, parent), m_chooser(DefaultChooser) {}

CCreateVoteDlg::~CCreateVoteDlg() = default;

// Only stores the vote. The controls are filled in OnInitDialog, so a call made while the dialog
// is open does not change what it shows.
void CCreateVoteDlg::SetVote(const AMFVariant& vote)
{
    m_vote = VoteInfo::FromVariant(vote);
    m_bEditMode = true;
}

// Sets every field to its new-vote default, connects the buttons and then loads the vote to
// change, if there is one. That order matters, since LoadVote leaves some defaults standing and
// relies on the connections made here.
bool CCreateVoteDlg::OnInitDialog()
{
    dsSkinWindow(this, 100, QStringLiteral("dialogsheet"), 1);
    for (int id : {IDC_UNLIMITED, IDC_MUST_ANSWER})
        dsSkinWindow(GetDlgItem(id), 104, QStringLiteral("checkme.button"), 1);
    GetControl<QLabel>(IDC_TIP)->setWordWrap(true);
    GetControl<QLabel>(IDC_TIP)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* spin = GetControl<QSpinBox>(IDC_SPIN);
    // The range comes before the value, because a spin box clamps its value to the range in force.
    spin->setRange(VoteInfo::kMinMinutes, VoteInfo::kMaxMinutes);
    spin->setValue(VoteInfo::kMinMinutes);
    auto* questions = GetControl<QTextEdit>(IDC_QUESTIONS);
    // Pasted text loses its formatting, as only plain text is parsed into questions.
    questions->setAcceptRichText(false);
    questions->setPlainText(WithLineFeeds(g_Vote_Content));
    GetControl<QLineEdit>(IDC_TITLE)->clear();
    GetControl<QAbstractButton>(IDC_MUST_ANSWER)->setChecked(true);
    GetControl<QAbstractButton>(IDC_UNLIMITED)->setChecked(false);
    GetControl<QAbstractButton>(IDC_ANONYMOUS)->setChecked(true);
    // The time limit means nothing while the vote is unlimited.
    connect(GetControl<QAbstractButton>(IDC_UNLIMITED), &QAbstractButton::toggled, spin, [spin](bool on) { spin->setEnabled(!on); });
    connect(GetControl<QPushButton>(IDC_SAVE), &QPushButton::clicked, this, [this] { Save(); });
    connect(GetControl<QPushButton>(IDC_CANCEL), &QPushButton::clicked, this, &CDialogBase::reject);
    connect(GetControl<QPushButton>(IDC_IMPORT), &QPushButton::clicked, this, &CCreateVoteDlg::OnImport);
    ApplyLanguage();
    // A run without a vote to change creates one: no id of an earlier run stays.
    m_strVoteID.clear();
    // Runs after the toggled connection is made, so loading an unlimited vote also disables the
    // minutes box.
    if (m_bEditMode)
        LoadVote(m_vote);
    return true;
}

void CCreateVoteDlg::ApplyLanguage()
{
    // Without the save button the controls do not exist yet; OnInitDialog calls this again once
    // they do.
    if (!GetDlgItem(IDC_SAVE))
        return;
    setWindowTitle(g_CreateVote);
    for (const ControlText& text : kTexts) {
        QWidget* control = GetDlgItem(text.id);
        // QLabel and QAbstractButton have separate setText methods, so the kind of control is
        // found by cast; the button branch serves push buttons, radio buttons and check boxes
        // alike.
        if (auto* label = qobject_cast<QLabel*>(control))
            label->setText(*text.text);
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            button->setText(*text.text);
    }
}

void CCreateVoteDlg::LoadVote(const VoteInfo& vote)
{
    m_strVoteID = vote.voteId;
    GetControl<QLineEdit>(IDC_TITLE)->setText(QString::fromStdString(vote.title));
    // Any type other than signed is shown as anonymous.
    const bool signedVote = vote.type == VoteInfo::kTypeSigned;
    GetControl<QAbstractButton>(IDC_SIGNED)->setChecked(signedVote);
    GetControl<QAbstractButton>(IDC_ANONYMOUS)->setChecked(!signedVote);
    GetControl<QAbstractButton>(IDC_MUST_ANSWER)->setChecked(vote.mustAnswer);
    // An expire time of 0 means unlimited. The minutes box then keeps the minimum set in
    // OnInitDialog, a valid value should the user untick the box.
    if (vote.expireTime > 0)
        GetControl<QSpinBox>(IDC_SPIN)->setValue(vote.expireTime);
    GetControl<QAbstractButton>(IDC_UNLIMITED)->setChecked(vote.expireTime == 0);
    GetControl<QTextEdit>(IDC_QUESTIONS)->setPlainText(WithLineFeeds(QString::fromStdString(VoteQuestionText::Format(vote.questions))));
}

// The reverse of LoadVote: reads the controls into a fresh VoteInfo and changes nothing in the
// dialog.
VoteInfo CCreateVoteDlg::CollectVote() const
{
    VoteInfo vote;
    vote.voteId = m_strVoteID;
    vote.title = GetControl<QLineEdit>(IDC_TITLE)->text().trimmed().toStdString();
    vote.type = GetControl<QAbstractButton>(IDC_ANONYMOUS)->isChecked() ? VoteInfo::kTypeAnonymous : VoteInfo::kTypeSigned;
    vote.mustAnswer = GetControl<QAbstractButton>(IDC_MUST_ANSWER)->isChecked();
    // The unlimited box wins over the minutes: with 30 in the spin box and the box ticked, the
    // vote gets 0.
    vote.expireTime = GetControl<QAbstractButton>(IDC_UNLIMITED)->isChecked() ? 0 : GetControl<QSpinBox>(IDC_SPIN)->value();
    vote.questions = VoteQuestionText::Parse(GetControl<QTextEdit>(IDC_QUESTIONS)->toPlainText().toStdString());
    return vote;
}

// Returns false with the dialog still open when the vote does not validate; otherwise hands the
// vote over and closes with IDOK.
bool CCreateVoteDlg::Save()
{
    const VoteInfo vote = CollectVote();
    if (vote.Validate() != VoteInfo::Check::Ok) {
        MessageBox(this, g_Enter_Vote_Name);
        return false;
    }
    const AMFVariant record = vote.ToVariant(m_strMeetingID);
    // With no callback set nothing is sent, yet the dialog still closes with IDOK.
    if (m_call) {
        if (m_bEditMode) {
            // An update wraps the record and names the vote id beside it, while a new vote is sent
            // as the bare record.
            AMFVariant update = AMFVariant::MakeObject();
            update["VoteInfo"] = record;
            update["VoteID"] = m_strVoteID;
            m_call("Vote", "UpdateVoteObj", update);
        } else {
            m_call("Vote", "AddVote", record);
        }
    }
    m_bEditMode = false;
    EndDialog(IDOK);
    return true;
}

void CCreateVoteDlg::OnCancel()
{
    // Cleared here as well as in Save, or the next run would load the abandoned vote again.
    m_bEditMode = false;
    CDialogBase::OnCancel();
}

void CCreateVoteDlg::OnImport()
{
    // An empty path means that no file was chosen, and the dialog stays as it was.
    const QString path = m_chooser ? m_chooser(this) : QString();
    if (!path.isEmpty())
        ImportFile(path);
}

// Loads the questions from a file. The read comes before any control is touched, so a failure
// keeps what the user has typed.
bool CCreateVoteDlg::ImportFile(const QString& path)
{
    QString text;
    if (VoteImport::ReadBlock(path, text) != VoteImport::Result::Ok) {
        MessageBox(this, QStringLiteral("open file err!"));
        return false;
    }
    auto* title = GetControl<QLineEdit>(IDC_TITLE);
    // A title already typed is kept and only a blank one is taken from the path; the question text
    // is replaced in either case.
    if (title->text().trimmed().isEmpty())
        title->setText(VoteImport::TitleOf(path));
    GetControl<QTextEdit>(IDC_QUESTIONS)->setPlainText(WithLineFeeds(text));
    return true;
}
