/*
 * Holds the meeting's feature pages behind one tab strip and passes calls and signals between them
 * and the rest of the meeting window. Each page has a fixed slot in m_pages, and each tab carries
 * its page's pointer as tab data, so features find their tab by page while positions shift. Pages
 * from outside must be set before initialisation; OnInitDialog then adopts them, adds the first
 * tabs and shows the first one. Later changes go through AddTab, InsertTab and RemoveTab, where
 * m_bSelectingByCode keeps selection changes made by code from being handled as the user's. Calls
 * meant for a page have no effect on an empty slot.
 */
#include "CDataDlg.h"
#include "CVodDlg.h"
#include "CAppShareAreaDlg.h"
#include "CVoteDlg.h"

#include "CAnswerQuestDlg.h"
#include "IMeetingCore.h"
#include "CMeetingInforDlg.h"
#include "CDataTabCtrl.h"
#include "CFiletransferDlg.h"
#include "CTrafficMgrDlg.h"
#include "IShareIEPage.h"
#include "IWhiteboardPage.h"
#include "LanguageTexts.h"
#include "SkinKit.h"
#include "WhiteboardPageReply.h"

#include <QUrl>

#include <array>

namespace {

// The tab strip is the one control of the template; the pages are separate child widgets that
// Layout places over it.
constexpr std::array kDataDlgControls = {
    DialogControl{CDataDlg::IDC_DATA_TAB, DialogControlKind::Custom, 4, 4, 302, 202},
};

const DialogTemplate kDataDlgTemplate{CDataDlg::IDD, 310, 210, "MS Shell Dlg", 9, kDataDlgControls};

// The tabs at the end of initialisation, in this order.
struct InitialTab
{
    DataPage slot;
    const QString* caption;
};
// Captions are held as addresses of the global texts, so each use reads the text of the language
// current at that moment. The web page, traffic and recordings tabs are missing here because they
// are added later, on demand.
const std::array kInitialTabs = {
    InitialTab{DataPage::Whiteboard, &g_MRC_WhiteBoard},
    InitialTab{DataPage::AppShare, &g_MRC_APP_sharedApp},
    InitialTab{DataPage::FileTransfer, &g_fileTransfer_tab_label},
    InitialTab{DataPage::Vote, &g_Vote_Title},
    InitialTab{DataPage::QA, &g_CM_Tab_askAndAnswer},
    InitialTab{DataPage::MeetingInfo, &g_CM_label_meetinginfo},
};

// Captions a language switch sets again; the whiteboard keeps its document
// name, the web page and the recordings their own.
const std::array kLanguageTabs = {
    InitialTab{DataPage::AppShare, &g_MRC_APP_sharedApp},
    InitialTab{DataPage::FileTransfer, &g_fileTransfer_tab_label},
    InitialTab{DataPage::Vote, &g_Vote_Title},
    InitialTab{DataPage::QA, &g_CM_Tab_askAndAnswer},
    InitialTab{DataPage::MeetingInfo, &g_CM_label_meetinginfo},
    InitialTab{DataPage::Traffic, &g_Traffic_Manager},
    InitialTab{DataPage::Vod, &g_strVodTab},
};

// The pages re-read their texts in this order.
constexpr std::array kLanguagePages = {
    DataPage::AppShare, DataPage::FileTransfer, DataPage::Vote, DataPage::QA,
    DataPage::Traffic,  DataPage::MeetingInfo,  DataPage::Vod,
};

// The page area below the tab strip, inside its border.
constexpr int kTabStripHeight = 27;

constexpr int kTabSelBitmap = 232;
constexpr int kTabNormalBitmap = 233;
constexpr int kTabFlashBitmap = 244;

} // namespace

// The tab strip is a custom control, so the factory has to be registered before the dialog creates
// its controls.
CDataDlg::CDataDlg(const IMeetingCore& core, QWidget* parent) : CDialogBase(kDataDlgTemplate, parent), m_core(core)
{
    SetControlFactory(IDC_DATA_TAB, [](const DialogControl&, QWidget* owner) -> QWidget* {
        return new CDataTabCtrl(owner);
    });
}

