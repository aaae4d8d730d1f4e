/*
 * Lets the user choose a program window, the desktop or a screen region to share, and keeps the
 * accepted choice in fields for the caller. OnInitDialog builds m_rows and fills the list from it
 * in the same order, so a list position is also a position in m_rows. ChooseRegion keeps the two
 * radio buttons opposite and enables the list and quality box to match. OnOK hands the row, the
 * mode and the quality to ChooseShare, and the dialog closes only if that accepts them.
 */
#include "CAppshareDlg.h"

#include "LanguageTexts.h"
#include "MessageBox.h"
#include "RtmpClient.h"
#include "SkinKit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTreeWidget>

#include <array>

namespace {

using K = DialogControlKind;
using CD = CAppshareDlg;

constexpr std::array kChooserControls = {
    DialogControl{CD::IDC_CHOOSER_OK, K::PushButton, 152, 317, 50, 14, "", DCS_DEFAULT},
    DialogControl{CD::IDC_CHOOSER_CANCEL, K::PushButton, 222, 317, 50, 14},
    DialogControl{CD::IDC_CHOOSER_LIST, K::ListCtrl, 4, 7, 281, 255},
    DialogControl{CD::IDC_CHOOSER_QUALITY, K::ComboBox, 61, 272, 224, 41},
    DialogControl{CD::IDC_CHOOSER_PROGRAM, K::RadioButton, 3, 274, 50, 10, "", DCS_AUTOCHECK | DCS_GROUP},
    DialogControl{CD::IDC_CHOOSER_REGION, K::RadioButton, 3, 298, 277, 10, "", DCS_AUTOCHECK},
};

const DialogTemplate kChooserTemplate{CD::IDD, 290, 341, "宋体", 9, kChooserControls};

} // namespace

CAppshareDlg::CAppshareDlg(CRtmpClient* client, QWidget* parent)
    : CDialogBase(kChooserTemplate, parent),
      m_showMessage([](QWidget* owner, const QString& text) { MessageBox(owner, text, QString(), MB_OK); }),
      m_pClient(client)
{
}

QTreeWidget* CAppshareDlg::List() const
{
    return GetControl<QTreeWidget>(IDC_CHOOSER_LIST);
}

