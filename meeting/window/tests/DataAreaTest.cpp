// The data area's tabs with test pages in its slots, its traffic manager and
// meeting information pages, and the reader of the whiteboard's current page.

#include "CDataDlg.h"
#include "CMeetingApp.h"
#include "CMeetingInforDlg.h"
#include "CQAWnd.h"
#include "CQAWndDlg.h"
#include "CTabCtrlEx.h"
#include "CTrafficMgrDlg.h"
#include "CVodDlg.h"
#include "DataTabWidths.h"
#include "IShareIEPage.h"
#include "IWhiteboardPage.h"
#include "LanguageLoader.h"
#include "LanguageTexts.h"
#include "WhiteboardPageReply.h"
#include "TestMeetingCore.h"
#include "WidgetTestApplication.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

// The slots a test page can be put in. The meeting information page is not among them, because the
// area makes that one itself.
constexpr std::array kAllSlots = {DataPage::Whiteboard, DataPage::FileTransfer, DataPage::Vote,
                                  DataPage::AppShare,   DataPage::ShareIE,      DataPage::QA,
                                  DataPage::Vod};

// The shared web page's calls, one line each.
struct FakeShareIE : IShareIEPage {
    // The calls in the order they came, with the mode in words: "open driving" when the user may
    // operate the page, "open following" when not.
    std::vector<std::string> calls;
    int sharer = 0;
    void OpenPage(bool operate, const QString& url) override
    {
        calls.push_back((operate ? "open driving " : "open following ") + url.toStdString());
    }
    void Navigate(const QString& url) override { calls.push_back("navigate " + url.toStdString()); }
    void SetOperateMode(bool operate) override { calls.push_back(operate ? "driving" : "following"); }
    void SetSharerId(int id) override { sharer = id; }
    int GetSharerId() const override { return sharer; }
};

// The whiteboard's movie: records the calls, answers the page query.
struct FakeWhiteboard : IWhiteboardPage {
    std::vector<std::string> calls;
    std::string CallFlash(const std::string& name, const AMFVariant&) override
    {
        calls.push_back(name);
        // The movie answers in XML. This reply describes a page of file 4, and every other call
        // gets an empty answer.
        if (name == "GetCurPage")
            return "<object><property id=\"m_FileID\"><number>4</number></property></object>";
        return std::string();
    }
};

// The tests call Open() to get a data area over m_core. In most of them each slot has an empty
// widget for its page, so they can check which page has which tab and which one shows without the
// real pages.
class DataAreaTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureWindowTestApplication(); }

    // A data area with a test page in every slot of another issue.
    void Open(bool withTestPages = true)
    {
        m_area = std::make_unique<CDataDlg>(m_core);
        if (withTestPages) {
            // The pages go in before Create(), which makes the tabs for the slots that have one.
            // The shared web page and the whiteboard also hand over the interface through which
            // the area calls them.
            for (DataPage slot : kAllSlots) {
                auto page = std::make_unique<QWidget>();
                if (slot == DataPage::ShareIE)
                    m_area->SetShareIEPage(page.get(), &m_shareIE);
                else if (slot == DataPage::Whiteboard)
                    m_area->SetWhiteboardPage(page.get(), &m_whiteboard);
                else
                    m_area->SetPage(slot, page.get());
                // The test keeps ownership, and the area has the bare pointer alone.
                m_testPages[static_cast<size_t>(slot)] = std::move(page);
            }
        }
        m_area->Create(nullptr, false);
        m_area->resize(640, 480);
        // The checks use isVisible(), which is false for every page as long as the area itself is
        // hidden.
        m_area->show();
    }

    void TearDown() override
    {
        // The area goes before the pages, since it still points to them.
        m_area.reset();
        for (auto& page : m_testPages)
            page.reset();
    }

    QWidget* SlotPage(DataPage slot) const { return m_area->Page(slot); }

    std::vector<QWidget*> TabPages() const
    {
        std::vector<QWidget*> pages;
        for (int i = 0; i < m_area->TabCount(); ++i)
            pages.push_back(m_area->TabPage(i));
        return pages;
    }

    // Exactly the current tab's page shows.
    void ExpectShown(int index)
    {
        // Stops this helper, not the calling test, when the wrong tab is current. The pages would
        // then fail one after the other and say nothing new.
        ASSERT_EQ(m_area->CurrentTab(), index);
        for (int i = 0; i < m_area->TabCount(); ++i)
            EXPECT_EQ(m_area->TabPage(i)->isVisible(), i == index) << "tab " << i;
    }

    // Indexed by the slot's number, so the place of the meeting information page stays empty.
    std::array<std::unique_ptr<QWidget>, CDataDlg::kPageCount> m_testPages;
    FakeShareIE m_shareIE;
    FakeWhiteboard m_whiteboard;
    // The meeting as the area reads it: product type 0, every page's feature on.
    TestMeetingCore m_core;
    // Declared last and so destroyed first, before the core, the fakes and the pages it was given.
    std::unique_ptr<CDataDlg> m_area;
};