CDataDlg::~CDataDlg()
{
    KillTimer(TIMER_QA_FLASH);
    // Pages set from outside are borrowed: the area lends them its window only.
    for (QWidget*& page : m_pages) {
        // A QWidget deletes its children, so pages owned elsewhere are detached first. The two
        // pages held by this dialog's own pointers are left out, and so is a page that has another
        // parent by now.
        if (page && page != m_pMeetingInfoDlg.get() && page != m_pTrafficDlg.get() && page->parentWidget() == this)
            page->setParent(nullptr);
        page = nullptr;
    }
}

// Works before initialisation only: OnInitDialog adopts and hides the pages once, so a page set
// later would never become a child. Such a call is ignored.
void CDataDlg::SetPage(DataPage slot, QWidget* page)
{
    if (!IsInitialized())
        m_pages[static_cast<size_t>(slot)] = page;
}

// The same page comes in twice, as the widget to show and as the interface to call. Without a
// widget the interface is dropped too, so m_pWhiteboard is set only together with a page.
void CDataDlg::SetWhiteboardPage(QWidget* page, IWhiteboardPage* calls)
{
    if (IsInitialized())
        return;
    SetPage(DataPage::Whiteboard, page);
    m_pWhiteboard = page ? calls : nullptr;
    if (!m_pWhiteboard)
        return;
    m_pWhiteboard->m_sigPageDown.Connect(this, &CDataDlg::OnWhiteboardDocument);
    m_pWhiteboard->m_sigRestored.Connect(this, &CDataDlg::Layout);
    m_pWhiteboard->m_sigOpenFile.Connect(this, &CDataDlg::OnWhiteboardUploadRequest);
    m_pWhiteboard->m_sigRequestOperate.Connect(this, &CDataDlg::OnWhiteboardOperateRequest);
}

// Follows the rules of SetWhiteboardPage, but connects no signals.
void CDataDlg::SetShareIEPage(QWidget* page, IShareIEPage* calls)
{
    if (IsInitialized())
        return;
    SetPage(DataPage::ShareIE, page);
    m_pShareIE = page ? calls : nullptr;
}

// This handler and the next two pass the page's signals on as the dialog's own, so a listener
// connects to this dialog and needs no access to the page.
void CDataDlg::OnWhiteboardDocument(AMFVariant document)
{
    m_sigWhiteboardDocument.Emit(document);
}

void CDataDlg::OnWhiteboardUploadRequest()
{
    m_sigUploadDocument.Emit();
}

void CDataDlg::OnWhiteboardOperateRequest()
{
    m_sigOperateRequest.Emit();
}

// Can be null, so callers test it, or first get a valid index from FindTab, which is possible only
// if the control exists.
CTabCtrlEx* CDataDlg::TabControl() const
{
    return GetControl<CTabCtrlEx>(IDC_DATA_TAB);
}

bool CDataDlg::OnInitDialog()
{
    dsSkinWindow(this, 102, QStringLiteral("specialchilddialog_title"), 0);
    // The two pages of the meeting core; the others come from their issues.
    m_pMeetingInfoDlg = std::make_unique<CMeetingInforDlg>();
    // Both own pages are created and put in their slots before the loop below, so that it hides
    // them along with the borrowed ones.
    m_pMeetingInfoDlg->Create(this);
    m_pages[static_cast<size_t>(DataPage::MeetingInfo)] = m_pMeetingInfoDlg.get();
    m_pTrafficDlg = std::make_unique<CTrafficMgrDlg>();
    m_pTrafficDlg->Create(this);
    m_pages[static_cast<size_t>(DataPage::Traffic)] = m_pTrafficDlg.get();
    // Every page becomes a child of this dialog and starts hidden; from here on ShowTabPage
    // decides which one is seen.
    for (QWidget* page : m_pages) {
        if (!page)
            continue;
        if (page->parentWidget() != this)
            page->setParent(this);
        page->hide();
    }
    if (CAppShareAreaDlg* page = AppSharePage()) {
        page->m_sigShareToggled.Connect(this, &CDataDlg::OnAppShareToggled);
        page->m_sigRestored.Connect(this, &CDataDlg::OnAppShareRestored);
    }
    CTabCtrlEx* tabs = TabControl();
    if (tabs) {
        // Only the user's own tab changes go to OnTabSelChange. Code that changes tabs sets the
        // flag first and shows the page itself.
        connect(tabs, &QTabBar::currentChanged, this, [this](int index) {
            if (!m_bSelectingByCode)
                OnTabSelChange(index);
        });
        tabs->SetSelBitmap(kTabSelBitmap).SetNormalBitmap(kTabNormalBitmap).SetFlashBitmap(kTabFlashBitmap);
    }
    // An empty slot gets no tab, so a tab's index depends on which pages were set. AddTab brings
    // each new tab to the front, which is why the first one is selected again afterwards.
    for (const InitialTab& tab : kInitialTabs) {
        if (QWidget* page = Page(tab.slot))
            AddTab(page, *tab.caption);
    }
    SelectTab(0);
    ShowTabPage(0);
    Layout();
    return true;
}

