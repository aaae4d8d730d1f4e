/*
 * Collects the target file and two slider values for a recording, and publishes them in public
 * members only once OK succeeds. OnInitDialog fills the path from RecordPath's default folder and
 * the time given to the constructor; OnBrowse may replace that text. OnOK splits whatever the edit
 * then holds, has RecordPath::PrepareFolder try the folder, and copies the results before ending
 * the dialog. The caller should therefore read the members only after IDOK.
 */
#include "CRecordDlg.h"

#include "LanguageTexts.h"
#include "MessageBox.h"
#include "RecordPath.h"
#include "ShellFolders.h"
#include "SkinKit.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <array>

namespace {

using K = DialogControlKind;
using RD = CRecordDlg;

constexpr std::array kRecordControls = {
    DialogControl{RD::IDC_GROUP, K::GroupBox, 16, 9, 281, 194},
    DialogControl{RD::IDC_MAKE_SURE, K::Static, 47, 34, 82, 10},
    // Each label on its slider's line, its text against the slider.
    DialogControl{RD::IDC_FLUENCY_LABEL, K::Static, 23, 53, 51, 12},
    DialogControl{RD::IDC_FLUENCY, K::Slider, 78, 53, 205, 12},
    DialogControl{RD::IDC_CLARITY_LABEL, K::Static, 23, 86, 51, 12},
    DialogControl{RD::IDC_CLARITY, K::Slider, 78, 86, 205, 12},
    DialogControl{RD::IDC_STORAGE_LABEL, K::Static, 45, 117, 200, 10},
    DialogControl{RD::IDC_PATH, K::Edit, 44, 137, 196, 14},
    // Wider than the classic 36 units, so "浏览……" fits whole.
    DialogControl{RD::IDC_BROWSE, K::PushButton, 243, 137, 40, 14},
    DialogControl{RD::IDC_RECORD_OK, K::PushButton, 138, 174, 50, 14, "", DCS_DEFAULT},
    DialogControl{RD::IDC_RECORD_CANCEL, K::PushButton, 223, 174, 50, 14},
};

const DialogTemplate kRecordTemplate{RD::IDD, 313, 214, "MS Shell Dlg", 8, kRecordControls};

// One row per slider, applied in a single loop by OnInitDialog; a new slider needs a row here and
// a control in kRecordControls.
struct SliderSetting
{
    int id;
    int minimum;
    int maximum;
    int start;
};

// The starts, 10 and 6, equal the defaults of m_nFluency and m_nClarity in the header, so change
// them together.
constexpr SliderSetting kSliders[] = {
    {RD::IDC_FLUENCY, 5, 25, 10},
    {RD::IDC_CLARITY, 1, 12, 6},
};

// Blocks in a modal save dialog and returns an empty string on cancel, which OnBrowse takes as
// "keep the old path".
QString ChooseAsfFile(QWidget* owner)
{
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("ASF Files (*.asf)"), QStringLiteral("All Files (*)")});
    // Added by Qt when the typed name has no suffix: "talk" comes back as "talk.asf".
    dialog.setDefaultSuffix(QStringLiteral("asf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

} // namespace

// The chooser is preset here but can be replaced until the browse button is clicked. The time is
// kept from construction, so the default name doesn't depend on when the dialog is created.
CRecordDlg::CRecordDlg(QWidget* parent, QDateTime now)
    : CDialogBase(kRecordTemplate, parent), m_chooseSavePath(&ChooseAsfFile), m_now(std::move(now))
{
}

bool CRecordDlg::OnInitDialog()
{
    dsSkinWindow(this, SKIN_DIALOG, QStringLiteral("dialogsheet"), 1);
    ApplyLanguage();
    GetControl<QGroupBox>(IDC_GROUP)->setTitle(QString());
    const QString folder = RecordPath::DefaultFolder(UserDataFolder());
    auto* path = GetControl<QLineEdit>(IDC_PATH);
    // For 3 February 2024, 09:05 the text ends in "/Record/202402030905.asf". The folder is not
    // made yet; that waits for OK.
    path->setText(folder + QLatin1Char('/') + RecordPath::DefaultName(m_now));
    // From its start: the folder is what the user checks.
    path->setCursorPosition(0);
    for (int id : {IDC_FLUENCY_LABEL, IDC_CLARITY_LABEL})
        GetControl<QLabel>(id)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (const SliderSetting& setting : kSliders) {
        QWidget* slider = GetDlgItem(setting.id);
        dsSkinWindow(slider, SKIN_SLIDER, QStringLiteral("sliderVolume"), 1);
        auto* control = qobject_cast<QAbstractSlider*>(slider);
        // Range before value: QAbstractSlider clamps a value to the range in force when it is set.
        control->setRange(setting.minimum, setting.maximum);
        control->setValue(setting.start);
    }
    connect(GetControl<QAbstractButton>(IDC_BROWSE), &QAbstractButton::clicked, this, [this] { OnBrowse(); });
    connect(GetControl<QAbstractButton>(IDC_RECORD_OK), &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(GetControl<QAbstractButton>(IDC_RECORD_CANCEL), &QAbstractButton::clicked, this,
            [this] { OnCancel(); });
    return true;
}

void CRecordDlg::ApplyLanguage()
{
    // The controls may not exist yet; OnInitDialog calls this again when they do.
    if (!GetDlgItem(IDC_PATH))
        return;
    setWindowTitle(g_TBM_label_MeetingRecord);
    GetControl<QLabel>(IDC_FLUENCY_LABEL)->setText(g_RS_label_fluency);
    GetControl<QLabel>(IDC_CLARITY_LABEL)->setText(g_RS_label_clarity);
    GetControl<QLabel>(IDC_STORAGE_LABEL)->setText(g_RS_label_storageLocation);
    GetControl<QLabel>(IDC_MAKE_SURE)->setText(g_RS_label_makeSure);
    const struct
    {
        int id;
        const QString* text;
    } buttons[] = {{IDC_RECORD_OK, &g_MRC_alert_ok}, {IDC_RECORD_CANCEL, &g_MRC_alert_cancel},
                   {IDC_BROWSE, &g_RS_label_browse}};
    // Style and caption are set together here, so OnInitDialog needs no button styling of its own.
    for (const auto& button : buttons) {
        // Text buttons: the framed style (an image button's has no picture here).
        dsSkinWindow(GetDlgItem(button.id), SKIN_BUTTON, QStringLiteral("button"), 1);
        dsSetDrawItemValue(GetDlgItem(button.id), QStringLiteral("general.text"), *button.text);
    }
}

void CRecordDlg::OnBrowse()
{
    // A missing chooser and a cancelled one both give an empty path, and the edit keeps its text.
    const QString path = m_chooseSavePath ? m_chooseSavePath(this) : QString();
    if (!path.isEmpty())
        GetControl<QLineEdit>(IDC_PATH)->setText(path);
}

void CRecordDlg::OnOK()
{
    // "/tmp/a.asf" gives folder "/tmp" and name "a.asf"; a bare "talk.asf" goes to the default
    // folder.
    const RecordTarget target =
        RecordPath::Split(GetControl<QLineEdit>(IDC_PATH)->text(), RecordPath::DefaultFolder(UserDataFolder()));
    // Tested before any member is assigned, so a refused folder leaves the earlier results
    // untouched.
    if (!RecordPath::PrepareFolder(target.folder)) {
        // The recording would fail later without a word; say it now.
        MessageBox(this, g_RS_label_storageLocation + QLatin1Char(' ') + target.folder, windowTitle());
        return;
    }
    m_strFolder = target.folder;
    m_strFileName = target.fileName;
    m_nFluency = qobject_cast<QAbstractSlider*>(GetDlgItem(IDC_FLUENCY))->value();
    m_nClarity = qobject_cast<QAbstractSlider*>(GetDlgItem(IDC_CLARITY))->value();
    EndDialog(IDOK);
}
