// The whiteboard as two users use it: Ann takes the data control and draws a
// red stroke; Bea's whiteboard shows it. Ann turns to a new page and Bea's
// board follows to the empty page; Ann turns back and Bea sees the stroke
// again. Cid, joining later, finds the page and the stroke at once. The
// holder of the data control opens the second page of an uploaded PDF from
// his document list; the other's list marks the document and her board shows
// that page. The holder of the data control shares a web page; the other
// follows it read-only, until the holder gives the control back.

#include "Journey.h"
#include "JourneyWhiteboard.h"
#include "JourneyFileDialog.h"
#include "SampleDocuments.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

constexpr int kControlButton = 1073;
using JourneyWhiteboard::kToolbarHeight;
using JourneyWhiteboard::RedOnBoard;

// A stroke is on the board: enough red that a few stray pixels do not count.
constexpr int kStroke = 40;

} // namespace

TEST_F(Journey, AWhiteboardPageAndDrawingReachTheOthers)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Bea")); }, 15000));
    const QString whiteboardTab = Text("MRC_WhiteBoard");
    for (JourneyParticipant* participant : {&ann, &bea}) {
        participant->Raise(MeetingTitle());
        participant->ClickTab(whiteboardTab);
    }
    ASSERT_TRUE(WaitUntil([&] { return RedOnBoard(ann, m_display) == 0; }, 20000))
        << "Ann's whiteboard is not empty on the screen";
    ASSERT_TRUE(WaitUntil([&] { return RedOnBoard(bea, m_display) == 0; }, 20000))
        << "Bea's whiteboard is not empty on the screen";
    Step(QStringLiteral("both whiteboards empty"), &bea);

    // Ann asks for the data control (nobody chairs: the first request holds
    // it) and draws with the movie's pen, red unless chosen otherwise.
    ann.Raise(MeetingTitle());
    ann.Click(QStringLiteral("CTopDlg"), kControlButton);
    ASSERT_TRUE(WaitUntil([&] {
        ann.Raise(MeetingTitle());
        const QRect board = ann.Rect(QStringLiteral("CWBDialog"));
        const QPoint from(board.left() + board.width() * 3 / 10, board.top() + board.height() * 2 / 5);
        const QPoint to(board.left() + board.width() * 7 / 10, board.top() + board.height() * 3 / 5);
        ann.DragFrom(from, to);
        return WaitUntil([&] { return RedOnBoard(ann, m_display) > kStroke; }, 1500);
    }, 20000)) << "Ann's stroke never showed on her board";
    Step(QStringLiteral("Ann drew a stroke"), &ann);
    ASSERT_TRUE(WaitUntil([&] { return RedOnBoard(bea, m_display) > kStroke; }, 10000))
        << "Ann's stroke did not reach Bea";
    Step(QStringLiteral("Bea sees the stroke"), &bea);

    // A new page past the last: Bea's board follows to the empty page.
    ann.Raise(MeetingTitle());
    ann.Key("Next");
    ASSERT_TRUE(WaitUntil([&] { return RedOnBoard(ann, m_display) == 0; }, 10000)) << "Ann's page did not turn";
    ASSERT_TRUE(WaitUntil([&] { return RedOnBoard(bea, m_display) == 0; }, 10000))
        << "Bea's board did not follow to the new page";
    Step(QStringLiteral("Bea follows to page two"), &bea);

    // Back to the first page: the stroke is there again for both.
    ann.Raise(MeetingTitle());
    ann.Key("Prior");
    ASSERT_TRUE(WaitUntil([&] { return RedOnBoard(ann, m_display) > kStroke; }, 10000))
        << "Ann's page did not turn back";
    ASSERT_TRUE(WaitUntil([&] { return RedOnBoard(bea, m_display) > kStroke; }, 10000))
        << "Bea's board did not follow back to the first page";
    Step(QStringLiteral("Bea follows back to page one"), &bea);

    // A late joiner gets the page shown and its drawing.
    JourneyParticipant& cid = JoinByAddress(QStringLiteral("Cid"), 3);
    cid.Raise(MeetingTitle());
    cid.ClickTab(whiteboardTab);
    EXPECT_TRUE(WaitUntil([&] { return RedOnBoard(cid, m_display) > kStroke; }, 20000))
        << "the late joiner does not see the stroke";
    Step(QStringLiteral("Cid joins and sees the stroke"), &cid);
}