bool CDataDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // The data area's tabs close through their features, never by a click.
    if (message == WM_TABEX_NOCLOSEBUTTON) {
        result = 1;
        return true;
    }
    return CDialogBase::OnMessage(message, wParam, lParam, result);
}

void CDataDlg::OnSize(int, int, int)
{
    Layout();
}

// Places the tab strip and then gives all pages the same area below its tabs, hidden pages
// included, so that switching tabs is a matter of visibility only.
void CDataDlg::Layout()
{
    CTabCtrlEx* tabs = TabControl();
    if (!tabs)
        return;
    // Layout runs many times on the same two objects, so the widgets and rows of the last run are
    // taken out first; otherwise they would pile up.
    m_Layout.RemoveAllWidgets();
    m_Eva.Clear();
    m_Layout.AddWidget("DataTab", tabs);
    m_Eva.AddRow("EvaLayout, 4, 4, 2, 2");
    m_Eva.AddRow(" zzz,X");
    m_Eva.AddRow(" X,DataTab,");
    m_Layout.SetLayout(m_Eva);
    m_Layout.DoLayout(width(), height());
    // For a strip at 4,4 that is 302 wide and 202 high, the pages get 5,31 with a width of 300 and
    // a height of 174.
    const QRect area = tabs->geometry().adjusted(1, kTabStripHeight, -1, -1);
    for (QWidget* page : m_pages) {
        if (!page)
            continue;
        page->setGeometry(area);
        // The pages are siblings of the tab strip and lie over it, so they have to be above it in
        // the stacking order. Raising does not show a hidden page.
        page->raise();
    }
    update();
}

// --- tab primitives ---

int CDataDlg::FindTab(QWidget* page) const
{
    // A null page gives -1, as does a page without a tab, so callers may pass Page(slot) without
    // testing the slot first.
    CTabCtrlEx* tabs = TabControl();
    if (!tabs || !page)
        return -1;
    for (int i = 0; i < tabs->count(); ++i) {
        if (TabPage(i) == page)
            return i;
    }
    return -1;
}

QWidget* CDataDlg::TabPage(int index) const
{
    CTabCtrlEx* tabs = TabControl();
    if (!tabs || index < 0 || index >= tabs->count())
        return nullptr;
    // AddTab and InsertTab store the pointer as a QWidget* turned into void*. It must be read back
    // as exactly that type; a derived pointer stored directly could differ in address.
    return static_cast<QWidget*>(tabs->tabData(index).value<void*>());
}

int CDataDlg::TabCount() const
{
    CTabCtrlEx* tabs = TabControl();
    return tabs ? tabs->count() : 0;
}

int CDataDlg::CurrentTab() const
{
    CTabCtrlEx* tabs = TabControl();
    return tabs ? tabs->currentIndex() : -1;
}

QString CDataDlg::TabCaption(int index) const
{
    CTabCtrlEx* tabs = TabControl();
    return tabs ? tabs->tabText(index) : QString();
}

// Changes visibility only and leaves the selected tab alone, so code that switches tabs calls
// SelectTab as well. An index that fits no tab, such as -1, hides the page of every tab.
void CDataDlg::ShowTabPage(int index)
{
    CTabCtrlEx* tabs = TabControl();
    if (!tabs)
        return;
    for (int i = 0; i < tabs->count(); ++i) {
        if (QWidget* page = TabPage(i))
            page->setVisible(i == index);
    }
}

