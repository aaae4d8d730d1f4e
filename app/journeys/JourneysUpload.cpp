// Documents uploaded from the whiteboard page: Test holds the data control,
// presses the page's Open button, names the file in the file dialog and
// presses Enter. meetingd turns a PDF of three pages and a picture into pages;
// Test's bottom bar says how far it got, Bea's document list gains each one
// and her whiteboard shows its first page. A damaged PDF fails in Test's
// bottom bar and reaches nobody. Cid, joining later, lists both documents.

#include "Journey.h"
#include "JourneyFileDialog.h"

#include "SampleDocuments.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>

namespace {

constexpr int kDataControlButton = 1073;
constexpr int kRoomInfo = 1069;
constexpr int kDocumentList = 1018;
// The movie's toolbar row at the whiteboard's top.
constexpr int kMovieToolbarHeight = 60;

// An element of the whiteboard's page: where it is on the screen, its text
// and whether it takes clicks.
struct PageElement {
    bool found = false;
    QString text;
    QRect rect;
    bool enabled = false;
};

PageElement WhiteboardElement(JourneyParticipant& participant, const QString& selector)
{
    const QJsonObject answer = participant.Ask(QStringLiteral("dom CWBDialog ") + selector);
    const QJsonArray rects = answer[QStringLiteral("rects")].toArray();
    if (!answer[QStringLiteral("ok")].toBool() || rects.isEmpty())
        return {};
    const QJsonArray rect = rects[0].toArray();
    PageElement element;
    element.found = true;
    element.text = answer[QStringLiteral("texts")].toArray()[0].toString();
    element.rect = QRect(rect[0].toInt(), rect[1].toInt(), rect[2].toInt(), rect[3].toInt());
    element.enabled = answer[QStringLiteral("enabled")].toArray()[0].toBool();
    return element;
}

QString StatusText(JourneyParticipant& participant)
{
    return participant.Texts(QStringLiteral("CBottomDlg"), kRoomInfo).value(0);
}

bool ListsDocument(JourneyParticipant& participant, const QString& name)
{
    for (const QString& row : participant.Texts(QStringLiteral("CDocListDlg"), kDocumentList))
        if (row.split(u'\t').contains(name))
            return true;
    return false;
}

// The share of the whiteboard's drawing area in that colour, within a few steps.
double ShareOnBoard(JourneyParticipant& participant, const JourneyDisplay& display, QRgb colour)
{
    participant.Raise(Journey::MeetingTitle());
    const QRect board = participant.Rect(QStringLiteral("CWBDialog"));
    if (!board.isValid() || board.height() <= kMovieToolbarHeight)
        return 0;
    const QImage screen = display.Grab();
    return Journey::ShareOfColour(screen, board.adjusted(0, kMovieToolbarHeight, 0, 0), colour);
}

class UploadJourney : public Journey
{
protected:
    QString Write(const QString& name, const QByteArray& data)
    {
        const QString path = QDir(m_files.path()).filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            return {};
        return path;
    }

    // Open on the whiteboard page, the path typed into the file dialog's name
    // box, Enter. The status texts the user's bottom bar showed until `done`
    // holds are kept in m_statuses.
    ::testing::AssertionResult Upload(JourneyParticipant& user, const QString& path, const std::function<bool()>& done)
    {
        user.Raise(MeetingTitle());
        PageElement open;
        if (!WaitUntil([&] { return (open = WhiteboardElement(user, QStringLiteral("#open"))).enabled; }, 20000))
            return ::testing::AssertionFailure() << "the whiteboard's Open button is not live (found: " << open.found << ")";
        user.ClickAt(open.rect.center());
        if (::testing::AssertionResult answered = AnswerFileDialog(user, Text("FileDialog_Title_UpLoad"), path); !answered)
            return answered;
        m_statuses.clear();
        const bool finished = WaitUntil([&] {
            const QString status = StatusText(user);
            if (!status.isEmpty() && (m_statuses.isEmpty() || m_statuses.back() != status))
                m_statuses.append(status);
            return done();
        }, 60000);
        if (!finished)
            return ::testing::AssertionFailure() << "Test's bottom bar showed " << m_statuses.join(QStringLiteral(" / ")).toStdString();
        return ::testing::AssertionSuccess();
    }

    QTemporaryDir m_files;
    QStringList m_statuses;
};

} // namespace

