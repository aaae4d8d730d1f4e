// The roll call and the invitations in the real window with the recording
// media client: the attendee's countdown on the bus item and its answer, the
// chairman's result at timer 5, the invite command's two dialogs, the dial
// pad going with the chair and a telephone callee given the floor.

#include "CIMInviteDlg.h"
#include "CInviteDlg.h"
#include "CMakeCallDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CNamedDlg.h"
#include "CNamedResultDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CTopDlg.h"
#include "CUserListDlg.h"
#include "CallsController.h"
#include "ChairedMeetingFixture.h"
#include "LanguageTexts.h"
#include "MessengerLineSender.h"
#include "TestParticipant.h"
#include "TopBarMenus.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Plays the server and the user against a real meeting window. Bus items and invokes go in through
// Send, and the tests then press the buttons or call the tick methods themselves, so no test waits
// for a countdown or the roll call timer to run. What the window did is read from its dialogs,
// from the calls recorded by the media client and, for the invitations, from the clipboard or a
// local socket. Ann is the local user; a test gives her the chair by setting both her user type
// and the session's chairman ID. The product type and the messenger flag live in the global theApp
// and so outlast a single window.
class MeetingRollCallInviteWindowTest : public ChairedMeetingFixture
{
protected:
    // Bob's and Carl's accounts are 46 and 47.
    MeetingRollCallInviteWindowTest() : ChairedMeetingFixture(46, 47) {}

    void TearDown() override
    {
        ChairedMeetingFixture::TearDown();
        // The invite test sets this flag on the global application object. Left on, it would make
        // a later invite take the messenger's contact dialog instead of the link.
        theApp.m_bFromIM = false;
    }

    // Builds the bus item that opens a countdown: the name selects the roll call, the body carries
    // the seconds, and the caller stands in both ID fields. A forged call therefore differs from a
    // real one in nothing but the sender.
    void SendRollCall(uint32_t sender, uint32_t seconds)
    {
        AMFVariant item = AMFVariant::MakeObject();
        item["name"] = "NamedMeetingUser";
        item["senderID"] = sender;
        item["associatedUserID"] = sender;
        item["body"] = seconds;
        Send("Remote_PubMsg", {item});
    }
    // Filters the recorded server calls for roll call answers. An answer travels as a relayed
    // call, with the client function's name at key 1 and the receiver at key 2. The record is read
    // anew each time, so a count covers everything since it was last emptied.
    std::vector<MediaCall> Answers()
    {
        std::vector<MediaCall> answers;
        for (const MediaCall& call : TestMediaClient().ServerCalls("ServerFunc_CallClientFunc")) {
            if (call.Parameters()[1u].AsString() == "ClientFunc_NamedMeetingUserACK")
                answers.push_back(call);
        }
        return answers;
    }
    // Looked up through m_dialog on each use, so it needs an open window and must not be kept as a
    // reference across Open.
    CallsController& Calls() { return *m_dialog->m_pCalls; }
};

TEST_F(MeetingRollCallInviteWindowTest, CountdownOpensOnlyOnTheChairmansCallAndAnswersHim)
{
    struct Case
    {
        const char* what;
        uint32_t sender;
        int productType;
        int annsType;
        bool opens;
    };
    // The own user type decides together with the product type. With product type 1, Bob's valid
    // call opens nothing for type 0 but does for type 2; with product type 0, type 0 is enough.
    const Case cases[] = {
        {"the chairman calls", kBob, 0, 0, true},
        {"an attendee forges the call", kCarl, 0, 0, false},
        {"the own call comes back to the chairman", kAnn, 0, 1, false},
        {"live product: an attendee stays out", kBob, 1, 0, false},
        {"live product: the audience answers", kBob, 1, 2, true},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh window and an empty call record: the first case leaves one
        // answer behind, and the last one again expects none before its click.
        Open();
        // Both types have to be in place before the item is sent, because the countdown is looked
        // for as soon as SendRollCall returns.
        theApp.m_nProductType = c.productType;
        User(kAnn)->SetUserType(c.annsType);
        if (c.annsType == 1)
            m_dialog->m_Session.m_nChairmanID = kAnn;
        SendRollCall(c.sender, 20);
        CNamedDlg* countdown = Calls().Countdown();
        // ASSERT leaves the whole test at the first wrong case, so the cases after it do not run
        // then.
        ASSERT_EQ(countdown != nullptr, c.opens) << c.what;
        if (!countdown)
            continue;
        EXPECT_EQ(countdown->Mode(), CNamedDlg::kCountdown) << c.what;
        EXPECT_FALSE(countdown->isModal()) << c.what << ": the hand-over never waits for the attendee";
        EXPECT_TRUE(Answers().empty()) << c.what;
        // click() runs the button's handler before it returns, so the answer can be counted
        // without turning the event loop. Afterwards the controller holds no countdown, and the
        // pointer must not be used again.
        countdown->GetControl<QPushButton>(IDOK)->click();
        ASSERT_EQ(Answers().size(), 1u) << c.what;
        EXPECT_EQ(Answers().front().Parameters()[2u].AsUInt(), kBob) << c.what << ": to the chairman only";
        // Three parameters are the keys 0, 1 and 2; a payload would be a fourth.
        EXPECT_EQ(Answers().front().Parameters().MapSize(), 3u) << c.what << ": no payload";
        EXPECT_EQ(Calls().Countdown(), nullptr) << c.what;
    }
}