// The change signal is emitted inside setCurrentIndex, so the flag needs to be set just around
// that call. The page is not shown here; callers follow up with ShowTabPage.
void CDataDlg::SelectTab(int index)
{
    CTabCtrlEx* tabs = TabControl();
    if (!tabs || index < 0 || index >= tabs->count())
        return;
    m_bSelectingByCode = true;
    tabs->setCurrentIndex(index);
    m_bSelectingByCode = false;
}

// Appends a tab and brings it to the front. It does not look for an existing tab of the same page,
// so callers that may run twice check FindTab first.
int CDataDlg::AddTab(QWidget* page, const QString& caption)
{
    CTabCtrlEx* tabs = TabControl();
    if (!tabs || !page)
        return -1;
    // The first tab added to an empty strip becomes current at once and emits the change signal
    // before its page pointer is stored, so the flag covers both steps.
    m_bSelectingByCode = true;
    const int index = tabs->addTab(caption);
    tabs->setTabData(index, QVariant::fromValue<void*>(page));
    m_bSelectingByCode = false;
    SelectTab(index);
    ShowTabPage(index);
    return index;
}

void CDataDlg::InsertTab(QWidget* page, const QString& caption, int index)
{
    CTabCtrlEx* tabs = TabControl();
    if (!tabs || !page)
        return;
    // Inserting keeps the selected tab and the shown page.
    QWidget* current = TabPage(tabs->currentIndex());
    m_bSelectingByCode = true;
    // An index out of range appends the tab, so the page pointer goes to the index returned and
    // not to the one asked for.
    const int at = tabs->insertTab(index, caption);
    tabs->setTabData(at, QVariant::fromValue<void*>(page));
    // Looked up by page, because a tab inserted at or before the current one moves it along by
    // one.
    if (current)
        tabs->setCurrentIndex(FindTab(current));
    m_bSelectingByCode = false;
    page->hide();
}

// Does nothing for a null page or one without a tab, so callers need no test. The page stays in
// its slot and can get a tab again later. Whichever tab was in front, the first one is shown
// afterwards.
void CDataDlg::RemoveTab(QWidget* page)
{
    const int index = FindTab(page);
    CTabCtrlEx* tabs = TabControl();
    if (index < 0 || !tabs)
        return;
    // A Q&A tab that goes while it flashes leaves no timer behind.
    if (page == Page(DataPage::QA))
        StopQAFlash();
    // Comes after StopQAFlash, which needs the tab still in place to reset its flash state.
    m_bSelectingByCode = true;
    tabs->DeleteTab(index);
    m_bSelectingByCode = false;
    page->hide();
    SelectTab(0);
    ShowTabPage(0);
}

void CDataDlg::SetTabTitle(QWidget* page, const QString& caption)
{
    // An index of 0 or more proves that the tab control exists, so it is used below without
    // another test.
    const int index = FindTab(page);
    if (index >= 0)
        TabControl()->setTabText(index, caption);
}

// Runs for the user's own changes. Opening the questions tab ends its flashing, since the user now
// sees what it pointed to.
void CDataDlg::OnTabSelChange(int index)
{
    if (index >= 0 && TabPage(index) == Page(DataPage::QA) && m_bQATabFlashing)
        StopQAFlash();
    ShowTabPage(index);
    if (CTabCtrlEx* tabs = TabControl())
        tabs->update();
}

// May be called at any time: it returns at once when nothing flashes, and a tab that is already
// gone only skips the last step.
void CDataDlg::StopQAFlash()
{
    if (!m_bQATabFlashing)
        return;
    KillTimer(TIMER_QA_FLASH);
    m_bQATabFlashing = false;
    const int index = FindTab(Page(DataPage::QA));
    if (index >= 0)
        TabControl()->SetTabFlash(index, 0);
}

void CDataDlg::OnTimer(int id)
{
    if (id == TIMER_QA_FLASH) {
        const int index = FindTab(Page(DataPage::QA));
        // If the tab has gone, the timer stops itself here. Otherwise each tick passes 1 to
        // SetTabFlash, and StopQAFlash passes 0 at the end.
        if (index < 0) {
            KillTimer(TIMER_QA_FLASH);
            m_bQATabFlashing = false;
        } else {
            TabControl()->SetTabFlash(index, 1);
        }
    }
    CDialogBase::OnTimer(id);
}