TEST_F(UploadJourney, DocumentsUploadedFromTheWhiteboardReachTheOthers)
{
    ASSERT_TRUE(m_files.isValid());
    const QString pdf = Write(QStringLiteral("Quarterly report.pdf"), SampleDocuments::PdfWithPages(3));
    const QString picture = Write(QStringLiteral("Green.png"), SampleDocuments::Png(400, 300, QColor(0, 160, 0)));
    const QString damaged = Write(QStringLiteral("Damaged.pdf"), "%PDF-1.4\nthis is no document\n");
    ASSERT_FALSE(pdf.isEmpty() || picture.isEmpty() || damaged.isEmpty());

    JourneyParticipant& test = JoinByAddress(QStringLiteral("Test"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(test, QStringLiteral("Bea")); }, 15000));
    const QString whiteboardTab = Text("MRC_WhiteBoard");
    for (JourneyParticipant* participant : {&test, &bea}) {
        participant->Raise(MeetingTitle());
        participant->ClickTab(whiteboardTab);
    }
    // Test takes the data control (nobody chairs: the first request holds
    // it), so what he uploads shows on every board.
    test.Raise(MeetingTitle());
    test.Click(QStringLiteral("CTopDlg"), kDataControlButton);
    ASSERT_TRUE(WaitUntil([&] { return WhiteboardElement(test, QStringLiteral("#pen")).enabled; }, 20000))
        << "Test never got the data control";
    Step(QStringLiteral("Test holds the whiteboard"), &test);

    // The PDF: uploading, then converting, then done in Test's bottom bar.
    const QString complete = Text("PM_label_convert_complete");
    auto uploaded = [&](const QString& name) {
        return [&test, &complete, name] { return StatusText(test) == complete && ListsDocument(test, name); };
    };
    ASSERT_TRUE(Upload(test, pdf, uploaded(QStringLiteral("Quarterly report.pdf"))));
    EXPECT_TRUE(m_statuses.contains(Text("PM_label_convert_act")))
        << "no progress before the end: " << m_statuses.join(QStringLiteral(" / ")).toStdString();
    Step(QStringLiteral("Test's upload is done"), &test);
    ASSERT_TRUE(WaitUntil([&] { return ListsDocument(bea, QStringLiteral("Quarterly report.pdf")); }, 15000))
        << "Bea's document list: " << bea.Texts(QStringLiteral("CDocListDlg"), kDocumentList).join(u',').toStdString();
    // Her board shows its first page of three: the page's blue square.
    bea.Raise(MeetingTitle());
    EXPECT_TRUE(WaitUntil([&] { return WhiteboardElement(bea, QStringLiteral("#page")).text.endsWith(QStringLiteral(" 1/3")); }, 15000))
        << WhiteboardElement(bea, QStringLiteral("#page")).text.toStdString();
    EXPECT_TRUE(WaitUntil([&] { return ShareOnBoard(bea, m_display, qRgb(0, 0, 255)) > 0.03; }, 15000))
        << "the first page's square is not on Bea's board";
    Step(QStringLiteral("Bea's list and board show the PDF"), &bea);

    // The picture: one page, green on Bea's board.
    ASSERT_TRUE(Upload(test, picture, uploaded(QStringLiteral("Green.png"))));
    ASSERT_TRUE(WaitUntil([&] { return ListsDocument(bea, QStringLiteral("Green.png")); }, 15000))
        << "Bea's document list: " << bea.Texts(QStringLiteral("CDocListDlg"), kDocumentList).join(u',').toStdString();
    EXPECT_TRUE(WaitUntil([&] { return ShareOnBoard(bea, m_display, qRgb(0, 160, 0)) > 0.3; }, 15000))
        << "the picture is not on Bea's board";
    Step(QStringLiteral("Bea's board shows the picture"), &bea);

    // A damaged PDF fails where Test looks, and nobody lists it.
    const QString failed = Text("PM_label_upload_failed");
    ASSERT_TRUE(Upload(test, damaged, [&] { return StatusText(test) == failed; }));
    // meetingd refused it as damaged, and Test is told so.
    const QString refused = Text("PM_label_upload_refusedDamaged").arg(QStringLiteral("Damaged.pdf"));
    ASSERT_TRUE(WaitUntil([&] { return test.Texts(QStringLiteral("QMessageBox")).contains(refused); }, 10000))
        << "nothing said: " << test.Texts(QStringLiteral("QMessageBox")).join(u'|').toStdString();
    Step(QStringLiteral("the damaged file failed"), &test);
    ASSERT_TRUE(test.ClickButton(QStringLiteral("OK")));
    EXPECT_FALSE(ListsDocument(test, QStringLiteral("Damaged.pdf")));
    EXPECT_FALSE(ListsDocument(bea, QStringLiteral("Damaged.pdf")));
    // The button is live again after the failure.
    EXPECT_TRUE(WaitUntil([&] { return WhiteboardElement(test, QStringLiteral("#open")).enabled; }, 5000));

    // A late joiner lists both documents.
    JourneyParticipant& cid = JoinByAddress(QStringLiteral("Cid"), 3);
    cid.Raise(MeetingTitle());
    EXPECT_TRUE(WaitUntil([&] {
        return ListsDocument(cid, QStringLiteral("Quarterly report.pdf")) && ListsDocument(cid, QStringLiteral("Green.png"));
    }, 20000)) << "Cid's document list: " << cid.Texts(QStringLiteral("CDocListDlg"), kDocumentList).join(u',').toStdString();
    EXPECT_FALSE(ListsDocument(cid, QStringLiteral("Damaged.pdf")));
    Step(QStringLiteral("Cid lists both documents"), &cid);
}
