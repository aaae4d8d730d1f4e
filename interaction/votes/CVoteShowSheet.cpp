/*
 * Runs a wizard over question pages kept in one QStackedWidget, with at most one of its two
 * buttons visible at a time. AddPage builds the sheet's controls on demand, so pages can be
 * stacked before the modal run starts. Next and Finish first ask the current page and act only if
 * it agrees. SetActivePage does every page change and then chooses the button from the page's
 * IsLastPage. The run ends through EndDialog, with IDOK from Finish or kEndedByVote from
 * EndWizard.
 */
#include "CVoteShowSheet.h"

#include "CPropPageVote.h"
#include "LanguageTexts.h"
#include "SkinKit.h"

#include <QPushButton>
#include <QStackedWidget>

#include <array>

namespace {

using K = DialogControlKind;
using D = CVoteShowSheet;

// The page area holds template 107 (271 x 200); the wizard's two buttons sit
// below it on the right, where a property sheet puts them.
constexpr std::array kControls = {
    DialogControl{D::IDC_PAGES, K::Custom, 0, 0, 271, 200},
    DialogControl{D::ID_WIZNEXT, K::PushButton, 151, 206, 56, 14, "", DCS_DEFAULT},
    DialogControl{D::ID_WIZFINISH, K::PushButton, 211, 206, 56, 14, "", DCS_HIDDEN},
};

const DialogTemplate kTemplate{0, 271, 226, "宋体", 9, kControls, ""};

} // namespace

CVoteShowSheet::CVoteShowSheet(const QString& caption, QWidget* parent, int firstPage)
    : CDialogBase(kTemplate, parent), m_strCaption(caption), m_nFirstPage(firstPage)
{
    // Registered in the constructor, ahead of any Create, so that IDC_PAGES is built as the type
    // Pages() asks for.
    SetControlFactory(IDC_PAGES, [](const DialogControl&, QWidget* owner) -> QWidget* {
        return new QStackedWidget(owner);
    });
}

CVoteShowSheet::~CVoteShowSheet() = default;

QStackedWidget* CVoteShowSheet::Pages() const { return GetControl<QStackedWidget>(IDC_PAGES); }

bool CVoteShowSheet::OnInitDialog()
{
    dsSkinWindow(this, 101, QStringLiteral("dialogsheet"), 1);
    connect(GetControl<QPushButton>(ID_WIZNEXT), &QPushButton::clicked, this, &CVoteShowSheet::PressNext);
    connect(GetControl<QPushButton>(ID_WIZFINISH), &QPushButton::clicked, this, &CVoteShowSheet::PressFinish);
    ApplyLanguage();
    // Also sets the buttons' visibility; on an empty stack no page is found and both are hidden.
    SetActivePage(m_nFirstPage);
    return true;
}

void CVoteShowSheet::ApplyLanguage()
{
    setWindowTitle(m_strCaption.isEmpty() ? g_BM_label_questionnaire : m_strCaption);
    if (auto* next = GetControl<QPushButton>(ID_WIZNEXT))
        next->setText(g_strVoteWizardNext);
    if (auto* finish = GetControl<QPushButton>(ID_WIZFINISH))
        finish->setText(g_strVoteWizardFinish);
}

void CVoteShowSheet::AddPage(CPropPageVote* page)
{
    if (!page)
        return;
    // Pages are added before the run: the sheet builds its controls first.
    if (!IsInitialized())
        Create(parentWidget(), false);
    page->Create(Pages(), true);
    Pages()->addWidget(page);
    // The first widget added to an empty stack becomes current by itself, so this call changes no
    // page; it refreshes the buttons for it.
    SetActivePage(GetActiveIndex());
}

int CVoteShowSheet::GetPageCount() const { return Pages() ? Pages()->count() : 0; }

int CVoteShowSheet::GetActiveIndex() const { return Pages() ? Pages()->currentIndex() : -1; }

CPropPageVote* CVoteShowSheet::GetPage(int index) const
{
    // QStackedWidget::widget gives null for an index out of range, -1 included, so callers need
    // only test the result.
    return Pages() ? qobject_cast<CPropPageVote*>(Pages()->widget(index)) : nullptr;
}

void CVoteShowSheet::SetActivePage(int index)
{
    QStackedWidget* pages = Pages();
    if (!pages)
        return;
    // An index outside the stack keeps the current page, but the buttons below are still
    // refreshed.
    if (index >= 0 && index < pages->count())
        pages->setCurrentIndex(index);
    // The last page shows Finish instead of Next; there is no Back.
    const CPropPageVote* page = GetPage(pages->currentIndex());
    const bool last = page && page->IsLastPage();
    GetDlgItem(ID_WIZNEXT)->setVisible(page && !last);
    GetDlgItem(ID_WIZFINISH)->setVisible(last);
}

void CVoteShowSheet::PressNext()
{
    CPropPageVote* page = GetPage(GetActiveIndex());
    // Here 0 means "go on"; any other value keeps the voter on the page.
    if (!page || page->OnWizardNext() != 0)
        return;
    SetActivePage(GetActiveIndex() + 1);
}

void CVoteShowSheet::PressFinish()
{
    CPropPageVote* page = GetPage(GetActiveIndex());
    // The opposite sense to OnWizardNext: true lets the wizard end.
    if (page && page->OnWizardFinish())
        EndDialog(IDOK);
}

void CVoteShowSheet::EndWizard()
{
    EndDialog(kEndedByVote);
}