namespace {

// A row of a participant's document list as the program reports it.
struct DocumentRow {
    bool found = false;
    bool current = false;
    QRect rect;
};

DocumentRow ListedDocument(JourneyParticipant& participant, const QString& name)
{
    for (const QJsonValue& value : participant.Ask(QStringLiteral("documents"))[QStringLiteral("rows")].toArray()) {
        const QJsonObject row = value.toObject();
        if (row[QStringLiteral("name")].toString() != name)
            continue;
        const QJsonArray rect = row[QStringLiteral("rect")].toArray();
        return {true, row[QStringLiteral("current")].toBool(),
                QRect(rect[0].toInt(), rect[1].toInt(), rect[2].toInt(), rect[3].toInt())};
    }
    return {};
}

// The name of the row the participant's list marks as shown, empty when none.
QString MarkedDocument(JourneyParticipant& participant)
{
    for (const QJsonValue& value : participant.Ask(QStringLiteral("documents"))[QStringLiteral("rows")].toArray())
        if (value[QStringLiteral("current")].toBool())
            return value[QStringLiteral("name")].toString();
    return QString();
}

// A button of the movie's toolbar by its element id: where it is, and whether it takes clicks.
QRect MovieButton(JourneyParticipant& participant, const QString& id, bool* enabled = nullptr)
{
    const QJsonObject answer = participant.Ask(QStringLiteral("dom CWBDialog #") + id);
    const QJsonArray box = answer[QStringLiteral("rects")].toArray().at(0).toArray();
    if (enabled)
        *enabled = answer[QStringLiteral("enabled")].toArray().at(0).toBool();
    return box.size() == 4 ? QRect(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt()) : QRect();
}

// The movie's page counter ("Page 2/3").
QString PageCounter(JourneyParticipant& participant)
{
    return participant.Ask(QStringLiteral("dom CWBDialog #page"))[QStringLiteral("texts")].toArray().at(0).toString();
}

double GreenOnBoard(JourneyParticipant& participant, const JourneyDisplay& display)
{
    participant.Raise(Journey::MeetingTitle());
    const QRect board = participant.Rect(QStringLiteral("CWBDialog"));
    if (!board.isValid() || board.height() <= kToolbarHeight)
        return 0;
    return Journey::ShareOfColour(display.Grab(), board.adjusted(0, kToolbarHeight, 0, 0), qRgb(0, 160, 0));
}

} // namespace

TEST_F(Journey, TheControlHolderOpensTheSecondPageOfAnUploadedDocumentAndTheOtherFollows)
{
    // Three pages: blue, green, blue, so the second shows on a grab.
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString pdf = QDir(files.path()).filePath(QStringLiteral("Quarterly report.pdf"));
    {
        QFile file(pdf);
        const QByteArray data =
            SampleDocuments::PdfWithColouredPages({QColor(0, 0, 255), QColor(0, 160, 0), QColor(0, 0, 255)});
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(data) == data.size());
    }
    const QString document = QStringLiteral("Quarterly report.pdf");
    const QString whiteboard = Text("MRC_WhiteBoard");

    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Bea")); }, 15000));
    for (JourneyParticipant* participant : {&ann, &bea}) {
        participant->Raise(MeetingTitle());
        participant->ClickTab(whiteboard);
    }
    ann.Raise(MeetingTitle());
    ann.Click(QStringLiteral("CTopDlg"), kControlButton);
    bool open = false;
    ASSERT_TRUE(WaitUntil([&] { return MovieButton(ann, QStringLiteral("open"), &open).isValid() && open; }, 20000))
        << "Ann never got the data control";

    // Ann uploads the PDF from the whiteboard's Open button.
    ann.ClickAt(MovieButton(ann, QStringLiteral("open")).center());
    ASSERT_TRUE(AnswerFileDialog(ann, Text("FileDialog_Title_UpLoad"), pdf));
    ASSERT_TRUE(WaitUntil([&] { return ListedDocument(bea, document).found; }, 60000))
        << "Bea's list never showed the document: " << ann.Output().toStdString();
    Step(QStringLiteral("Bea lists the document"), &bea);

    // Ann goes back to the whiteboard from her list: the mark moves for Bea too.
    ann.Raise(MeetingTitle());
    ann.DoubleClickAt(ListedDocument(ann, whiteboard).rect.center());
    ASSERT_TRUE(WaitUntil([&] { return MarkedDocument(bea) == whiteboard; }, 15000))
        << "Bea's list marks " << MarkedDocument(bea).toStdString();
    Step(QStringLiteral("both back on the whiteboard"), &bea);

    // Ann opens the document from her list and turns to its second page.
    ann.Raise(MeetingTitle());
    ann.DoubleClickAt(ListedDocument(ann, document).rect.center());
    ASSERT_TRUE(WaitUntil([&] { return PageCounter(ann).endsWith(QStringLiteral("1/3")); }, 15000))
        << "Ann's board shows " << PageCounter(ann).toStdString();
    ASSERT_TRUE(WaitUntil([&] {
        if (PageCounter(ann).endsWith(QStringLiteral("2/3")))
            return true;
        ann.Raise(MeetingTitle());
        ann.ClickAt(MovieButton(ann, QStringLiteral("next")).center());
        return WaitUntil([&] { return PageCounter(ann).endsWith(QStringLiteral("2/3")); }, 1500);
    }, 10000)) << "Ann's page did not turn: " << PageCounter(ann).toStdString();
    Step(QStringLiteral("Ann opens the second page"), &ann);
    // Every tab shows its caption whole, the document's name and the shared page's too.
    const QJsonArray findings = ann.Ask(QStringLiteral("check CDataDlg"))[QStringLiteral("findings")].toArray();
    EXPECT_TRUE(findings.isEmpty()) << QJsonDocument(findings).toJson().toStdString();

    // Bea's list marks the document, and her board shows its green second page.
    EXPECT_TRUE(WaitUntil([&] { return ListedDocument(bea, document).current; }, 15000))
        << "Bea's list marks " << MarkedDocument(bea).toStdString();
    EXPECT_TRUE(WaitUntil([&] { return PageCounter(bea).endsWith(QStringLiteral("2/3")); }, 15000))
        << "Bea's board shows " << PageCounter(bea).toStdString();
    EXPECT_TRUE(WaitUntil([&] { return GreenOnBoard(bea, m_display) > 0.03; }, 15000))
        << "the second page is not on Bea's board";
    Step(QStringLiteral("Bea follows to the second page"), &bea);
}

