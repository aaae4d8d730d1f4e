// A presentation shown from the whiteboard: Ann takes the data control and
// opens a three-slide .pptx (red, green, blue slides) with the movie's Open
// button. With LibreOffice her program converts it and sends it page by page;
// without it the file goes up whole and meetingd converts it. Either way Bea's
// whiteboard shows the slides in step with Ann's, and Cid, joining later,
// finds the document at its page. A screenshot Ann cuts from her screen
// becomes a one-page document on the others' boards.

#include "Journey.h"
#include "SampleDocuments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

namespace {

constexpr int kControlButton = 1073;
// The movie's toolbar row at the whiteboard's top.
constexpr int kToolbarHeight = 60;

// The slides' background colours, as the sample presentation fills them.
enum class Slide { None, Red, Green, Blue };

const char* Name(Slide slide)
{
    switch (slide) {
    case Slide::Red:
        return "red";
    case Slide::Green:
        return "green";
    case Slide::Blue:
        return "blue";
    case Slide::None:
        break;
    }
    return "none";
}

// The slide colour that fills most of the board's drawing area, None when no
// colour covers a fifth of it (the page not loaded, the board grey or white).
Slide SlideOnScreen(const QImage& screen, const QRect& board)
{
    const QRect area = board.adjusted(0, kToolbarHeight, 0, 0).intersected(screen.rect());
    int red = 0;
    int green = 0;
    int blue = 0;
    int all = 0;
    for (int y = area.top(); y <= area.bottom(); y += 4)
        for (int x = area.left(); x <= area.right(); x += 4) {
            const QRgb pixel = screen.pixel(x, y);
            ++all;
            if (qRed(pixel) > 150 && qGreen(pixel) < 90 && qBlue(pixel) < 90)
                ++red;
            else if (qGreen(pixel) > 110 && qRed(pixel) < 90 && qBlue(pixel) < 100)
                ++green;
            else if (qBlue(pixel) > 140 && qRed(pixel) < 90 && qGreen(pixel) < 110)
                ++blue;
        }
    if (all == 0)
        return Slide::None;
    const int most = std::max({red, green, blue});
    if (most * 5 < all)
        return Slide::None;
    return most == red ? Slide::Red : most == green ? Slide::Green : Slide::Blue;
}

Slide SlideOnBoard(JourneyParticipant& participant, const JourneyDisplay& display)
{
    participant.Raise(Journey::MeetingTitle());
    const QRect board = participant.Rect(QStringLiteral("CWBDialog"));
    if (!board.isValid() || board.height() <= kToolbarHeight)
        return Slide::None;
    return SlideOnScreen(display.Grab(), board);
}

// The movie's page counter ("Page 2/3"), empty while the movie is not shown.
QString PageCounter(JourneyParticipant& participant)
{
    return participant.Ask(QStringLiteral("dom CWBDialog #page"))[QStringLiteral("texts")].toArray().at(0).toString();
}

// Clicks a button of the movie's toolbar by its element id.
bool ClickMovieButton(JourneyParticipant& participant, const QString& id)
{
    participant.Raise(Journey::MeetingTitle());
    const QJsonArray rects = participant.Ask(QStringLiteral("dom CWBDialog #") + id)[QStringLiteral("rects")].toArray();
    const QJsonArray box = rects.at(0).toArray();
    if (box.size() != 4 || box[2].toInt() <= 0)
        return false;
    participant.ClickAt(QPoint(box[0].toInt() + box[2].toInt() / 2, box[1].toInt() + box[3].toInt() / 2));
    return true;
}

// The sample presentation as a .pptx in `folder`, made by LibreOffice from
// the flat presentation beside the conversion tests.
QString MakePresentation(const QTemporaryDir& folder)
{
    const QString flat = folder.filePath(QStringLiteral("ThreeSlides.fodp"));
    if (!QFile::copy(qEnvironmentVariable("TESSALY_SOURCE_DIR") + QStringLiteral("/platform/convert/tests/ThreeSlides.fodp"), flat))
        return QString();
    return SampleDocuments::ConvertWithOffice(flat, QStringLiteral("pptx"));
}

// A folder of links to every program on the PATH but LibreOffice's, for a
// presenter whose machine has no office suite.
QString PathWithoutOffice(const QTemporaryDir& folder)
{
    const QString bin = folder.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    for (const QString& directory : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        for (const QFileInfo& program : QDir(directory).entryInfoList(QDir::Files | QDir::Executable)) {
            const QString name = program.fileName();
            if (name == QLatin1String("soffice") || name.startsWith(QLatin1String("libreoffice")) || name == QLatin1String("loffice"))
                continue;
            QFile::link(program.absoluteFilePath(), bin + QLatin1Char('/') + name);
        }
    return bin;
}

} // namespace

class PresentationJourney : public Journey
{
protected:
    void SetUp() override
    {
        Journey::SetUp();
        if (!SampleDocuments::HasProgram(QStringLiteral("soffice")) || !SampleDocuments::HasProgram(QStringLiteral("pdftoppm")))
            GTEST_SKIP() << "LibreOffice or poppler-utils is not installed (scripts/setup)";
        ASSERT_TRUE(m_files.isValid());
        m_presentation = MakePresentation(m_files);
        ASSERT_FALSE(m_presentation.isEmpty()) << "LibreOffice made no .pptx";
    }