// --- whiteboard ---
// The whiteboard page, the sharing page, the files, votes, questions, web
// page and recordings pages are built by their own issues; until a page is
// in its slot, its forwarders have nothing to reach.

void CDataDlg::CallWhiteboard(const std::string& name, const AMFVariant& argument)
{
    // Recorded before the test, so the last call's name is kept even when there is no page to take
    // it.
    m_strLastWhiteboardCall = name;
    if (m_pWhiteboard)
        m_pWhiteboard->CallFlash(name, argument);
}

// Asks the page directly and parses its reply. Without a page the result is an empty AMFVariant,
// which callers must expect.
AMFVariant CDataDlg::GetWhiteboardPage()
{
    if (!m_pWhiteboard)
        return AMFVariant();
    return WhiteboardPageReply::Parse(m_pWhiteboard->CallFlash("GetCurPage", AMFVariant()));
}

void CDataDlg::SetWhiteboardTabTitle(const QString& title)
{
    // The whiteboard's tab names the document shown: a long name is
    // shortened to the room left, the whole name in the tool tip.
    const int index = FindTab(Page(DataPage::Whiteboard));
    // SetDocumentCaption belongs to CDataTabCtrl, the class the factory creates, while TabControl
    // returns the more general type; hence the cast.
    if (auto* tabs = qobject_cast<CDataTabCtrl*>(TabControl()); tabs && index >= 0)
        tabs->SetDocumentCaption(index, title);
}

// --- application sharing ---

void CDataDlg::StartAppShareViewing(const AMFVariant& share)
{
    if (CAppShareAreaDlg* page = AppSharePage())
        page->StartViewing(share);
    // The sharing page's own tab, never whatever page sits at index 1.
    const int index = FindTab(Page(DataPage::AppShare));
    // The tab may have been removed by ApplyAppShareFeature while the page still sits in its slot.
    if (index < 0)
        return;
    SelectTab(index);
    ShowTabPage(index);
}

void CDataDlg::StopAppShareViewing()
{
    if (!Page(DataPage::AppShare))
        return;
    // Only a watched share is left; the withdrawal of the own one changes
    // nothing on the page, which stopped it itself, and the sharer stays on
    // the page he pressed Stop on.
    CAppShareAreaDlg* page = AppSharePage();
    // A host id of 0 means that no share is being watched, so there is nothing to stop and the
    // current tab stays in front.
    if (!page || page->GetHostId() == 0)
        return;
    page->StopViewing();
    SelectTab(0);
    ShowTabPage(0);
}

CAppShareAreaDlg* CDataDlg::AppSharePage() const
{
    // Null for an empty slot and also for a widget of another class, so the one test in each
    // forwarder covers both.
    return qobject_cast<CAppShareAreaDlg*>(Page(DataPage::AppShare));
}

void CDataDlg::EnableAppShareButtons(bool enable)
{
    if (CAppShareAreaDlg* page = AppSharePage())
        page->EnableShareButtons(enable);
}

void CDataDlg::SetLocalShare(const std::string& name, int type)
{
    if (CAppShareAreaDlg* page = AppSharePage())
        page->SetLocalShare(QString::fromStdString(name), type);
}

void CDataDlg::StopAppSharing()
{
    if (CAppShareAreaDlg* page = AppSharePage())
        page->StopSharing();
}

void CDataDlg::OnLocalShareStopped()
{
    if (CAppShareAreaDlg* page = AppSharePage())
        page->OnLocalShareStopped();
}

unsigned CDataDlg::GetAppShareHostId() const
{
    const CAppShareAreaDlg* page = AppSharePage();
    return page ? page->GetHostId() : 0;
}

// Two pages depend on the control status, and each is told on its own, so a missing one does not
// keep the news from the other.
void CDataDlg::OnControlStatusChanged(int status)
{
    if (CAppShareAreaDlg* page = AppSharePage())
        page->OnControlStatusChanged(status);
    if (m_pQADlg)
        m_pQADlg->OnControlStatusChanged(status);
}

void CDataDlg::OnAppShareToggled(bool start)
{
    m_sigAppShare.Emit(start ? 1 : 0);
}

void CDataDlg::OnAppShareRestored()
{
    Layout();
}

// --- chairman, files, votes ---