TEST_F(MeetingRollCallInviteWindowTest, OpenCountdownHoldsNoLaterInvokeAndRunsOutWithoutAnswer)
{
    SendRollCall(kBob, 2);
    CNamedDlg* countdown = Calls().Countdown();
    ASSERT_NE(countdown, nullptr);
    // Items and invokes keep coming while the window is open.
    Send("ClientFunc_NamedMeetingUserACK", {kCarl});
    EXPECT_TRUE(User(kCarl)->GetRollCallAnswered());
    // Three ticks for two seconds: the count goes from 2 to 1 to 0, and the third tick closes the
    // window. A fourth would use a window that is gone.
    for (int tick = 0; tick < 3; ++tick)
        countdown->Tick();
    EXPECT_EQ(Calls().Countdown(), nullptr) << "the time ran out";
    EXPECT_TRUE(Answers().empty()) << "nothing is sent when the time runs out";

    // A second call while the first window is open restarts its count: the
    // answer the attendee has still to give is not dropped, and goes once.
    SendRollCall(kBob, 2);
    CNamedDlg* first = Calls().Countdown();
    ASSERT_NE(first, nullptr);
    first->Tick();
    first->Tick();
    // The count stands at 0 here, so the next tick would close the window. The new call sets it to
    // 40, and the two ticks that follow bring it to 38.
    SendRollCall(kBob, 40);
    CNamedDlg* second = Calls().Countdown();
    ASSERT_EQ(second, first) << "one window, still open";
    second->Tick();
    second->Tick();
    ASSERT_EQ(Calls().Countdown(), first) << "the later call's time runs";
    first->GetControl<QPushButton>(IDOK)->click();
    // One answer in all: the first countdown ran out without sending, and the two calls on the
    // second window share this click.
    EXPECT_EQ(Answers().size(), 1u);
}

TEST_F(MeetingRollCallInviteWindowTest, CountdownTakesAClickWhileTheModalMeetingWindowIsNotActive)
{
    // The program runs the meeting window application-modal; another window
    // of the program has the focus when the roll call comes.
    m_dialog->hide();
    // Qt applies a change of modality when a window is shown, hence the hide before and the show
    // after.
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->show();
    QWidget elsewhere;
    elsewhere.setWindowFlags(Qt::Tool);
    elsewhere.show();
    elsewhere.activateWindow();
    // Lets the showing and the change of focus take effect before the roll call arrives.
    QCoreApplication::processEvents();

    SendRollCall(kBob, 20);
    CNamedDlg* countdown = Calls().Countdown();
    ASSERT_NE(countdown, nullptr);
    // The click below goes to the native window behind the dialog, which has to be on the screen
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(countdown));
    // A click as the window system delivers it, which a window blocked by the
    // modal meeting window never gets.
    const QPushButton* ok = countdown->GetControl<QPushButton>(IDOK);
    // Sent to the QWindow rather than to the button, so it passes Qt's check for windows blocked
    // by a modal one; click() on the button would go round that check. The position is the
    // button's centre in the countdown's own coordinates.
    QTest::mouseClick(countdown->windowHandle(), Qt::LeftButton, {}, ok->mapTo(countdown, ok->rect().center()));
    EXPECT_EQ(Answers().size(), 1u) << "the countdown took no click";
    EXPECT_EQ(Calls().Countdown(), nullptr);
}