namespace {

constexpr int kShareIEAddressEdit = 1286;

// The title of the page a participant's shared-page panel shows, empty while
// it shows none.
QString SharedPageTitle(JourneyParticipant& participant)
{
    const QJsonArray titles = participant.Ask(QStringLiteral("dom CShareIEDlg title"))[QStringLiteral("texts")].toArray();
    return titles.isEmpty() ? QString() : titles.first().toString();
}

// A point on the page's link, which fills the lower part of meetingd's shared pages.
QPoint OnTheLink(JourneyParticipant& participant)
{
    const QRect panel = participant.Rect(QStringLiteral("CShareIEDlg"));
    return {panel.center().x(), panel.top() + panel.height() * 3 / 4};
}

} // namespace

TEST_F(Journey, TheControlHolderSharesAWebPageThatTheOtherFollowsReadOnly)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Bea")); }, 15000));
    const QString webTab = Text("MRC_Tab_web");
    EXPECT_FALSE(ann.HasTab(webTab)) << "the page is offered only to the holder of the data control";

    // Ann takes the data control: the shared page's tab is hers to drive.
    ann.Raise(MeetingTitle());
    ann.Click(QStringLiteral("CTopDlg"), kControlButton);
    ASSERT_TRUE(WaitUntil([&] { return ann.HasTab(webTab); }, 30000)) << "the holder gets no web page tab";
    ASSERT_TRUE(ann.ClickTab(webTab));
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CShareIEDlg"), kShareIEAddressEdit).isValid(); }, 10000));
    ann.Click(QStringLiteral("CShareIEDlg"), kShareIEAddressEdit);
    ann.Type(QStringLiteral("http://127.0.0.1:%1/sharing/index.html").arg(HttpPort()));
    ann.Key("Return");
    ASSERT_TRUE(WaitUntil([&] { return SharedPageTitle(ann) == QLatin1String("Shared page one"); }, 20000))
        << "Ann's page did not load";
    Step(QStringLiteral("Ann shares a page"), &ann);

    // Bea's data area opens the page on a tab of its own.
    ASSERT_TRUE(WaitUntil([&] {
        bea.Raise(MeetingTitle());
        return SharedPageTitle(bea) == QLatin1String("Shared page one");
    }, 20000)) << "Bea does not follow the shared page";
    Step(QStringLiteral("Bea follows the page"), &bea);

    // Bea's click on the page's link goes nowhere: she follows read-only.
    bea.Raise(MeetingTitle());
    bea.ClickAt(OnTheLink(bea));
    EXPECT_FALSE(WaitUntil([&] { return SharedPageTitle(bea) != QLatin1String("Shared page one"); }, 3000))
        << "the follower's own click navigated";
    Step(QStringLiteral("Bea's click is cancelled"), &bea);

    // Ann's click on the same link takes both to the second page.
    ann.Raise(MeetingTitle());
    ann.ClickAt(OnTheLink(ann));
    ASSERT_TRUE(WaitUntil([&] { return SharedPageTitle(ann) == QLatin1String("Shared page two"); }, 15000))
        << "the driver's click did not navigate";
    EXPECT_TRUE(WaitUntil([&] {
        bea.Raise(MeetingTitle());
        return SharedPageTitle(bea) == QLatin1String("Shared page two");
    }, 15000)) << "Bea does not follow the driver's next page";
    Step(QStringLiteral("Bea follows to the second page"), &bea);

    // Ann gives the data control back: her page is withdrawn, and Bea's tab goes with it.
    ann.Raise(MeetingTitle());
    ann.Click(QStringLiteral("CTopDlg"), kControlButton);
    EXPECT_TRUE(WaitUntil([&] { return !ann.HasTab(webTab); }, 15000)) << "the page stayed with Ann";
    EXPECT_TRUE(WaitUntil([&] { return !bea.HasTab(webTab); }, 15000)) << "Bea still follows a withdrawn page";
    Step(QStringLiteral("the page withdrawn with the control"), &bea);
}