void CDataDlg::SetChairman(bool chairman)
{
    // Kept here as well as passed on, because FollowTabSelection reads it: the chairman does not
    // follow tab changes.
    m_bChairman = chairman;
    // Only the chairman deletes files others shared.
    if (CFiletransferDlg* page = FilePage())
        page->SetDeleteRight(chairman);
    if (m_pQADlg)
        m_pQADlg->SetChairmanMode(chairman);
    // A recording that plays when the chair passes on: its new holder may stop it, the old one no more.
    if (auto* page = qobject_cast<CVodDlg*>(Page(DataPage::Vod)))
        page->SetChairman(chairman);
}

// The shared-files page's forwarders: nothing while the slot holds no page.
CFiletransferDlg* CDataDlg::FilePage() const
{
    return qobject_cast<CFiletransferDlg*>(Page(DataPage::FileTransfer));
}

void CDataDlg::AddFileToList(const AMFVariant& file)
{
    if (CFiletransferDlg* page = FilePage())
        page->AddSharedFile(file);
}

void CDataDlg::RemoveFileFromList(const AMFVariant& file)
{
    if (CFiletransferDlg* page = FilePage())
        page->RemoveSharedFile(file);
}

void CDataDlg::EnableFileUpload(bool enable)
{
    if (CFiletransferDlg* page = FilePage())
        page->EnableUpload(enable);
}

void CDataDlg::UpdateUploadProgress(int transferId)
{
    if (CFiletransferDlg* page = FilePage())
        page->UpdateUploadProgress(transferId);
}

void CDataDlg::OnUploadFinished(int id, const AMFVariant& file)
{
    if (CFiletransferDlg* page = FilePage())
        page->OnUploadFinished(id, file);
}

void CDataDlg::UpdateDownloadProgress(int transferId)
{
    if (CFiletransferDlg* page = FilePage())
        page->UpdateDownloadProgress(transferId);
}
CVoteDlg* CDataDlg::VotePage() const
{
    return qobject_cast<CVoteDlg*>(Page(DataPage::Vote));
}

void CDataDlg::SetVoteGrid(const AMFVariant& votes)
{
    if (CVoteDlg* page = VotePage())
        page->FillVoteList(votes);
}

void CDataDlg::ShowVote(const AMFVariant& vote)
{
    if (CVoteDlg* page = VotePage())
        page->EditVote(vote);
}

void CDataDlg::SetVoteRights(bool operate, bool view)
{
    if (CVoteDlg* page = VotePage())
        page->SetVoteRights(operate ? 1 : 0, view);
    m_bVoteOperate = operate;
}
void CDataDlg::OnVoteDeleted(int voteId)
{
    if (CVoteDlg* page = VotePage())
        page->OnVoteDeleted(voteId);
}

void CDataDlg::UpdateVoteCountdown(int remaining, int voteId, bool ended)
{
    if (CVoteDlg* page = VotePage())
        page->UpdateCountdown(remaining, voteId, ended);
}

// --- questions and answers ---

// Every question handed over is kept; the tab blinks only for one its page
// took: one the page dropped (not pushed to a guest, or a copy) leaves
// nothing new to look at.
void CDataDlg::AddReceivedQuestion(const AMFVariant& question)
{
    // Without a questions page the question counts as taken; the test for a tab in FlashQuestions
    // then decides whether anything blinks.
    const bool taken = !m_pQADlg || m_pQADlg->AddReceivedQuestion(question);
    FlashQuestions(question, taken);
}

void CDataDlg::AddQuestion(const AMFVariant& question)
{
    const bool taken = !m_pQADlg || m_pQADlg->AddQuestion(question);
    FlashQuestions(question, taken);
}

// Stores the question before any early return, so m_questions also holds those that cause no
// blinking. A tab already in front does not blink either.
void CDataDlg::FlashQuestions(const AMFVariant& question, bool flash)
{
    m_questions.PushToArray(question);
    const int index = FindTab(Page(DataPage::QA));
    if (!flash || index < 0 || index == CurrentTab())
        return;
    SetTimer(TIMER_QA_FLASH, kQAFlashMs);
    m_bQATabFlashing = true;
}

void CDataDlg::AddAnswer(const AMFVariant& question, const AMFVariant& answer)
{
    if (m_pQADlg)
        m_pQADlg->AddQuestionAndAnswer(question, answer);
}