TEST_F(MeetingRollCallInviteWindowTest, ChairmansReplyTimeShowsTheResultAndEndsTheCall)
{
    User(kAnn)->SetUserType(1);
    m_dialog->m_Session.m_nChairmanID = kAnn;
    const struct
    {
        uint32_t id;
        const char* name;
    } seats[] = {{kAnn, "Ann"}, {kBob, "Bob"}, {kCarl, "Carl"}};
    // The nicknames are what the result rows are compared by, so they are set before the roll call
    // starts.
    for (const auto& seat : seats) {
        User(seat.id)->SetNickName(QString::fromUtf8(seat.name));
        m_dialog->m_Panels.m_pUserListDlg->AddUserRow(User(seat.id), true);
    }
    CTopDlg* bar = m_dialog->m_Panels.m_pTopDlg.get();
    EXPECT_TRUE(bar->HasCommandDialog(TopBarMenus::ID_ROLL_CALL));
    m_dialog->StartRollCall(20);
    ASSERT_EQ(TestMediaClient().ServerCalls("Remote_PubMsg").size(), 1u);
    Send("ClientFunc_NamedMeetingUserACK", {kCarl});
    // Stands for timer 5 firing, so the test need not wait out the 20 seconds.
    m_dialog->OnRollCallTick();

    CNamedResultDlg* result = Calls().Result();
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->isVisible());
    EXPECT_FALSE(result->isModal());
    QTreeWidget* list = result->ResultList();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    QStringList rows;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        rows << list->topLevelItem(row)->text(1) + u'|' + list->topLevelItem(row)->text(2);
    // Sorting makes the check independent of the order of the list; the expected rows are written
    // in alphabetical order for the same reason.
    rows.sort();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Ann|") + g_TBM_label_reported, QStringLiteral("Bob|") + g_TBM_label_noreport,
                                 QStringLiteral("Carl|") + g_TBM_label_reported}))
        << "the chairman counts as present, Carl answered, Bob did not";
    // The tally splits those who reported into invited and not invited. The sum is checked, so it
    // does not matter on which side Ann and Carl fall.
    EXPECT_EQ(result->Tally().ReportedNotInvited() + result->Tally().ReportedInvited(), 2);
    // Ending the call takes its item back off the bus, once and under the name it was published
    // with.
    const auto deleted = TestMediaClient().ServerCalls("Remote_DelMsg");
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted.front().Parameters()[1u]["name"].AsString(), "NamedMeetingUser");
    EXPECT_FALSE(m_dialog->IsTimerRunning(MeetingTimers::TIMER_ROLL_CALL));
    // Close frees the window.
    result->GetControl<QPushButton>(IDCANCEL)->click();
    // The window may outlive the click that closes it, so the controller is polled for up to 5
    // seconds.
    EXPECT_TRUE(WaitUntil([&] { return Calls().Result() == nullptr; }, 5000));
}

