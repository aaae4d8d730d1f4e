// The whiteboard page with its real movie, served by meetingd and run in
// WebEngine: the calls made before the movie is ready reach it in order, a
// stroke drawn in the movie leaves as one change record, a peer's change
// shows and a damaged one does not, and the maximised mode comes and goes.

#include "CShockwaveflash1.h"
#include "CWBDialog.h"
#include "FlashXml.h"
#include "IWhiteboardOutbox.h"
#include "MeetingdProcess.h"
#include "TempDir.h"
#include "WebEngineTestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Generous: the first page load starts the whole browser engine.
constexpr int kLoadWaitMs = 60000;

// Stands in for the sending side of the board: page numbers and change records are kept for the
// tests to count, the other calls are dropped.
class RecordingOutbox : public IWhiteboardOutbox
{
public:
    std::vector<AMFVariant> changes;
    std::vector<int> pages;

    void PublishPage(const AMFVariant& document) override { pages.push_back(document["m_curPageNum"].AsInt()); }
    void PublishZoom(unsigned int, double) override {}
    void SendChange(const AMFVariant& record) override { changes.push_back(record); }
    void SendLaser(const AMFVariant&) override {}
    void PublishMediaState(unsigned int, const std::string&, double, bool) override {}
    void SendScroll(double, double) override {}
    void PublishStep(int, int) override {}
};

// CallFlash takes its arguments as one array, so even a single argument is wrapped:
// Args({Whiteboard(1)}) is an array of one document.
AMFVariant Args(std::initializer_list<AMFVariant> values)
{
    AMFVariant args = AMFVariant::MakeArray();
    for (const AMFVariant& value : values)
        args.PushToArray(value);
    return args;
}

// The page count equals the current page, so the page shown is the last one: Whiteboard(2) is a
// document of two pages with the second on show.
AMFVariant Whiteboard(int page)
{
    AMFVariant document = AMFVariant::MakeObject();
    document["m_FileID"] = 0;
    document["m_DocType"] = 1;
    document["m_FileType"] = ".baiban";
    document["m_PageCount"] = page;
    document["m_NewFileName"] = "";
    document["m_curPageNum"] = page;
    return document;
}

// A text shape as a peer would send it. It is placed on page 2, the page the stroke test has on
// show when it passes the record in.
AMFVariant Shape(const char* id, const std::string& text)
{
    AMFVariant record = AMFVariant::MakeObject();
    record["eventType"] = "shapeAdd";
    record["m_FileID"] = 0;
    record["m_curPageNum"] = 2;
    record["shapeID"] = id;
    record["shape"]["kind"] = "text";
    record["shape"]["colour"] = 255;
    record["shape"]["width"] = 3;
    record["shape"]["points"] = Args({AMFVariant(100), AMFVariant(200)});
    record["shape"]["text"] = text;
    return record;
}

// Each test gets its own folder, server and dialog. The fixture is a signal receiver so that a
// dialog's m_sigRestored can be connected to it.
class CWBDialogTest : public ::testing::Test, public CSignalReceiver
{
protected:
    // The order matters: the web engine is prepared before any dialog exists, and the port goes
    // into the address only after the server has started. A failed ASSERT here keeps the test body
    // from running.
    void SetUp() override
    {
        WebEngineTestEnvironment::Ensure();
        m_server = std::make_unique<MeetingdProcess>(QString::fromStdString((m_dir.Path() / "meetingd.db").string()));
        ASSERT_TRUE(m_server->Start());
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(m_server->HttpPort());
        m_dialog = std::make_unique<CWBDialog>(base, &m_outbox);
        ASSERT_TRUE(m_dialog->Create(nullptr, false));
        m_dialog->resize(640, 480);
        m_dialog->show();
    }

    // Asks the movie for a number. The parse result is not checked, so an answer that cannot be
    // read gives the number of an untouched AMFVariant.
    int Answer(const std::string& name, const AMFVariant& args = AMFVariant())
    {
        AMFVariant value;
        ParseFlashValue(m_dialog->CallFlash(name, args), value);
        return value.AsInt();
    }

public:
    // Public because each TEST_F body is a derived class, and C++ does not let it form
    // &CWBDialogTest::OnRestored from a protected member.
    void OnRestored() { ++m_restored; }

protected:

    // Members are destroyed in reverse order: the dialog goes first, then the outbox it points to,
    // then the server, and last the folder that holds the server's database. Keep this order when
    // adding members.
    TempDir m_dir;
    std::unique_ptr<MeetingdProcess> m_server;
    RecordingOutbox m_outbox;
    std::unique_ptr<CWBDialog> m_dialog;
    int m_restored = 0;
};

// One long run over a single loaded movie: each stage relies on the page and the shapes the stage
// before it left, so stages cannot be reordered freely.
TEST_F(CWBDialogTest, CallsWaitForTheMovieAndAStrokeLeavesAsOneChange)
{
    // An empty answer is what a queued call gives; the movie has not loaded yet.
    EXPECT_EQ(m_dialog->CallFlash("InitWB", Args({AMFVariant("1001"), AMFVariant(7u), AMFVariant("Ann"), AMFVariant(""),
                                                  AMFVariant(false), AMFVariant("en_US")})),
              "");
    EXPECT_NE(m_dialog->ScreenshotShortcut(), nullptr) << "made when InitWB is called, even queued";
    m_dialog->CallFlash("ShowPage", Args({Whiteboard(1)}));
    m_dialog->CallFlash("ShowPage", Args({Whiteboard(2)}));
    m_dialog->CallFlash("ControlStatusChange", Args({AMFVariant(1u)}));
    // InitWB, two ShowPage calls and ControlStatusChange.
    EXPECT_EQ(m_dialog->PendingCalls(), 4u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_dialog->IsReady(); }, kLoadWaitMs));
    // Four calls a tick apart: each answered at once, none waiting for a
    // movie that is still inside its own call to the host.
    QElapsedTimer replay;
    // Started after the movie is ready, so the slow page load does not count towards the limit.
    replay.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_dialog->PendingCalls() == 0; }, 10000));
    EXPECT_LT(replay.elapsed(), 2500);

    AMFVariant page;
    // Asked only once the queue is empty: a call that is still queued returns an empty string,
    // from which no page could be read.
    ASSERT_TRUE(ParseFlashValue(m_dialog->CallFlash("GetCurPage", AMFVariant()), page));
    EXPECT_EQ(page["m_curPageNum"].AsInt(), 2) << "the later ShowPage came last";

    // The window's paging key while the movie has the keyboard: the movie
    // turned the page on that key itself, so the window's call turns none.
    auto* movieView = m_dialog->Flash()->findChild<QWebEngineView*>();
    ASSERT_NE(movieView, nullptr);
    QApplication::setActiveWindow(m_dialog.get());
    // A web engine view hands keyboard focus to an inner widget, its focus proxy. Comparing
    // focusWidget() with the view itself would then fail.
    QWidget* keyboard = movieView->focusProxy() ? movieView->focusProxy() : movieView;
    keyboard->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == keyboard; }, 5000));
    m_dialog->CallFlash("OnPageUP", AMFVariant());
    ASSERT_TRUE(ParseFlashValue(m_dialog->CallFlash("GetCurPage", AMFVariant()), page));
    EXPECT_EQ(page["m_curPageNum"].AsInt(), 2) << "one key press turned the page twice";
    // With the focus gone the same call does turn the page, from 2 to 1.
    keyboard->clearFocus();
    m_dialog->CallFlash("OnPageUP", AMFVariant());
    ASSERT_TRUE(ParseFlashValue(m_dialog->CallFlash("GetCurPage", AMFVariant()), page));
    EXPECT_EQ(page["m_curPageNum"].AsInt(), 1) << "the window's key reaches the movie without the keyboard";
    // Back to page 2, where the stroke below is expected and where the peer's shapes belong.
    m_dialog->CallFlash("ShowPage", Args({Whiteboard(2)}));

    auto* view = m_dialog->Flash()->findChild<QWebEngineView*>();
    ASSERT_NE(view, nullptr);
    // Draws by pointer events sent inside the page, with positions counted from the board's
    // corner: down at 10,10, moves to 40,30 and 80,60, up at the last place.
    view->page()->runJavaScript(QStringLiteral(
        "(function () { var b = document.getElementById('board'); var r = b.getBoundingClientRect();"
        " function e(type, x, y) { b.dispatchEvent(new PointerEvent(type, {pointerId: 9, bubbles: true,"
        "   clientX: r.left + x, clientY: r.top + y})); }"
        " e('pointerdown', 10, 10); e('pointermove', 40, 30); e('pointermove', 80, 60); e('pointerup', 80, 60); })();"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_outbox.changes.empty(); }, 10000));
    // The wait above ends at the first record. This pause gives a second one from the same stroke
    // time to arrive and fail the count.
    QTest::qWait(300);
    ASSERT_EQ(m_outbox.changes.size(), 1u);
    // Refers into the outbox's vector, so it holds only until another SendChange makes the vector
    // grow.
    const AMFVariant& change = m_outbox.changes[0];
    EXPECT_EQ(change["eventType"].AsString(), "shapeAdd");
    EXPECT_EQ(change["m_curPageNum"].AsInt(), 2);
    EXPECT_EQ(change["shape"]["kind"].AsString(), "pen");
    // COLORREF keeps red in the lowest byte, so pure red is 0x0000FF, which is 255.
    EXPECT_EQ(change["shape"]["colour"].AsInt(), 255) << "red as COLORREF";
    // The points are a flat list of x and y: three places make six numbers, and the release may
    // add its own.
    EXPECT_GE(change["shape"]["points"].MapSize(), 6u);
    EXPECT_EQ(Answer("ShapeCount"), 1);

    // A peer's change shows; markup stays text, an oversized record is ignored.
    // The host's calls (a server message runs them) return at once without
    // running the event loop, which would run the next message inside them.
    bool eventLoopRan = false;
    // A zero timer fires as soon as the event loop runs. The flag is checked before the next
    // Answer, so it speaks for these two calls alone.
    QTimer::singleShot(0, [&] { eventLoopRan = true; });
    EXPECT_EQ(m_dialog->CallFlash("OnShapeChange", Args({Shape("peer-1", "<img src=x onerror=alert(1)>")})), "");
    EXPECT_EQ(m_dialog->CallFlash("ControlStatusChange", Args({AMFVariant(1u)})), "");
    EXPECT_FALSE(eventLoopRan) << "a call into the movie waited for it";
    EXPECT_EQ(Answer("ShapeCount"), 2);
    // The count stays at two: the stroke and peer-1.
    m_dialog->CallFlash("OnShapeChange", Args({Shape("peer-2", std::string(5000, 'x'))}));
    EXPECT_EQ(Answer("ShapeCount"), 2);
    // Starts as true, so the wait ends only when the script has answered that there are no images.
    // If no answer comes, the check fails instead of passing by default.
    bool markup = true;
    view->page()->runJavaScript(QStringLiteral("document.getElementsByTagName('img').length"),
                                [&markup](const QVariant& v) { markup = v.toInt() != 0; });
    QTest::qWaitFor([&] { return !markup; }, 5000);
    EXPECT_FALSE(markup);
}