void CDataDlg::SetQuestionList(const AMFVariant& questions)
{
    if (m_pQADlg)
        m_pQADlg->LoadQAList(questions);
}

void CDataDlg::OnVoiceResponse(const AMFVariant& record)
{
    if (m_pQADlg)
        m_pQADlg->OnVoiceResponse(record);
}

void CDataDlg::OnAssignUser(const AMFVariant& assignment)
{
    if (m_pQADlg)
        m_pQADlg->OnAssignUser(assignment);
}

void CDataDlg::SetQARights(bool handle, bool answer)
{
    if (m_pQADlg)
        m_pQADlg->SetQARights(handle, answer);
}

void CDataDlg::SetQuestionPublished(int questionId, bool published)
{
    if (m_pQADlg)
        m_pQADlg->SetPublished(questionId, published);
}

void CDataDlg::ClearQA(int questionId)
{
    if (m_pQADlg)
        m_pQADlg->ClearQA(static_cast<uint32_t>(questionId));
}

// The page is kept twice: m_pQADlg serves the question calls, and the slot serves tabs and layout.
// Call this before initialisation, as SetPage ignores later calls.
void CDataDlg::SetQuestionPage(CAnswerQuestDlg* page)
{
    m_pQADlg = page;
    SetPage(DataPage::QA, page);
    if (page)
        page->m_sigAskQuestion.Connect(this, &CDataDlg::OnPageAskQuestion);
}

void CDataDlg::OnPageAskQuestion(std::string question)
{
    m_sigAskQuestion.Emit(question);
}

// --- meeting information, traffic manager, recordings ---

void CDataDlg::SetMeetingInfo(const std::string& meetingInfo, const std::string& speakerInfo,
                              const std::string& scheduleInfo, const std::string& meetingName)
{
    // The page is created in OnInitDialog, so information that arrives earlier is not kept.
    if (m_pMeetingInfoDlg)
        m_pMeetingInfoDlg->SetMeetingInfo(meetingInfo, speakerInfo, scheduleInfo, meetingName);
}

void CDataDlg::ClearTrafficProcesses()
{
    if (m_pTrafficDlg)
        m_pTrafficDlg->ClearProcesses();
}

void CDataDlg::AddTrafficProcess(const std::string& name, uint32_t processId)
{
    if (m_pTrafficDlg)
        m_pTrafficDlg->AddProcess(name, processId);
}

void CDataDlg::ShowTrafficTab()
{
    // The FindTab test keeps repeated calls from adding a second tab for the same page.
    if (m_pTrafficDlg && FindTab(m_pTrafficDlg.get()) < 0)
        AddTab(m_pTrafficDlg.get(), g_Traffic_Manager);
}

void CDataDlg::HideTrafficTab()
{
    RemoveTab(m_pTrafficDlg.get());
}

void CDataDlg::SetMeetingRecords(const AMFVariant& records)
{
    if (auto* page = qobject_cast<CVodDlg*>(Page(DataPage::Vod)))
        page->SetRecordList(records);
}

void CDataDlg::PlayRecord(int recordId)
{
    if (auto* page = qobject_cast<CVodDlg*>(Page(DataPage::Vod)))
        page->PlayRecord(recordId);
}

// --- shared web page ---

void CDataDlg::ShowSharedWebPage(const QString& address, unsigned sharerId)
{
    QWidget* page = Page(DataPage::ShareIE);
    if (!page || !m_pShareIE)
        return;
    // An address without a scheme gives an empty string here and is dropped, like any scheme other
    // than the two below.
    const QString scheme = QUrl(address).scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return;
    // A second page while the tab is there only opens the new address; the
    // sharer stays the first one.
    if (FindTab(page) >= 0) {
        m_pShareIE->OpenPage(false, address);
        return;
    }
    AddTab(page, g_MRC_Tab_web);
    // The page joins the area after its last layout: it takes the tab's room now.
    Layout();
    m_pShareIE->SetSharerId(static_cast<int>(sharerId));
    // The first page of the process goes through Navigate, so that the
    // follower's address edit shows the sharer's address; later ones open.
    static bool s_bNavigated = false;
    // The flag is static and so shared by all dialogs of the process. While the shareWeb feature
    // is off it stays unset, and pages go through OpenPage.
    if (m_core.Features().shareWeb && !s_bNavigated) {
        s_bNavigated = true;
        m_pShareIE->Navigate(address);
        m_pShareIE->SetOperateMode(false);
        return;
    }
    m_pShareIE->OpenPage(false, address);
}