TEST_F(MeetingRollCallInviteWindowTest, EveryAnswerGivenInTimeCountsAtTheEdgesOfTheTime)
{
    // The attendee's side: her countdown of 2 s takes an answer until its
    // tick after the count shows 0, a second after the time.
    SendRollCall(kBob, 2);
    CNamedDlg* countdown = Calls().Countdown();
    ASSERT_NE(countdown, nullptr);
    // Two ticks take the count from 2 to 0; the third, which would close the window, is left out.
    countdown->Tick();
    countdown->Tick();
    ASSERT_NE(Calls().Countdown(), nullptr) << "the count shows 0 and the window still takes the answer";
    countdown->GetControl<QPushButton>(IDOK)->click();
    ASSERT_EQ(Answers().size(), 1u);
    EXPECT_EQ(Answers().front().Parameters()[2u].AsUInt(), kBob) << "to the caller";

    // The chairman's side: Ann calls the roll of Ann, Bob and Carl.
    User(kAnn)->SetUserType(1);
    m_dialog->m_Session.m_nChairmanID = kAnn;
    const struct
    {
        uint32_t id;
        const char* name;
    } seats[] = {{kAnn, "Ann"}, {kBob, "Bob"}, {kCarl, "Carl"}};
    for (const auto& seat : seats) {
        User(seat.id)->SetNickName(QString::fromUtf8(seat.name));
        m_dialog->m_Panels.m_pUserListDlg->AddUserRow(User(seat.id), true);
    }
    // Gives the sorted names of those shown as reported. It fetches the result window on each
    // call, because a new roll call may replace it, and gives an empty list when there is none.
    const auto shown = [&] {
        QStringList rows;
        if (CNamedResultDlg* result = Calls().Result()) {
            QTreeWidget* list = result->ResultList();
            for (int row = 0; row < list->topLevelItemCount(); ++row) {
                if (list->topLevelItem(row)->text(2) == g_TBM_label_reported)
                    rows << list->topLevelItem(row)->text(1);
            }
        }
        rows.sort();
        return rows;
    };
    // With 10 seconds the timer's period has to be more than 11 * 1000 = 11000 ms: the attendee's
    // window closes one tick after the time, and the answer still has to travel.
    const int seconds = 10;
    m_dialog->StartRollCall(seconds);
    // Her countdown opens once the call reached her and takes answers until a
    // tick after the time; the answer still has to come back.
    EXPECT_GT(m_dialog->TimerPeriod(MeetingTimers::TIMER_ROLL_CALL), (seconds + 1) * 1000)
        << "the result comes before an attendee's last answer can";

    // Carl answers at the last moment before the result, Bob just after it.
    Send("ClientFunc_NamedMeetingUserACK", {kCarl});
    m_dialog->OnRollCallTick();
    ASSERT_NE(Calls().Result(), nullptr);
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Ann"), QStringLiteral("Carl")}));
    // Bob's answer comes when the result is already open. It has to change his row and the tally
    // from 2 to 3, without adding a fourth row.
    Send("ClientFunc_NamedMeetingUserACK", {kBob});
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Carl")}))
        << "an answer given in time and arriving after the result is lost";
    EXPECT_EQ(Calls().Result()->Tally().ReportedInvited() + Calls().Result()->Tally().ReportedNotInvited(), 3);
    EXPECT_EQ(Calls().Result()->ResultList()->topLevelItemCount(), 3) << "each participant once";

    // A new roll call starts over: the last one's answers count no more, and
    // an answer now counts for it.
    m_dialog->StartRollCall(seconds);
    Send("ClientFunc_NamedMeetingUserACK", {kBob});
    m_dialog->OnRollCallTick();
    // Carl's answer belonged to the first call and is gone. Ann is there as chairman and Bob
    // through his new answer.
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Ann"), QStringLiteral("Bob")}));
}