// Uses a dialog of its own, a child of `area`, because the fixture's dialog has no parent to
// return to. Nothing here waits for a movie, so the address need not lead to a server.
TEST_F(CWBDialogTest, MaximisedAndBackIntoItsParent)
{
    QWidget area;
    area.resize(800, 600);
    CWBDialog dialog(QStringLiteral("http://127.0.0.1:1"), nullptr, &area);
    ASSERT_TRUE(dialog.Create(&area));
    area.show();
    dialog.m_sigRestored.Connect(this, &CWBDialogTest::OnRestored);

    // The first toggle takes the dialog out of its parent as a window of its own; the second puts
    // it back and gives the first restored signal.
    dialog.ToggleMaximised();
    EXPECT_TRUE(dialog.IsMaximised());
    EXPECT_TRUE(dialog.isWindow());
    dialog.ToggleMaximised();
    EXPECT_FALSE(dialog.isWindow());
    EXPECT_EQ(dialog.parentWidget(), &area);
    EXPECT_EQ(m_restored, 1);

    dialog.ToggleMaximised();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the state can be checked at once.
    QApplication::sendEvent(&dialog, &escape);
    EXPECT_FALSE(dialog.IsMaximised());
    EXPECT_EQ(dialog.parentWidget(), &area);
    EXPECT_TRUE(dialog.isVisible()) << "Escape never closes the page";
    EXPECT_EQ(m_restored, 2);
    // Already back in its parent, so this Escape must leave the count at two: one from the second
    // toggle, one from the first Escape.
    QApplication::sendEvent(&dialog, &escape);
    EXPECT_EQ(m_restored, 2) << "nothing to restore";
}