// Both steps work without a tab. Sharer id 0 stands for nobody, which OfferWebPageToDriver tests.
void CDataDlg::CloseSharedWebPage()
{
    RemoveTab(Page(DataPage::ShareIE));
    if (m_pShareIE)
        m_pShareIE->SetSharerId(0);
}

unsigned CDataDlg::GetWebPageSharerId() const
{
    return m_pShareIE ? static_cast<unsigned>(m_pShareIE->GetSharerId()) : 0;
}

// Gives the holder the web page's tab, ready to operate but not brought to the front, and takes it
// back when the role goes.
void CDataDlg::OfferWebPageToDriver(bool holder)
{
    QWidget* page = Page(DataPage::ShareIE);
    if (!page || !m_pShareIE)
        return;
    if (holder) {
        if (FindTab(page) < 0) {
            // TabCount() as the index puts the tab last. InsertTab leaves the user on the current
            // page, where AddTab would switch.
            InsertTab(page, g_MRC_Tab_web, TabCount());
            Layout();
        }
        m_pShareIE->SetOperateMode(true);
        return;
    }
    m_pShareIE->SetOperateMode(false);
    // While somebody shares a page, the tab stays for watching; only an unused one is removed.
    if (m_pShareIE->GetSharerId() == 0)
        RemoveTab(page);
}

// With an id other than 0 set, OfferWebPageToDriver(false) leaves the tab in place.
void CDataDlg::MarkOwnWebPage(unsigned localId)
{
    if (m_pShareIE)
        m_pShareIE->SetSharerId(static_cast<int>(localId));
}

// --- bus items and features ---

void CDataDlg::FollowTabSelection(int index)
{
    // The chairman is not led by others, and everyone else follows only while the chairman mode is
    // 1.
    if (m_bChairman || m_core.ChairmanMode() != 1)
        return;
    // SelectTab would ignore a bad index by itself, but ShowTabPage would then hide every page, so
    // the range is tested before both.
    if (index < 0 || index >= TabCount())
        return;
    SelectTab(index);
    ShowTabPage(index);
}

void CDataDlg::ReshowCurrentTab()
{
    ShowTabPage(CurrentTab());
}

void CDataDlg::ApplyLanguage()
{
    // A page without a tab is skipped by SetTabTitle, but the loop below still renews its texts,
    // so they are right if its tab is added later.
    for (const InitialTab& tab : kLanguageTabs)
        SetTabTitle(Page(tab.slot), *tab.caption);
    for (DataPage slot : kLanguagePages) {
        if (auto* dialog = qobject_cast<CDialogBase*>(Page(slot)))
            dialog->ApplyLanguage();
    }
}

// Like the four methods after it, this only takes a tab away; with the feature on it changes
// nothing, and so it can be called repeatedly.
void CDataDlg::ApplyVoteFeature()
{
    if (!m_core.Features().vote)
        RemoveTab(Page(DataPage::Vote));
}

void CDataDlg::ApplyWhiteboardFeature()
{
    if (!m_core.Features().whiteboard)
        RemoveTab(Page(DataPage::Whiteboard));
}

void CDataDlg::ApplyFileTransferFeature()
{
    if (!m_core.Features().fileTransfer)
        RemoveTab(Page(DataPage::FileTransfer));
}

void CDataDlg::ApplyQAFeature()
{
    if (!m_core.Features().questions)
        RemoveTab(Page(DataPage::QA));
}

void CDataDlg::ApplyAppShareFeature()
{
    if (!m_core.Features().appShare)
        RemoveTab(Page(DataPage::AppShare));
}

void CDataDlg::AddVodTab()
{
    QWidget* page = Page(DataPage::Vod);
    if (m_core.ProductType() != 1 || !page || FindTab(page) >= 0)
        return;
    // Puts the tab just before the last one: with six tabs it goes in at index 5 and the former
    // last tab moves to 6. With no tabs, qMax turns -1 into 0.
    InsertTab(page, g_strVodTab, qMax(0, TabCount() - 1));
}