bool CAppshareDlg::OnInitDialog()
{
    setWindowTitle(g_MRC_APP_sharedApp);
    dsSkinWindow(this, SKIN_DIALOG, QStringLiteral("dialogsheet"));
    const struct
    {
        int id;
        // The texts are held by reference, which works because they are the language globals and
        // not temporaries.
        const QString& text;
    } buttons[] = {{IDC_CHOOSER_OK, g_MRC_alert_ok}, {IDC_CHOOSER_CANCEL, g_MRC_alert_cancel}};
    for (const auto& button : buttons) {
        dsSkinWindow(GetDlgItem(button.id), SKIN_BUTTON, QStringLiteral("button"));
        dsSetDrawItemValue(GetDlgItem(button.id), QStringLiteral("general.text"), button.text);
        GetControl<QAbstractButton>(button.id)->setText(button.text);
    }
    GetControl<QAbstractButton>(IDC_CHOOSER_PROGRAM)->setText(g_MRC_APP_sharedApp);
    GetControl<QAbstractButton>(IDC_CHOOSER_REGION)->setText(g_strShareRegion);

    QTreeWidget* list = List();
    dsSkinWindow(list, SKIN_LISTCTRL, QStringLiteral("downloadlistctrl"));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHeaderLabels({g_ASIS_label_appName});
    list->headerItem()->setTextAlignment(0, Qt::AlignCenter);
    // resizeEvent repeats this sum, so the two must change together: a dialog 600 wide gives a
    // column of 575, and one narrower than 25 gives 0.
    list->setColumnWidth(0, std::max(0, width() - 25));
    // Without a client the rows are built from the desktop name and an empty window array, so the
    // dialog can still open.
    const AMFVariant windows = m_pClient ? m_pClient->GetShareableWindows() : AMFVariant::MakeArray();
    m_rows = ShareChooserRowsOf(g_MRC_APP_desktop.toStdString(), windows);
    for (const ShareChooserRow& row : m_rows) {
        // Giving the list as parent appends the item at once, so its index can be asked for below.
        // Sorting the list or skipping a row here would break the match with m_rows on which OnOK
        // relies.
        auto* item = new QTreeWidgetItem(list, {QString::fromStdString(row.name)});
        item->setData(0, Qt::UserRole, row.window);
        dsSetDrawItemValueEx(list, list->indexOfTopLevelItem(item), 0, QStringLiteral("textdefault"),
                             QString::fromStdString(row.name));
    }

    // The two qualities in the order they are added, the kind as item data:
    // a sorted box would make the first text's kind depend on the language.
    auto* quality = GetControl<QComboBox>(IDC_CHOOSER_QUALITY);
    quality->addItem(g_APP_lable_TypeHigh, kShareProgramHigh);
    quality->addItem(g_APP_label_TypeLow, kShareProgramLow);
    quality->setCurrentIndex(0);
    // The template's height includes the dropped list; the box itself is one line.
    quality->resize(quality->width(), quality->sizeHint().height());

    // The clicked signal comes from a click and not from setChecked, so ChooseRegion can set both
    // buttons without calling itself again.
    connect(GetControl<QAbstractButton>(IDC_CHOOSER_PROGRAM), &QAbstractButton::clicked, this,
            [this] { ChooseRegion(false); });
    connect(GetControl<QAbstractButton>(IDC_CHOOSER_REGION), &QAbstractButton::clicked, this,
            [this] { ChooseRegion(true); });
    connect(GetControl<QAbstractButton>(IDC_CHOOSER_OK), &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(GetControl<QAbstractButton>(IDC_CHOOSER_CANCEL), &QAbstractButton::clicked, this, [this] { OnCancel(); });
    // The starting state goes through the same path as a click, so the enabled controls agree with
    // the checked button from the beginning.
    ChooseRegion(false);
    return true;
}

void CAppshareDlg::resizeEvent(QResizeEvent* event)
{
    CDialogBase::resizeEvent(event);
    // A resize can arrive before the controls exist, and the list is then null.
    if (QTreeWidget* list = List())
        list->setColumnWidth(0, std::max(0, event->size().width() - 25));
}

void CAppshareDlg::ChooseRegion(bool region)
{
    GetControl<QAbstractButton>(IDC_CHOOSER_PROGRAM)->setChecked(!region);
    GetControl<QAbstractButton>(IDC_CHOOSER_REGION)->setChecked(region);
    // The list and quality box apply to a program only. Disabling them keeps their selection, so
    // it is still there when the user switches back.
    GetDlgItem(IDC_CHOOSER_LIST)->setEnabled(!region);
    GetDlgItem(IDC_CHOOSER_QUALITY)->setEnabled(!region);
}

void CAppshareDlg::OnOK()
{
    QTreeWidget* list = List();
    // Reading one button is enough: ChooseRegion keeps the pair opposite, so an unchecked program
    // button means a region.
    const bool program = GetControl<QAbstractButton>(IDC_CHOOSER_PROGRAM)->isChecked();
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    // Single selection makes the first item the only one. With nothing selected, -1 goes to
    // ChooseShare, which decides whether that is acceptable in the chosen mode.
    const int row = selected.isEmpty() ? -1 : list->indexOfTopLevelItem(selected.front());
    // The kind is read from the item data, so it depends neither on the translated text nor on the
    // entry's position.
    const int kind = GetControl<QComboBox>(IDC_CHOOSER_QUALITY)->currentData().toInt();
    const ShareChooserResult result = ChooseShare(program, m_rows, row, kind);
    // A refusal leaves the dialog open and the result fields untouched, so the user can correct
    // the choice; without a message handler it stays silent.
    if (!result.accepted) {
        if (m_showMessage)
            m_showMessage(this, QString::fromUtf8(result.message.c_str()));
        return;
    }
    // The result is copied into the fields before EndDialog, so it is complete when the caller
    // gets IDOK.
    m_hShareWnd = result.window;
    m_strShareName = QString::fromStdString(result.name);
    m_nShareKind = result.kind;
    EndDialog(IDOK);
}