    // Ann and Bea in 1001 on their whiteboards, Ann holding the data control;
    // `annPath` replaces Ann's PATH when given.
    void AnnAndBeaOnTheirWhiteboards(const QString& annPath)
    {
        JourneyParticipant& ann = Participant(QStringLiteral("Ann"));
        if (!annPath.isEmpty())
            ann.SetEnvironment(QStringLiteral("PATH"), annPath);
        ASSERT_TRUE(ann.Start({Address(QStringLiteral("1001"), QStringLiteral("Ann"), 1)}));
        ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(MeetingTitle()) && RosterHas(ann, QStringLiteral("Ann")); }, 30000))
            << ann.Output().toStdString();
        m_ann = &ann;
        m_bea = &JoinByAddress(QStringLiteral("Bea"), 2);
        ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Bea")); }, 15000));
        for (JourneyParticipant* participant : {m_ann, m_bea}) {
            participant->Raise(MeetingTitle());
            participant->ClickTab(Text("MRC_WhiteBoard"));
        }
        ASSERT_TRUE(WaitUntil([&] { return !PageCounter(*m_bea).isEmpty(); }, 20000)) << "Bea's whiteboard never showed";
        // Nobody chairs: the first request holds the control.
        ann.Raise(MeetingTitle());
        ann.Click(QStringLiteral("CTopDlg"), kControlButton);
    }

    // Ann opens the presentation with the movie's Open button and the file chooser.
    void AnnOpensThePresentation()
    {
        JourneyParticipant& ann = *m_ann;
        ASSERT_TRUE(WaitUntil([&] {
            if (!ClickMovieButton(ann, QStringLiteral("open")))
                return false;
            return WaitUntil([&] { return ann.Rect(QStringLiteral("QFileDialog")).isValid(); }, 1500);
        }, 20000)) << "the Open button brought no file chooser";
        Step(QStringLiteral("Ann chooses the presentation"));
        ann.Type(m_presentation);
        ann.Key("Return");
    }

    // Both boards show `slide` with the counter at `page` of three.
    void BothShow(Slide slide, int page, const QString& step)
    {
        const QString counter = QStringLiteral("%1/3").arg(page);
        for (JourneyParticipant* participant : {m_ann, m_bea}) {
            Slide shown = Slide::None;
            EXPECT_TRUE(WaitUntil([&] {
                shown = SlideOnBoard(*participant, m_display);
                return shown == slide && PageCounter(*participant).endsWith(counter);
            }, 120000)) << participant->Name().toStdString() << "'s board shows " << Name(shown) << ", counter \""
                        << PageCounter(*participant).toStdString() << "\", not " << Name(slide) << " at " << page;
        }
        Step(step, m_bea);
    }

    // Ann turns to the next page with the movie's button.
    void AnnTurnsTo(int page)
    {
        const QString counter = QStringLiteral("%1/3").arg(page);
        ASSERT_TRUE(WaitUntil([&] {
            if (PageCounter(*m_ann).endsWith(counter))
                return true;
            ClickMovieButton(*m_ann, QStringLiteral("next"));
            return WaitUntil([&] { return PageCounter(*m_ann).endsWith(counter); }, 1500);
        }, 10000)) << "Ann's page did not turn to " << page;
    }

    // Cid joins later and finds the document at Ann's page.
    void CidFinds(Slide slide, int page)
    {
        JourneyParticipant& cid = JoinByAddress(QStringLiteral("Cid"), 3);
        cid.Raise(MeetingTitle());
        cid.ClickTab(Text("MRC_WhiteBoard"));
        Slide shown = Slide::None;
        EXPECT_TRUE(WaitUntil([&] {
            shown = SlideOnBoard(cid, m_display);
            return shown == slide && PageCounter(cid).endsWith(QStringLiteral("%1/3").arg(page));
        }, 30000)) << "the late joiner's board shows " << Name(shown) << ", counter \"" << PageCounter(cid).toStdString() << "\"";
        Step(QStringLiteral("Cid joins and finds the page"), &cid);
    }

    QTemporaryDir m_files;
    QString m_presentation;
    JourneyParticipant* m_ann = nullptr;
    JourneyParticipant* m_bea = nullptr;
};

