// The recorded-meeting page offscreen: what it shows in each state, what it
// asks of its owner when the chairman starts or stops a recording, and that
// a participant's page follows the bus item without controlling it.
#include "AMFVariant.h"
#include "CListCtrlEx.h"
#include "CVodDlg.h"
#include "SkinItemDelegate.h"
#include "LanguageTexts.h"
#include "SkinKit.h"
#include "WidgetTestApplication.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHeaderView>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Everything the page hands out, in one order: intents and navigations.
class PageLog : public CSignalReceiver
{
public:
    // Replacing m_navigate keeps the default browser control from being made and puts navigations
    // into the same log as the signals, so a test can check the order between the two kinds.
    explicit PageLog(CVodDlg& page)
    {
        page.m_sigRequestList.Connect(this, &PageLog::OnRequest);
        page.m_sigPublishPlayer.Connect(this, &PageLog::OnPublish);
        page.m_sigDeletePlayer.Connect(this, &PageLog::OnDelete);
        page.m_navigate = [this](QWidget*, const QString& url) { log.push_back("navigate " + url.toStdString()); };
    }
    void OnRequest() { log.push_back("request"); }
    void OnPublish(int id) { log.push_back("publish " + std::to_string(id)); }
    void OnDelete() { log.push_back("delete"); }
    std::vector<std::string> log;
};

// The middle row's id "x1" is no number, so the page drops it and "Review" with id 9 becomes row
// 1, not row 2.
AMFVariant Records()
{
    AMFVariant rows = AMFVariant::MakeArray();
    const struct
    {
        const char* name;
        const char* id;
        const char* duration;
    } rowsGiven[] = {
        {"Kick-off", "7", "59000"},
        {"Broken", "x1", "1000"},
        {"Review", "9", "3725000"},
    };
    for (const auto& given : rowsGiven) {
        AMFVariant row = AMFVariant::MakeObject();
        row["name"] = std::string(given.name);
        row["id"] = std::string(given.id);
        row["duration"] = std::string(given.duration);
        rows.PushToArray(row);
    }
    return rows;
}

// Each test gets a fresh page that is already created and shown. It starts as a participant's
// page, since the rules' chairman flag is false until a test sets it or supplies m_isChairman.
class VodDlgTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The language is loaded only once the application is there; the texts compared below,
        // such as "Play", come from en_US.
        if (WidgetTestApplication::Ensure("avpanels_vod_tests"))
            WidgetTestApplication::LoadLanguage("en_US");
    }
    void SetUp() override
    {
        page.Create(nullptr, false);
        page.resize(760, 540);
        page.show();
        QCoreApplication::processEvents();
    }
    // isVisible() is true only when the parents are visible too, which is why SetUp shows the
    // page.
    bool Shown(int id) { return page.GetDlgItem(id)->isVisible(); }
    bool Enabled(int id) { return page.GetDlgItem(id)->isEnabled(); }
    QString Cell(int row, int column) { return dsGetDrawItemValueEx(page.RecordList(), row, column, QStringLiteral("textdefault")); }
    // Takes the route of the list's start link: the posted message reaches CVodDlg::OnMessage with
    // the row in wParam and goes on to StartClicked. Events are processed here so that the effects
    // can be checked on return.
    void ClickStart(int row)
    {
        PostMessage(&page, WM_LISTEX_DOWNFILE, static_cast<WPARAM>(row), 0);
        QCoreApplication::processEvents();
    }

    // The space and the "&" in the meeting id show whether the address is percent-encoded; a bare
    // "&" would begin another query parameter. The page stands before the log because members are
    // built in that order and the log connects to it.
    CVodDlg page{"http://127.0.0.1:8080", "1002 a&b"};
    PageLog log{page};
};

// 59000 ms are 59 s, below an hour and so without hours; 3725000 ms are 3725 s, which is 1 h, 2
// min and 5 s.
TEST_F(VodDlgTest, ListsTheRecordingsThatAreRealRowsWithTheirLengths)
{
    page.SetRecordList(Records());
    ASSERT_EQ(page.RecordList()->rowCount(), 2);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("Kick-off"));
    EXPECT_EQ(Cell(0, 1), QStringLiteral("00:59"));
    EXPECT_EQ(Cell(1, 0), QStringLiteral("Review"));
    EXPECT_EQ(Cell(1, 1), QStringLiteral("01:02:05"));
}

TEST_F(VodDlgTest, TheNameColumnTakesWhatTheLengthAndStartDoNotNeed)
{
    // The data area's width in a meeting window of 1280 pixels with the chat beside it.
    page.resize(600, 540);
    // The resize goes through OnSize, which splits the columns anew for the narrower list.
    QCoreApplication::processEvents();
    AMFVariant rows = AMFVariant::MakeArray();
    AMFVariant row = AMFVariant::MakeObject();
    const QString name = QStringLiteral("Demo meeting of product type 1 2026-12-16 21:04");
    row["name"] = name.toStdString();
    row["id"] = std::string("5");
    row["duration"] = std::string("31000");
    rows.PushToArray(row);
    page.SetRecordList(rows);
    QCoreApplication::processEvents();
    CListCtrlEx* list = page.RecordList();
    const QFontMetrics metrics = list->fontMetrics();
    // The length column as wide as "hh:mm:ss" needs, not as wide as the name's.
    EXPECT_LT(list->columnWidth(1), metrics.horizontalAdvance(QStringLiteral("00:00:00")) * 2);
    EXPECT_GE(list->columnWidth(1), metrics.horizontalAdvance(QStringLiteral("00:00:00")));
    EXPECT_GE(list->columnWidth(1), list->horizontalHeader()->fontMetrics().horizontalAdvance(g_VOD_List_Length));
    EXPECT_GE(list->columnWidth(2), metrics.horizontalAdvance(g_VOD_List_Start));
    // The name whole at the page's usual width.
    EXPECT_GE(list->columnWidth(0), metrics.horizontalAdvance(name) + 8) << "the name is cut";
    // SetColumnWidths takes the scroll bar's width off before splitting, so the three columns
    // together stay within the contents.
    EXPECT_LE(list->columnWidth(0) + list->columnWidth(1) + list->columnWidth(2), list->contentsRect().width())
        << "the row scrolls sideways";
}