TEST_F(MeetingRollCallInviteWindowTest, InviteShowsTheLinkWithThePortOrSendsTheChosenContacts)
{
    std::vector<QString> links;
    // The runner takes over the showing of the dialog. DoModal blocks until the dialog ends, so
    // the presses are queued beforehand with a zero timer that fires inside the dialog's own event
    // loop.
    Calls().SetDialogRunner([&](CDialogBase& dialog) {
        auto* invite = dynamic_cast<CInviteDlg*>(&dialog);
        EXPECT_NE(invite, nullptr) << "not started from the messenger: the link";
        QTimer::singleShot(0, &dialog, [&dialog, &links] {
            // Emptied first, so that the text read afterwards can only come from this press of the
            // copy button.
            QApplication::clipboard()->clear();
            dialog.GetControl<QPushButton>(CInviteDlg::IDC_COPY)->click();
            links.push_back(QApplication::clipboard()->text());
            // Ends the modal loop; without it DoModal, and with it the Emit below, would not
            // return.
            dialog.reject();
        });
        return dialog.DoModal();
    });
    m_dialog->m_Panels.m_pTopDlg->m_sigInvite.Emit();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links.front(), QStringLiteral("http://127.0.0.1:%1/52013").arg(Meetingd().HttpPort()));

    // Started from the messenger: its contacts less the own account and
    // those present; each chosen one is one line on the messenger's socket.
    theApp.m_bFromIM = true;
    AMFVariant contacts = AMFVariant::MakeArray();
    // Contacts are matched by account: 45 is Ann's own and 46 is Bob's, who is present, so 60, 61
    // and 62 are left to offer.
    for (const auto& [name, id] : {std::pair{"Ann", 45}, {"Bob", 46}, {"Dora", 60}, {"Eve", 61}, {"Finn", 62}}) {
        AMFVariant contact = AMFVariant::MakeObject();
        contact["nickname"] = name;
        contact["userid"] = std::to_string(id);
        contacts.PushToArray(contact);
    }
    CParticipantManager::GetInstance()->SetIMUserList(contacts);
    QStringList offered;
    Calls().SetDialogRunner([&](CDialogBase& dialog) {
        QTimer::singleShot(0, &dialog, [&dialog, &offered] {
            auto* from = dialog.GetControl<QListWidget>(CIMInviteDlg::IDC_CONTACTS);
            for (int row = 0; row < from->count(); ++row)
                offered << from->item(row)->text();
            // Eve is added before Dora on purpose. The lines are expected as 60 and then 61, which
            // shows that they follow the chosen list and not the order of the clicks.
            for (const char* name : {"Eve", "Dora"}) {
                from->setCurrentItem(from->findItems(QString::fromUtf8(name), Qt::MatchExactly).value(0));
                dialog.GetControl<QPushButton>(CIMInviteDlg::IDC_ADD)->click();
            }
            dialog.GetControl<QPushButton>(IDOK)->click();
        });
        return dialog.DoModal();
    });
    // A socket file left by a run that crashed would make listen fail.
    QLocalServer::removeServer(MessengerLineSender::SocketPath());
    QLocalServer messenger;
    ASSERT_TRUE(messenger.listen(MessengerLineSender::SocketPath())) << messenger.errorString().toStdString();
    QByteArray received;
    QObject::connect(&messenger, &QLocalServer::newConnection, [&] {
        // One signal may stand for several waiting connections, so they are taken until none is
        // left.
        while (QLocalSocket* socket = messenger.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::readyRead, [&received, socket] { received += socket->readAll(); });
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // Data may have arrived before readyRead was connected, and no signal would come for
            // it then.
            received += socket->readAll();
        }
    });
    m_dialog->m_Panels.m_pTopDlg->m_sigInvite.Emit();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Dora"), QStringLiteral("Eve"), QStringLiteral("Finn")}));
    EXPECT_EQ(Calls().LastMessengerLines(), 2);
    // The bytes may come in pieces or over several connections, so the line ends are counted
    // before the text is compared.
    EXPECT_TRUE(WaitUntil([&] { return received.count('\n') >= 2; }, 5000));
    EXPECT_EQ(received, QByteArray("MY_IPC_MESSAGE 60 0\nMY_IPC_MESSAGE 61 0\n")) << "in the chosen list's order";
}

TEST_F(MeetingRollCallInviteWindowTest, DialPadGoesWithTheChairAndACalleeGetsTheFloor)
{
    User(kAnn)->SetUserType(1);
    m_dialog->m_Session.m_nChairmanID = kAnn;
    m_dialog->m_Panels.m_pTopDlg->m_sigPhoneCall.Emit();
    ASSERT_NE(m_dialog->m_pCalls->MakeCallDlg(), nullptr);
    ASSERT_TRUE(m_dialog->m_pCalls->MakeCallDlg()->isVisible());
    // Losing the chair hides the dial pad but keeps the object: MakeCallDlg is still used after
    // it.
    m_dialog->m_Session.OnChairmanChange(kBob);
    EXPECT_FALSE(m_dialog->m_pCalls->MakeCallDlg()->isVisible()) << "the chair is lost";

    struct Case
    {
        const char* what;
        uint32_t id;
        uint32_t kind;
        int floor;
        size_t plays;
    };
    // Kinds 3 and 4 get the floor and have their sound played once on entering; kind 1 gets
    // neither.
    const Case cases[] = {
        {"a telephone callee", 30, 3, 1, 1},
        {"an H.323 terminal", 31, 4, 1, 1},
        {"a computer participant", 32, 1, 0, 0},
    };
    for (const Case& c : cases) {
        // Clears the record, so that each case counts its own PlayAudio and not those of the
        // callees before it.
        TestMediaClient().ClearCalls();
        AMFVariant entry = AMFVariant::MakeObject();
        entry["m_MeetBuddyID"] = c.id;
        entry["m_EnablePresence"] = true;
        entry["m_NickName"] = "0123";
        entry["m_RuntimeType"] = c.kind;
        Send("ClientFunc_UserIn", {entry});
        ASSERT_NE(User(c.id), nullptr) << c.what;
        EXPECT_EQ(User(c.id)->GetPublishedAudio(), c.floor) << c.what;
        const auto plays = TestMediaClient().Operations();
        // std::count gives a signed number; the cast keeps the comparison from mixing signed and
        // unsigned.
        EXPECT_EQ(std::count(plays.begin(), plays.end(), "PlayAudio"), static_cast<long>(c.plays)) << c.what;
    }
}

} // namespace