TEST_F(DataAreaTest, TabsKeepThePartsOrderAndSlotsWithoutPagesGetNone)
{
    Open(false);
    // Without test pages the meeting information is the only tab.
    EXPECT_EQ(TabPages(), (std::vector<QWidget*>{m_area->MeetingInfoPage()}));
    EXPECT_EQ(m_area->TabCaption(0), g_CM_label_meetinginfo);
    // Forwarders without their page do nothing.
    m_area->StartAppShareViewing(AMFVariant());
    m_area->ShowSharedWebPage(QStringLiteral("http://example.org/"), 7);
    m_area->AddVodTab();
    // The recordings and the shared web page have no page to show, so the calls above must not
    // have added a tab.
    EXPECT_EQ(m_area->TabCount(), 1);
    EXPECT_TRUE(m_area->GetWhiteboardPage().Type() == VT_Null);

    Open(true);
    // Tabs follow the area's own order, not that of the slots' numbers or of kAllSlots:
    // application sharing comes before file transfer. The shared web page and the recordings have
    // pages here but get no tab until they are asked for.
    EXPECT_EQ(TabPages(), (std::vector<QWidget*>{SlotPage(DataPage::Whiteboard), SlotPage(DataPage::AppShare),
                                                  SlotPage(DataPage::FileTransfer), SlotPage(DataPage::Vote), SlotPage(DataPage::QA),
                                                  SlotPage(DataPage::MeetingInfo)}));
    const QString captions[] = {g_MRC_WhiteBoard, g_MRC_APP_sharedApp, g_fileTransfer_tab_label,
                                g_Vote_Title,     g_CM_Tab_askAndAnswer, g_CM_label_meetinginfo};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m_area->TabCaption(i), captions[i]);
    ExpectShown(0);
}

TEST_F(DataAreaTest, AddInsertAndRemoveMoveTheSelectionAsSpecified)
{
    Open();
    QWidget extra;
    // Six tabs are there, with indexes 0 to 5, so the new one gets 6 and becomes current.
    const int added = m_area->AddTab(&extra, QStringLiteral("Extra"));
    EXPECT_EQ(added, 6);
    ExpectShown(6);
    m_area->InsertTab(SlotPage(DataPage::ShareIE), QStringLiteral("Web"), 1);
    EXPECT_EQ(m_area->FindTab(SlotPage(DataPage::ShareIE)), 1);
    // The insertion at 1 moves the extra tab from 6 to 7. The selection stays with the page and
    // not with the number.
    ExpectShown(7) ;
    m_area->RemoveTab(&extra);
    EXPECT_EQ(m_area->FindTab(&extra), -1);
    // When the current tab is removed, the first one takes over.
    ExpectShown(0);
    m_area->RemoveTab(&extra); // no tab: nothing
    m_area->RemoveTab(nullptr);
    // Seven are left: the six from the start and the web page. Removing a page without a tab, or a
    // null one, changed nothing.
    EXPECT_EQ(m_area->TabCount(), 7);
    m_area->SetTabTitle(SlotPage(DataPage::ShareIE), QStringLiteral("Renamed"));
    EXPECT_EQ(m_area->TabCaption(1), QStringLiteral("Renamed"));
    m_area->SetWhiteboardTabTitle(QStringLiteral("deck.ppt"));
    EXPECT_EQ(m_area->TabCaption(0), QStringLiteral("deck.ppt"));
}