// Goes from listing to playing and back, so that a control left over from the previous layout is
// noticed as well as one that fails to appear.
TEST_F(VodDlgTest, EachStateShowsOnlyItsOwnControls)
{
    const struct
    {
        int id;
        bool listing;
        bool playing;
    } cases[] = {
        {CVodDlg::IDC_RECORDS, true, false},
        {CVodDlg::IDC_REFRESH, true, false},
        {CVodDlg::IDC_STOP, false, true},
        {CVodDlg::IDC_PLAYER, false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Shown(c.id), c.listing) << "listing, control " << c.id;
    page.PlayRecord(9);
    for (const auto& c : cases)
        EXPECT_EQ(Shown(c.id), c.playing) << "playing, control " << c.id;
    // Id 0 is what the page gets when the bus item is gone; it brings the list back.
    page.PlayRecord(0);
    for (const auto& c : cases)
        EXPECT_EQ(Shown(c.id), c.listing) << "back to the list, control " << c.id;
}

// Row 1 is the recording with id 9. The click runs PublishPlayerItem and then PlayRecord(9); Stop
// runs DeletePlayerItem and then PlayRecord(0), which navigates to "about:blank". The log compares
// all four steps in one sequence.
TEST_F(VodDlgTest, TheChairmansStartPublishesBeforeTheOwnPageNavigatesAndStopDeletes)
{
    page.SetChairman(true);
    page.SetRecordList(Records());
    ClickStart(1);
    EXPECT_TRUE(page.IsPlaying());
    EXPECT_TRUE(Enabled(CVodDlg::IDC_STOP));
    page.GetControl<QAbstractButton>(CVodDlg::IDC_STOP)->click();
    EXPECT_FALSE(page.IsPlaying());
    const std::vector<std::string> expected = {
        "publish 9",
        "navigate http://127.0.0.1:8080/static/flex/VODPlayer.swf?recordid=9&meetingid=1002%20a%26b",
        "delete",
        "navigate about:blank",
    };
    EXPECT_EQ(log.log, expected);
}

TEST_F(VodDlgTest, AParticipantsPageFollowsTheBusItemButNeitherStartsNorStops)
{
    page.SetRecordList(Records());
    // StartClicked returns before it publishes when the chairman flag is false, so not even a
    // navigation is logged.
    ClickStart(0);
    EXPECT_TRUE(log.log.empty());
    EXPECT_FALSE(page.IsPlaying());
    // PlayRecord does not depend on the chair: the page plays, and the flag only decides whether
    // Stop is enabled.
    page.PlayRecord(7);
    EXPECT_TRUE(page.IsPlaying());
    EXPECT_FALSE(Enabled(CVodDlg::IDC_STOP));
    // The chair passes to this participant while the recording plays.
    page.SetChairman(true);
    // No new PlayRecord is needed: CVodDlg::SetChairman sets the button itself while a recording
    // plays.
    EXPECT_TRUE(Enabled(CVodDlg::IDC_STOP));
}

TEST_F(VodDlgTest, PlayIsALinkOnTheChairmansPageOnlyAndFollowsTheChair)
{
    // Only the chairman's cell is given an event value; the participant's gets the same text as a
    // plain draw value. An empty event map therefore means that the cell is not a link.
    auto playIsLink = [this](int row) {
        return !page.RecordList()->model()->index(row, 2).data(SkinItemDelegate::EventRole).toMap().isEmpty();
    };
    page.SetRecordList(Records());
    EXPECT_FALSE(playIsLink(0)) << "a participant's Play does nothing: it may not look clickable";
    EXPECT_EQ(Cell(0, 2), QStringLiteral("Play"));
    // The rows are kept in the rules, so a changed chair fills the list again without a new reply.
    page.SetChairman(true);
    EXPECT_TRUE(playIsLink(0));
    EXPECT_TRUE(playIsLink(1));
    page.SetChairman(false);
    EXPECT_FALSE(playIsLink(1));
    // A chairman's page asks who holds the chair when the list comes.
    page.m_isChairman = [] { return true; };
    // The flag was last set to false, so the link can only come from m_isChairman, which
    // SetRecordList asks before it fills the list.
    page.SetRecordList(Records());
    EXPECT_TRUE(playIsLink(0));
}

// The log merely records the request and sends no reply, so the button stays disabled until the
// test plays the owner's part. Both outcomes, failure and list, must enable it again.
TEST_F(VodDlgTest, RefreshWaitsForTheReplyAndWorksAgainAfterAFailure)
{
    page.GetControl<QAbstractButton>(CVodDlg::IDC_REFRESH)->click();
    EXPECT_FALSE(Enabled(CVodDlg::IDC_REFRESH));
    page.OnRecordListFailed();
    EXPECT_TRUE(Enabled(CVodDlg::IDC_REFRESH));
    page.GetControl<QAbstractButton>(CVodDlg::IDC_REFRESH)->click();
    page.SetRecordList(Records());
    EXPECT_TRUE(Enabled(CVodDlg::IDC_REFRESH));
    // Exactly two entries: neither the failure nor the arriving list asks again by itself.
    EXPECT_EQ(log.log, (std::vector<std::string>{"request", "request"}));
}

} // namespace