TEST_F(PresentationJourney, APresentationConvertedByThePresenterShowsInStepAndAScreenshotFollows)
{
    AnnAndBeaOnTheirWhiteboards(QString());
    ASSERT_FALSE(HasFailure());
    AnnOpensThePresentation();
    ASSERT_FALSE(HasFailure());
    // Her program asks whether to convert it here, keeping the slides apart.
    ASSERT_TRUE(WaitUntil([&] { return m_ann->ClickButton(QStringLiteral("Yes")); }, 20000))
        << "no question about the presentation: " << m_ann->Output().toStdString();
    BothShow(Slide::Red, 1, QStringLiteral("both show the first slide"));
    ASSERT_FALSE(HasFailure()) << m_ann->Output().toStdString();

    AnnTurnsTo(2);
    BothShow(Slide::Green, 2, QStringLiteral("Bea follows to the second slide"));
    CidFinds(Slide::Green, 2);

    // The last slide, then a cut of it through the movie's screenshot button:
    // the picture goes up as a one-page document that opens for everybody.
    AnnTurnsTo(3);
    BothShow(Slide::Blue, 3, QStringLiteral("the third slide"));
    ASSERT_TRUE(WaitUntil([&] {
        if (!ClickMovieButton(*m_ann, QStringLiteral("screen")))
            return false;
        return WaitUntil([&] { return m_ann->Rect(QStringLiteral("CCatchScreenDlg")).isValid(); }, 1500);
    }, 10000)) << "the screenshot button brought no overlay; windows: " << m_ann->WindowTitles().join(QStringLiteral(", ")).toStdString();
    const QRect board = m_ann->Rect(QStringLiteral("CWBDialog"));
    // Below the slide's title box: only the slide's blue.
    const QRect cut(board.left() + board.width() / 4, board.top() + board.height() * 3 / 5, board.width() / 3, board.height() / 4);
    m_ann->DragFrom(cut.topLeft(), cut.bottomRight());
    Step(QStringLiteral("Ann cuts a piece of the blue slide"));
    ASSERT_TRUE(WaitUntil([&] { return m_ann->ClickButton(Text("rotation_ok")); }, 5000))
        << "the overlay has no OK button";
    for (JourneyParticipant* participant : {m_ann, m_bea}) {
        Slide shown = Slide::None;
        EXPECT_TRUE(WaitUntil([&] {
            shown = SlideOnBoard(*participant, m_display);
            return shown == Slide::Blue && PageCounter(*participant).endsWith(QStringLiteral("1/1"));
        }, 60000)) << participant->Name().toStdString() << "'s board shows " << Name(shown) << ", counter \""
                    << PageCounter(*participant).toStdString() << "\", not the one-page screenshot";
    }
    Step(QStringLiteral("the screenshot opens for Bea"), m_bea);
}

TEST_F(PresentationJourney, WithoutLibreOfficeThePresentationGoesUpWholeAndTheServerConvertsIt)
{
    AnnAndBeaOnTheirWhiteboards(PathWithoutOffice(m_files));
    ASSERT_FALSE(HasFailure());
    AnnOpensThePresentation();
    ASSERT_FALSE(HasFailure());
    BothShow(Slide::Red, 1, QStringLiteral("both show the first slide"));
    ASSERT_FALSE(HasFailure()) << m_ann->Output().toStdString();
    EXPECT_TRUE(m_ann->Output().contains(QStringLiteral("soffice"))) << "no word of the missing converter";
    AnnTurnsTo(2);
    BothShow(Slide::Green, 2, QStringLiteral("Bea follows to the second slide"));
    CidFinds(Slide::Green, 2);
}