// Each tab is as wide as its caption in the font it is drawn in; the
// whiteboard's tab naming a document takes the room the others leave (never
// under 100 pixels), shortening only a name that cannot fit, whose whole
// text stays the tab's tool tip.
TEST_F(DataAreaTest, TabsFitTheirCaptionsAndOnlyALongDocumentNameIsShortened)
{
    Open();
    // Adds a seventh tab, so that the others take up more of the width.
    m_area->ShowTrafficTab();
    CTabCtrlEx* tabs = m_area->TabControl();
    ASSERT_NE(tabs, nullptr);
    const QString longName = QStringLiteral("Quarterly report of the regional sales offices, final draft.pdf");
    struct Case {
        const char* what;
        int areaWidth;
        QString name;
        bool whole;
    };
    const Case cases[] = {
        {"a short name fits whole", 920, QStringLiteral("Plan.pdf"), true},
        {"a long name takes the room left", 920, longName, false},
        {"no room left: the name's least width, the other tabs narrower", 500, longName, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The width and the name are set before the events are processed, so everything below is
        // measured on the finished layout.
        m_area->resize(c.areaWidth, 300);
        m_area->SetWhiteboardTabTitle(c.name);
        QApplication::processEvents();
        const int index = m_area->FindTab(SlotPage(DataPage::Whiteboard));
        // The tab's text stays whole even when the name is cut. Shortening is a matter of drawing,
        // so the text is no sign of it and the width of the caption is checked instead.
        EXPECT_EQ(tabs->tabText(index), c.name);
        EXPECT_EQ(tabs->tabToolTip(index), c.name);
        const QImage strip = tabs->grab().toImage();
        for (int tab = 0; tab < tabs->count(); ++tab) {
            const int needed = tabs->fontMetrics().horizontalAdvance(tabs->tabText(tab));
            if (tab != index)
                EXPECT_GE(tabs->CaptionRect(tab).width(), needed) << tabs->tabText(tab).toStdString();
            // The bitmap covers the whole tab, so the white caption never lies on the strip.
            const QRect r = tabs->tabRect(tab);
            // Compares the top pixel near the right edge with the one near the left. If the tab's
            // picture ended too early, the right one would have the strip's colour. Tabs that
            // reach beyond the picture of the strip are left out, as they have no pixels to read.
            if (strip.rect().contains(r))
                EXPECT_EQ(strip.pixelColor(r.right() - 1, 0), strip.pixelColor(r.left() + 1, 0)) << tabs->tabText(tab).toStdString();
        }
        const int needed = tabs->fontMetrics().horizontalAdvance(c.name);
        // True for the short name and false for the long one. The check fails in both directions:
        // a short name cut, and a long one given its full width.
        EXPECT_EQ(tabs->CaptionRect(index).width() >= needed, c.whole);
        // At 920 pixels the document's tab keeps at least 100. At 500 it may shrink to the smaller
        // limit that applies when there is no room left.
        EXPECT_GE(tabs->tabRect(index).width(), c.areaWidth == 920 ? 100 : DataTabWidths::kLeastDocumentWidth);
        EXPECT_LE(tabs->tabRect(tabs->count() - 1).right(), tabs->width()) << "the last tab is cut off";
    }
}

// The Data and Video layout leaves the data area 646 pixels of a window at
// its least width (1200), 726 at 1280. Every tab the area holds then (the
// recordings' tab of 1002 and the shared web page's tab of the control
// holder beside the six) shows in the strip, its caption whole, in every
// language: none behind the scroll arrows. (A ninth, the traffic manager's,
// which comes only while a listed program runs, leaves too little room for
// every caption whole in English at 646 pixels: the strip scrolls then.)
TEST_F(DataAreaTest, EveryTabShowsInTheDataAndVideoLayoutInEveryLanguage)
{
    Open();
    // Set after Open(), so the recordings' tab is not there from the start. AddVodTab() below
    // reads the type when it is called.
    m_core.m_nProductType = 1;
    CTabCtrlEx* tabs = m_area->TabControl();
    ASSERT_NE(tabs, nullptr);
    const QString data = qEnvironmentVariable("TESSALY_SOURCE_DIR") + QStringLiteral("/data");
    for (const char* locale : {"en_US", "zh_CN", "zh_TW", "ja_JP"}) {
        // The languages come from the source tree's data directory, so the environment variable
        // has to be set for this test.
        ASSERT_EQ(LoadLanguage(QString::fromLatin1(locale), data), 1) << locale;
        m_area->ApplyLanguage();
        // Called again for each language on the same area. The count of 8 below, six tabs and
        // these two, also shows that a repeated call adds no second tab.
        m_area->AddVodTab();
        m_area->OfferWebPageToDriver(true);
        m_area->SetTabTitle(SlotPage(DataPage::ShareIE), g_MRC_Tab_web);
        // Puts the plain title back in the new language. A document's name would make this tab the
        // one that gives way, and its caption might rightly be cut.
        m_area->SetWhiteboardTabTitle(g_MRC_WhiteBoard);
        ASSERT_EQ(m_area->TabCount(), 8) << locale;
        for (int width : {646, 726}) {
            SCOPED_TRACE(std::string(locale) + " at " + std::to_string(width));
            m_area->resize(width, 400);
            QApplication::processEvents();
            for (int tab = 0; tab < tabs->count(); ++tab) {
                const QString caption = tabs->tabText(tab);
                // A strip that is scrolled has its first tabs to the left of 0. Together with the
                // check of the right edge, this shows that nothing is scrolled out of sight.
                EXPECT_GE(tabs->tabRect(tab).left(), 0) << caption.toStdString();
                EXPECT_LE(tabs->tabRect(tab).right(), tabs->width() - 1) << caption.toStdString() << " lies past the strip";
                EXPECT_GE(tabs->CaptionRect(tab).width(), tabs->fontMetrics().horizontalAdvance(caption))
                    << caption.toStdString() << " is cut";
            }
        }
    }
    // The texts are global, so English is loaded again for the tests that follow, and the area
    // then takes it over.
    WidgetTestApplication::LoadLanguage("en_US");
    m_area->ApplyLanguage();
}

TEST_F(DataAreaTest, FeaturesOffRemoveTabsAndSharingSelectsItsOwnTab)
{
    Open();
    m_core.m_features.whiteboard = false;
    m_core.m_features.fileTransfer = false;
    m_area->ApplyWhiteboardFeature();
    m_area->ApplyFileTransferFeature();
    // Voting is still on, so this call has to leave its tab where it is. Two of the six tabs are
    // gone and four remain.
    m_area->ApplyVoteFeature();
    EXPECT_EQ(TabPages(), (std::vector<QWidget*>{SlotPage(DataPage::AppShare), SlotPage(DataPage::Vote), SlotPage(DataPage::QA),
                                                  SlotPage(DataPage::MeetingInfo)}));
    // The sharing page's own tab, not whatever sits at index 1.
    m_area->StartAppShareViewing(AMFVariant());
    // With the whiteboard and file transfer gone, the sharing page has index 0, and index 1 is the
    // vote.
    ExpectShown(0);
    m_area->FollowTabSelection(2);
    EXPECT_EQ(m_area->CurrentTab(), 0) << "the chairman follows nobody";
    m_core.m_features.appShare = false;
    m_area->ApplyAppShareFeature();
    m_area->StartAppShareViewing(AMFVariant());
    EXPECT_EQ(m_area->CurrentTab(), 0) << "no sharing tab: nothing changes";
    // The vote has moved to index 0. The tab there is another one than before, so the index alone
    // would not show that sharing is gone.
    EXPECT_EQ(m_area->TabPage(0), SlotPage(DataPage::Vote));
}

TEST_F(DataAreaTest, RecordingsTabLandsBeforeTheLastUnselected)
{
    Open();
    m_area->AddVodTab();
    EXPECT_EQ(m_area->FindTab(SlotPage(DataPage::Vod)), -1) << "only product type 1";
    m_core.m_nProductType = 1;
    // The caption is a global text. The test keeps the old one and puts it back further down.
    const QString saved = g_strVodTab;
    g_strVodTab = QStringLiteral("Recordings");
    m_area->AddVodTab();
    // Of the six tabs the last, the meeting information, was at 5. The recordings take that place
    // and push it to 6, while the selection stays on the first tab.
    EXPECT_EQ(m_area->FindTab(SlotPage(DataPage::Vod)), 5);
    EXPECT_EQ(m_area->TabCaption(5), QStringLiteral("Recordings")) << "the caption follows the language";
    g_strVodTab = QStringLiteral("录播");
    m_area->ApplyLanguage();
    EXPECT_EQ(m_area->TabCaption(5), QString::fromUtf8("录播"));
    g_strVodTab = saved;
    EXPECT_EQ(m_area->FindTab(SlotPage(DataPage::MeetingInfo)), 6);
    ExpectShown(0);
}

TEST_F(DataAreaTest, FollowingTheChairmansTabOnlyInChairmanControl)
{
    Open();
    struct Case
    {
        bool chairman;
        int mode;
        int index;
        int current;
    };
    // The rows run one after the other on the same area, so each starts from the tab the last one
    // left. The first two leave tab 0, for a chairman and for mode 0. The third moves to 3. In the
    // last two 42 and -1 are no tabs, so 3 has to stay.
    const Case cases[] = {{true, 1, 3, 0}, {false, 0, 3, 0}, {false, 1, 3, 3}, {false, 1, 42, 3}, {false, 1, -1, 3}};
    for (const Case& c : cases) {
        m_area->SetChairman(c.chairman);
        m_core.m_nChairmanMode = c.mode;
        m_area->FollowTabSelection(c.index);
        EXPECT_EQ(m_area->CurrentTab(), c.current) << c.chairman << c.mode << c.index;
    }
    // The page is hidden behind the area's back, while its tab remains current. ReshowCurrentTab()
    // has to show it again without a change of tab.
    SlotPage(DataPage::Vote)->hide();
    m_area->ReshowCurrentTab();
    ExpectShown(3);
}

TEST_F(DataAreaTest, TheChairPassingOnReachesAPlayingRecordingsStopButton)
{
    // A real recordings page instead of a test widget, because its stop button is what is checked.
    // It is a local object, so the area has to go before it.
    CVodDlg recordings("http://127.0.0.1:8080", "1002");
    // Replaces the function that opens an address, so that playing a recording loads nothing.
    recordings.m_navigate = [](QWidget*, const QString&) {};
    recordings.Create(nullptr, false);
    m_area = std::make_unique<CDataDlg>(m_core);
    // The slot is filled, but the product type is still 0, so there is no recordings' tab. The
    // change of chairman has to reach the page all the same.
    m_area->SetPage(DataPage::Vod, &recordings);
    m_area->Create(nullptr, false);
    QWidget* stop = recordings.GetDlgItem(CVodDlg::IDC_STOP);
    // A participant's page follows the chairman's recording without stopping it.
    recordings.PlayRecord(7);
    EXPECT_FALSE(stop->isEnabled());
    m_area->SetChairman(true);
    EXPECT_TRUE(stop->isEnabled()) << "the new chairman cannot stop the recording";
    m_area->SetChairman(false);
    EXPECT_FALSE(stop->isEnabled()) << "the former chairman still may stop it";
    // Done here and not left to TearDown(), which runs when the recordings page is already
    // destroyed.
    m_area.reset();
}

TEST_F(DataAreaTest, QuestionTabFlashesUntilSelectedOrRemoved)
{
    Open();
    CTabCtrlEx* tabs = m_area->TabControl();
    const int qa = m_area->FindTab(SlotPage(DataPage::QA));
    m_area->AddQuestion(AMFVariant());
    EXPECT_TRUE(m_area->IsQATabFlashing());
    EXPECT_TRUE(m_area->IsTimerRunning(CDataDlg::TIMER_QA_FLASH));
    // Waits up to five seconds for the timer to make the tab flash for real. The record may be
    // missing at first, so it is tested before it is read.
    ASSERT_TRUE(WaitUntil([&] { return tabs->GetFlashRecord(qa) && tabs->GetFlashRecord(qa)->flashing; }, 5000));
    // The user selects it: the flashing stops.
    tabs->setCurrentIndex(qa);
    EXPECT_FALSE(m_area->IsQATabFlashing());
    EXPECT_FALSE(m_area->IsTimerRunning(CDataDlg::TIMER_QA_FLASH));
    // The same selection that ends the flashing also has to bring up the page.
    ExpectShown(qa);
    // A question while the tab is current does not flash.
    m_area->AddQuestion(AMFVariant());
    EXPECT_FALSE(m_area->IsQATabFlashing());

    // Removing the flashing tab stops its timer.
    tabs->setCurrentIndex(0);
    m_area->AddQuestion(AMFVariant());
    ASSERT_TRUE(m_area->IsQATabFlashing());
    // The feature goes off while the tab flashes. A timer left running would go on flashing a tab
    // that is gone.
    m_core.m_features.questions = false;
    m_area->ApplyQAFeature();
    EXPECT_FALSE(m_area->IsQATabFlashing());
    EXPECT_FALSE(m_area->IsTimerRunning(CDataDlg::TIMER_QA_FLASH));
}

TEST_F(DataAreaTest, SharedWebPageOpensOnceForHttpAddressesOnly)
{
    Open();
    // An address comes from another participant, so its scheme decides. Neither a local file nor a
    // script may open, and no tab may appear for them.
    m_area->ShowSharedWebPage(QStringLiteral("file:///etc/passwd"), 7);
    m_area->ShowSharedWebPage(QStringLiteral("javascript:alert(1)"), 7);
    EXPECT_EQ(m_area->FindTab(SlotPage(DataPage::ShareIE)), -1);
    m_area->ShowSharedWebPage(QStringLiteral("https://example.org/"), 7);
    // The page is added behind the six tabs, at index 6, and is selected at once.
    EXPECT_EQ(m_area->FindTab(SlotPage(DataPage::ShareIE)), 6);
    EXPECT_EQ(m_area->GetWebPageSharerId(), 7u);
    EXPECT_EQ(m_shareIE.calls, std::vector<std::string>{"open following https://example.org/"})
        << "without the web-sharing feature the page opens for following";
    EXPECT_EQ(m_area->TabCaption(6), g_MRC_Tab_web);
    ExpectShown(6);
    // With feature tabs removed the page sits below position 3: still one tab.
    m_core.m_features.whiteboard = m_core.m_features.appShare = m_core.m_features.fileTransfer = false;
    m_area->ApplyWhiteboardFeature();
    m_area->ApplyAppShareFeature();
    m_area->ApplyFileTransferFeature();
    // Three of the six tabs are gone, so three are left and the web page has moved from 6 to 3.
    ASSERT_EQ(m_area->FindTab(SlotPage(DataPage::ShareIE)), 3);
    m_area->ShowSharedWebPage(QStringLiteral("http://example.org/2"), 8);
    // The second address went to the page that was already open: three feature tabs and one web
    // page make four. The newest call names the new address, while the sharer is still 7.
    EXPECT_EQ(m_area->TabCount(), 4);
    EXPECT_EQ(m_shareIE.calls.back(), "open following http://example.org/2");
    EXPECT_EQ(m_area->GetWebPageSharerId(), 7u) << "the first sharer stays";
    m_area->CloseSharedWebPage();
    EXPECT_EQ(m_area->FindTab(SlotPage(DataPage::ShareIE)), -1);
    ExpectShown(0);
}

TEST_F(DataAreaTest, TheControlHolderGetsTheWebPageToDriveAndLosesItWithTheControl)
{
    Open();
    // The tab is only offered. It comes in behind the others and the current tab does not change,
    // unlike a page shared by someone else.
    m_area->OfferWebPageToDriver(true);
    EXPECT_EQ(m_area->FindTab(SlotPage(DataPage::ShareIE)), 6) << "behind the others";
    ExpectShown(0);
    m_area->OfferWebPageToDriver(true);
    EXPECT_EQ(m_area->TabCount(), 7) << "one tab however often the control comes";
    // Each call still tells the page its mode, even when the tab is already there.
    EXPECT_EQ(m_shareIE.calls, (std::vector<std::string>{"driving", "driving"}));
    // The control goes before anything was shared: the tab goes with it.
    m_area->OfferWebPageToDriver(false);
    EXPECT_EQ(m_area->FindTab(SlotPage(DataPage::ShareIE)), -1);
    EXPECT_EQ(m_shareIE.calls.back(), "following");
    // Another's page stays, read-only, when the control goes.
    m_area->ShowSharedWebPage(QStringLiteral("http://example.org/"), 7);
    // The control comes and goes again over a page that participant 7 has shared. This time the
    // tab has to remain, and just the mode goes back to following.
    m_area->OfferWebPageToDriver(true);
    m_area->OfferWebPageToDriver(false);
    EXPECT_EQ(m_area->FindTab(SlotPage(DataPage::ShareIE)), 6);
    EXPECT_EQ(m_shareIE.calls.back(), "following");
    // The own page coming back from the server names its sharer.
    m_area->MarkOwnWebPage(3);
    // The sharer was 7 from the page shown above, and the call replaces it.
    EXPECT_EQ(m_area->GetWebPageSharerId(), 3u);
}

TEST_F(DataAreaTest, WhiteboardCallsReachTheMovieAndItsSignalsTheArea)
{
    Open();
    int documents = 0;
    int uploads = 0;
    int operates = 0;
    // Counts the signals. A class declared inside a function cannot use that function's local
    // variables, so it gets pointers to the counters.
    struct Listener : CSignalReceiver {
        int* documents;
        int* uploads;
        int* operates;
        void Document(AMFVariant) { ++*documents; }
        void Upload() { ++*uploads; }
        void Operate() { ++*operates; }
    } listener;
    listener.documents = &documents;
    listener.uploads = &uploads;
    listener.operates = &operates;
    m_area->m_sigWhiteboardDocument.Connect(&listener, &Listener::Document);
    m_area->m_sigUploadDocument.Connect(&listener, &Listener::Upload);
    m_area->m_sigOperateRequest.Connect(&listener, &Listener::Operate);

    m_area->CallWhiteboard("ShowPage", AMFVariant::MakeArray());
    // The 4 comes from the fake movie's XML reply, so the question, the answer and the reading of
    // the XML are all covered.
    EXPECT_EQ(m_area->GetWhiteboardPage()["m_FileID"].AsInt(), 4);
    EXPECT_EQ(m_whiteboard.calls, (std::vector<std::string>{"ShowPage", "GetCurPage"}));

    // The signals are sent from the movie's side. The counters are checked right after, so the
    // area has to pass each one on within the call. A count of 2 would mean it was connected
    // twice.
    m_whiteboard.m_sigPageDown.Emit(AMFVariant::MakeObject());
    m_whiteboard.m_sigOpenFile.Emit();
    m_whiteboard.m_sigRequestOperate.Emit();
    EXPECT_EQ(documents, 1);
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(operates, 1);
}

TEST_F(DataAreaTest, EnterReachesAMultiLineEditAndNeitherKeyClosesTheArea)
{
    Open();
    // A child of the whiteboard's page, which deletes it.
    auto* edit = new QTextEdit(SlotPage(DataPage::Whiteboard));
    edit->show();
    edit->setFocus();
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        // The edit inserts the return by its key. Escape carries no text, so it cannot add
        // anything to the edit.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Return ? QStringLiteral("\r") : QString());
        QApplication::sendEvent(edit, &press);
    }
    // Exactly one line break: Return arrived once, and Escape left no trace.
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("\n"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Sent straight to the area this time, with no edit in between that could take the key first.
    QApplication::sendEvent(m_area.get(), &enter);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(m_area.get(), &escape);
    EXPECT_TRUE(m_area->isVisible());
}

TEST_F(DataAreaTest, TrafficTabComesWithRowsAndGoesWithout)
{
    Open();
    m_area->ClearTrafficProcesses();
    m_area->AddTrafficProcess("qq.exe", 41);
    m_area->AddTrafficProcess("thunder.exe", 42);
    m_area->ShowTrafficTab();
    // The second call must find the tab and add no other.
    m_area->ShowTrafficTab();
    CTrafficMgrDlg* traffic = m_area->TrafficPage();
    EXPECT_EQ(m_area->FindTab(traffic), 6);
    EXPECT_EQ(m_area->TabCaption(6), g_Traffic_Manager);
    EXPECT_EQ(m_area->TabCount(), 7) << "one tab however often shown";
    ExpectShown(6);
    // Newest row on top.
    ASSERT_EQ(traffic->RowCount(), 2);
    // 42 was added after 41 and is on top, so new rows go in at the start.
    EXPECT_EQ(traffic->RowName(0), QStringLiteral("thunder.exe"));
    EXPECT_EQ(traffic->RowProcessId(0), 42u);
    EXPECT_EQ(traffic->RowName(1), QStringLiteral("qq.exe"));
    EXPECT_EQ(traffic->RowProcessId(1), 41u);
    m_area->HideTrafficTab();
    // The tab goes, but the page and its rows stay until they are cleared. The count is checked
    // further down.
    EXPECT_EQ(m_area->FindTab(traffic), -1);
    ExpectShown(0);
    m_area->ClearTrafficProcesses();
    EXPECT_EQ(traffic->RowCount(), 0);
    traffic->OnEndProcesses(); // an empty list ends nothing
}

TEST_F(DataAreaTest, TrafficEndSkipsRowsThatNoLongerNameTheirProcess)
{
    Open();
    CTrafficMgrDlg* traffic = m_area->TrafficPage();
    // Pid 1 and this program are never ended; a pid that runs another program neither.
    EXPECT_FALSE(CTrafficMgrDlg::EndProcess(1, "systemd"));
    EXPECT_FALSE(CTrafficMgrDlg::EndProcess(static_cast<uint32_t>(QCoreApplication::applicationPid()),
                                            "meeting_window_tests"));
    // Read as a signed 32-bit number this is -16, which is no single process.
    EXPECT_FALSE(CTrafficMgrDlg::EndProcess(0xFFFFFFF0u, "qq.exe"));
    // The row names another program than the one its process id belongs to, and that process is
    // this test. If the row were ended, the test itself would stop here.
    traffic->AddProcess("qq.exe", static_cast<uint32_t>(QCoreApplication::applicationPid()));
    traffic->OnEndProcesses();
    EXPECT_EQ(traffic->RowCount(), 1) << "rows stay until the next scan";
}

TEST_F(DataAreaTest, LanguageSwitchRelabelsTabsAndPages)
{
    Open();
    m_area->ShowTrafficTab();
    // Kept in the same order in which the lines at the end put them back by index.
    const QString saved[] = {g_Vote_Title, g_Traffic_Manager, g_Traffic_Title, g_CM_label_theme, g_CM_label_Speaker};
    g_Vote_Title = QStringLiteral("Votes!");
    g_Traffic_Manager = QStringLiteral("Traffic!");
    g_Traffic_Title = QStringLiteral("Running:");
    g_CM_label_theme = QStringLiteral("Subject");
    g_CM_label_Speaker = QStringLiteral("Host");
    // The tabs and the traffic page were labelled by Open() with the old texts, so ApplyLanguage()
    // has to change them. The meeting information is filled only now and starts with the new ones,
    // which ApplyLanguage() must keep together with the name.
    m_area->SetMeetingInfo("info", "speaker", "agenda", "Name");
    m_area->SetWhiteboardTabTitle(QStringLiteral("deck.ppt"));
    m_area->ApplyLanguage();
    EXPECT_EQ(m_area->TabCaption(m_area->FindTab(SlotPage(DataPage::Vote))), QStringLiteral("Votes!"));
    EXPECT_EQ(m_area->TabCaption(m_area->FindTab(m_area->TrafficPage())), QStringLiteral("Traffic!"));
    // The title of this tab came from a document and not from the language table, so the switch
    // must not put the plain title back.
    EXPECT_EQ(m_area->TabCaption(0), QStringLiteral("deck.ppt")) << "the whiteboard keeps its document name";
    auto* label = m_area->TrafficPage()->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Running:"));
    CMeetingInforDlg* info = m_area->MeetingInfoPage();
    EXPECT_EQ(info->InfoBlock()->GetItemText(1), QStringLiteral("Subject : Name"));
    EXPECT_EQ(info->SpeakerBlock()->GetItemText(0), QStringLiteral("Host"));
    // The texts are global, and later tests compare with them.
    g_Vote_Title = saved[0];
    g_Traffic_Manager = saved[1];
    g_Traffic_Title = saved[2];
    g_CM_label_theme = saved[3];
    g_CM_label_Speaker = saved[4];
}

TEST_F(DataAreaTest, MeetingInformationBlocksWithTheirTextsAndPictures)
{
    Open();
    CMeetingInforDlg* info = m_area->MeetingInfoPage();
    // The blocks are made by the first SetMeetingInfo() and not with the page, so code that reads
    // them has to expect null before it.
    EXPECT_EQ(info->InfoBlock(), nullptr) << "no blocks before the properties";
    for (int id = 50005; id <= 50008; ++id)
        EXPECT_FALSE(info->Picture(id).isNull()) << id;
    struct Case
    {
        std::string meetingInfo, speaker, schedule, name;
    };
    const Case cases[] = {
        {"A meeting to try the client with.", "Alice Arden", "Any time", "Demo meeting"},
        {"季度回顾，请准时参加", "张伟 — 主讲", "周一 9:00", "会议 ①"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        // A new area in each round, because only the first SetMeetingInfo() of a page fills in all
        // the texts.
        Open();
        // Open() has replaced the area, and the page of the old one is gone, so the pointer has to
        // be fetched again.
        info = m_area->MeetingInfoPage();
        m_area->SetMeetingInfo(c.meetingInfo, c.speaker, c.schedule, c.name);
        ASSERT_NE(info->InfoBlock(), nullptr);
        EXPECT_EQ(info->InfoBlock()->GetItemText(0), g_CM_label_meetinginfor);
        EXPECT_EQ(info->InfoBlock()->GetItemText(1), g_CM_label_theme + QStringLiteral(" : ") + QString::fromStdString(c.name));
        EXPECT_EQ(info->InfoBlock()->GetItemText(2), QString::fromStdString(c.meetingInfo));
        EXPECT_EQ(info->InfoBlock()->Line(1)->item.bold, 1);
        EXPECT_EQ(info->SpeakerBlock()->GetItemText(0), g_CM_label_Speaker);
        EXPECT_EQ(info->SpeakerBlock()->GetItemText(1), QString::fromStdString(c.speaker));
        EXPECT_EQ(info->AgendaBlock()->GetItemText(0), g_CM_label_agenda);
        EXPECT_EQ(info->AgendaBlock()->GetItemText(1), QString::fromStdString(c.schedule));
        EXPECT_EQ(info->Container()->Entries(),
                  (std::vector<CQAWnd*>{info->InfoBlock(), info->SpeakerBlock(), info->AgendaBlock()}));
        // Compares addresses: the line points to the page's own picture and does not hold a copy.
        EXPECT_EQ(info->InfoBlock()->Line(0)->item.picture, &info->Picture(50006));
    }
    // A second call changes only the titles and the theme line.
    m_area->SetMeetingInfo("other", "other", "other", "Renamed");
    EXPECT_EQ(info->InfoBlock()->GetItemText(1), g_CM_label_theme + QStringLiteral(" : Renamed"));
    // The last round of the loop left this text empty, and "other" must not have reached it. In
    // the theme line above, the new name did arrive.
    EXPECT_EQ(info->InfoBlock()->GetItemText(2), QString());
    // The container fills the page inside its margins.
    m_area->FollowTabSelection(-1);
    // Shows the page first, so the size set next is laid out on a visible page.
    m_area->ShowTabPage(m_area->FindTab(info));
    info->resize(400, 300);
    // A margin of 4 on every side: 400 - 8 is 392 and 300 - 8 is 292.
    EXPECT_EQ(info->Container()->geometry(), QRect(4, 4, 392, 292));
}

// The reader turns an object's properties into keys, each with the first value inside it. Anything
// it cannot accept as a whole gives null and no partial result, so a caller needs to check for
// null alone.
TEST(WhiteboardPageReplyTest, PropertiesOfAnObjectRootAndNothingElse)
{
    struct Case
    {
        const char* name;
        std::string xml;
        const char* json;
    };
    // In the first row the keys come out in sorted order and not in that of the XML. In the third,
    // b has no value and is left out, while c holds an explicit null and is kept. In the fifth, a
    // property is never closed, so even the number before the error is dropped.
    const Case cases[] = {
        {"page", "<object><property id=\"m_curPageNum\"><number>3</number></property>"
                 "<property id=\"m_NewFileName\"><string>a.swf</string></property></object>",
         "{\"m_NewFileName\":\"a.swf\",\"m_curPageNum\":3}"},
        {"first value only", "<object><property id=\"a\"><true/><false/></property></object>", "{\"a\":true}"},
        {"other elements skipped", "<object><item id=\"a\"><number>1</number></item>"
                                   "<property id=\"b\"></property><property id=\"c\"><null/></property></object>",
         "{\"c\":null}"},
        {"root other than object", "<array><property id=\"a\"><number>1</number></property></array>", "null"},
        {"not well-formed", "<object><property id=\"a\"><number>1</number></object>", "null"},
        {"empty", "", "null"},
        {"too deep", std::string(200, '<') , "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WhiteboardPageReply::Parse(c.xml).SerializeToJSON(), c.json) << c.name;

    // Builds 100 arrays inside each other and closes every one, so the text is well-formed. Its
    // depth is the only thing left to refuse it for, unlike the row of 200 opening brackets above.
    std::string deep = "<object><property id=\"a\">";
    for (int i = 0; i < 100; ++i)
        deep += "<array><property id=\"0\">";
    deep += "<null/>";
    for (int i = 0; i < 100; ++i)
        deep += "</property></array>";
    deep += "</property></object>";
    EXPECT_TRUE(WhiteboardPageReply::Parse(deep).Type() == VT_Null) << "deeper than the Flash reader allows";
    // The string alone has as many bytes as the limit, so with the tags around it the reply is
    // just over. It is otherwise a valid object.
    std::string big = "<object><property id=\"a\"><string>" + std::string(WhiteboardPageReply::kMaxBytes, 'x') +
                      "</string></property></object>";
    EXPECT_TRUE(WhiteboardPageReply::Parse(big).Type() == VT_Null) << "larger than a page record can be";
}

} // namespace