// Follows full screen through the real movie in both directions: a click in the page reaches the
// dialog, and the dialog's state comes back as the button's text.
TEST_F(CWBDialogTest, EscapeInTheMovieLeavesFullScreenAndTheButtonSaysSo)
{
    m_dialog->CallFlash("InitWB", Args({AMFVariant("1001"), AMFVariant(7u), AMFVariant("Ann"), AMFVariant(""),
                                        AMFVariant(false), AMFVariant("en_US")}));
    // An empty queue as well as a ready movie means InitWB has been handed over, and with it the
    // language of the button's text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_dialog->IsReady() && m_dialog->PendingCalls() == 0; }, kLoadWaitMs));
    auto* view = m_dialog->Flash()->findChild<QWebEngineView*>();
    ASSERT_NE(view, nullptr);
    // The script's result comes later through a callback, so this runs the event loop until it is
    // there. Without an answer in five seconds the text is empty, which matches neither label.
    auto buttonText = [&] {
        QString text;
        bool done = false;
        view->page()->runJavaScript(QStringLiteral("document.getElementById('max').textContent"),
                                    [&](const QVariant& v) {
                                        text = v.toString();
                                        done = true;
                                    });
        QTest::qWaitFor([&] { return done; }, 5000);
        return text;
    };
    EXPECT_EQ(buttonText(), QStringLiteral("Full screen"));

    // The movie's button, as the user presses it.
    view->page()->runJavaScript(QStringLiteral("document.getElementById('max').click()"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_dialog->IsMaximised(); }, 10000));
    // Waited for separately, because the label in the page may change later than the dialog's own
    // state.
    EXPECT_TRUE(QTest::qWaitFor([&] { return buttonText() == QStringLiteral("Exit full screen"); }, 10000))
        << buttonText().toStdString();

    // Escape while the movie has the keyboard.
    QApplication::setActiveWindow(m_dialog.get());
    QWidget* keyboard = view->focusProxy() ? view->focusProxy() : view;
    keyboard->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == keyboard; }, 5000));
    // The key goes to the widget inside the web view, not to the dialog as in the test above, so
    // it also covers the way from the movie's widget to the dialog.
    QTest::keyClick(keyboard, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_dialog->IsMaximised(); }, 5000)) << "Escape left the board full screen";
    EXPECT_TRUE(m_dialog->isVisible());
    // Back in its place (the data area lays its page out again on m_sigRestored;
    // this dialog has no data area: the test sizes it).
    m_dialog->resize(640, 480);
    EXPECT_TRUE(QTest::qWaitFor([&] { return buttonText() == QStringLiteral("Full screen"); }, 10000))
        << buttonText().toStdString();
}

// Needs no loaded movie: the shortcut is made during the InitWB call itself, even with an empty
// argument list.
TEST_F(CWBDialogTest, TheScreenshotKeyRunsOneToolAndOnlyWithTheRight)
{
    CWBDialog dialog(QStringLiteral("http://127.0.0.1:1"), nullptr);
    ASSERT_TRUE(dialog.Create(nullptr, false));
    EXPECT_EQ(dialog.ScreenshotShortcut(), nullptr) << "no key before the whiteboard starts";
    dialog.CallFlash("InitWB", AMFVariant::MakeArray());
    QShortcut* key = dialog.ScreenshotShortcut();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->context(), Qt::ApplicationShortcut) << "inside the program only, no system-wide hook";
    EXPECT_EQ(key->key(), QKeySequence(QStringLiteral("Ctrl+Alt+A")));

    bool allowed = false;
    int runs = 0;
    // Both functions capture by reference, so changing `allowed` later takes effect without
    // setting the tool again: the right is asked for at each key press. The tool emits the key's
    // signal from inside itself, which would recurse without end if the dialog did not hold back a
    // second run.
    dialog.SetScreenshotTool([&allowed] { return allowed; }, [&] {
        ++runs;
        // The key pressed again while the tool runs opens no second one.
        Q_EMIT key->activated();
    });
    Q_EMIT key->activated();
    EXPECT_EQ(runs, 0) << "without the upload right";
    allowed = true;
    Q_EMIT key->activated();
    EXPECT_EQ(runs, 1);
    Q_EMIT key->activated();
    EXPECT_EQ(runs, 2) << "the tool may run again once it has closed";
}

} // namespace
