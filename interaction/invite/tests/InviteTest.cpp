// Invitations: the link, the contacts offered and the moves between the two
// lists, the dialogs as their users drive them, and the lines the user's
// messenger receives on its local socket.

#include "CIMInviteDlg.h"
#include "CInviteDlg.h"
#include "IMContactList.h"
#include "InviteChoice.h"
#include "InviteLink.h"
#include "MessengerLineSender.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Gives the suite one QApplication, which the dialogs, the clipboard and the socket events need.
class InviteTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!QApplication::instance()) {
            // QApplication keeps a reference to argc and the argv pointers for its whole life, so
            // these must outlive this function. The object is left undeleted, and the instance
            // check avoids creating a second one, which Qt does not allow.
            static int argc = 1;
            static char name[] = "invite";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }

    static QStringList Names(const std::vector<IMContact>& contacts)
    {
        QStringList names;
        for (const IMContact& contact : contacts)
            names << contact.nickname;
        return names;
    }
};

TEST_F(InviteTest, LinkKeepsThePortAndWritesTheSerialAsANumber)
{
    struct Case
    {
        const char* host;
        const char* serial;
        const char* link;
    };
    // The scan stops at the first character that is no digit, so "12ab" gives 12 while "abc" and
    // "" have no digit at all and give 0. The row of nines passes the 32-bit limit at its tenth
    // digit and gives 0 too, not a cut-off number.
    const Case cases[] = {
        {"127.0.0.1:8080", "052013", "http://127.0.0.1:8080/52013"},
        {"meet.example.org", "1001", "http://meet.example.org/1001"},
        {"host:80", "0", "http://host:80/0"},
        {"host", "abc", "http://host/0"},
        {"host", "", "http://host/0"},
        {"host", "12ab", "http://host/12"},
        {"host", "99999999999999999999", "http://host/0"}, // no meeting has such a number
    };
    for (const Case& c : cases)
        EXPECT_EQ(InviteLink::Build(c.host, c.serial), QString::fromUtf8(c.link)) << c.host << " " << c.serial;
}

TEST_F(InviteTest, ContactsFromTheReplySkipBrokenEntries)
{
    AMFVariant list = AMFVariant::MakeArray();
    // Takes the id as a variant, so a case can pass text that is no number.
    const auto add = [&](AMFVariant id, const char* nickname) {
        AMFVariant entry = AMFVariant::MakeObject();
        entry["userid"] = id;
        entry["nickname"] = AMFVariant(nickname);
        list.PushToArray(entry);
    };
    // Only "12" and "34" survive. "x7" fails at its first character, "0" parses but is no valid
    // account, and "" holds no digits.
    add(AMFVariant("12"), "Bea");
    add(AMFVariant("x7"), "broken id");
    add(AMFVariant("0"), "no account");
    add(AMFVariant(""), "empty id");
    add(AMFVariant("34"), "Cid");
    // Dropped by the type check, before any field is looked up.
    list.PushToArray(AMFVariant("not a record"));
    const std::vector<IMContact> expected = {{QStringLiteral("Bea"), 12}, {QStringLiteral("Cid"), 34}};
    EXPECT_EQ(IMContactList::FromReply(list), expected);
    EXPECT_TRUE(IMContactList::FromReply(AMFVariant("oops")).empty());
    EXPECT_TRUE(IMContactList::FromReply(AMFVariant()).empty());
}

TEST_F(InviteTest, OfferedContactsLeaveOutTheLocalAccountAndThosePresent)
{
    const std::vector<IMContact> contacts = {{"Test", 1}, {"Bea", 2}, {"Cid", 3}, {"Dee", 4}};
    struct Case
    {
        const char* name;
        uint32_t local;
        std::vector<uint32_t> present;
        QStringList offered;
    };
    // In the last row neither 9 nor 77 is among the contacts, so the whole list comes back in its
    // input order: Offered filters but does not sort.
    const Case cases[] = {
        {"local and present left out", 1, {1, 3}, {"Bea", "Dee"}},
        {"nobody else present", 1, {1}, {"Bea", "Cid", "Dee"}},
        {"everybody present", 2, {1, 2, 3, 4}, {}},
        {"a stranger present changes nothing", 9, {77}, {"Test", "Bea", "Cid", "Dee"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Names(IMContactList::Offered(contacts, c.local, c.present)), c.offered) << c.name;
}

TEST_F(InviteTest, MovesKeepBothListsSortedAndAContactMovedBackIsOfferedAgain)
{
    InviteChoice choice({{"dee", 4}, {"Bea", 2}, {"cid", 3}, {"Ann", 1}});
    EXPECT_EQ(Names(choice.Offered()), (QStringList{"Ann", "Bea", "cid", "dee"})) << "sorted without case";
    // 99 and -1 are out of range and the second 1 is a duplicate, which leaves rows 1 and 3, Bea
    // and dee. Row 3 is erased before row 1; the other way round, dee would have slipped to row 2
    // and the erase would miss it.
    choice.Choose({3, 1, 1, 99, -1});
    EXPECT_EQ(Names(choice.Offered()), (QStringList{"Ann", "cid"}));
    EXPECT_EQ(Names(choice.Chosen()), (QStringList{"Bea", "dee"}));
    EXPECT_EQ(choice.ChosenIds(), (std::vector<uint32_t>{2, 4}));
    // The index now counts in the chosen list, where 0 is Bea. She returns between Ann and cid, at
    // her sorted place and not at the end.
    choice.Unchoose({0});
    EXPECT_EQ(Names(choice.Offered()), (QStringList{"Ann", "Bea", "cid"}));
    EXPECT_EQ(choice.Offered()[1].userid, 2u) << "the same id comes back";
    EXPECT_EQ(choice.ChosenIds(), (std::vector<uint32_t>{4}));
    choice.Unchoose({0});
    EXPECT_TRUE(choice.ChosenIds().empty());
}

TEST_F(InviteTest, InviteDialogShowsTheLinkReadOnlyAndCopiesIt)
{
    CInviteDlg dialog;
    // The link is set before Create, so the dialog has to keep it until its controls exist.
    dialog.SetInviteLink("127.0.0.1:8080", "052013");
    dialog.Create(nullptr, false);
    auto* link = dialog.GetControl<QLineEdit>(CInviteDlg::IDC_LINK);
    EXPECT_TRUE(link->isReadOnly());
    EXPECT_EQ(link->text(), QStringLiteral("http://127.0.0.1:8080/52013"));
    // Emptied first, so that the text found afterwards can only come from the button.
    QGuiApplication::clipboard()->clear();
    dialog.GetControl<QPushButton>(CInviteDlg::IDC_COPY)->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("http://127.0.0.1:8080/52013"));
}

// A press on a button that takes the focus would take the link's
// selection with it (a line edit drops its selection when it loses the
// focus), and Copy would copy nothing.
TEST_F(InviteTest, CopyByPointerStillCopiesTheWholeLink)
{
    CInviteDlg dialog;
    dialog.SetInviteLink("127.0.0.1:8080", "052013");
    dialog.Create(nullptr, false);
    dialog.show();
    dialog.activateWindow();
    // Activation arrives as an event from the window system, so the loop is given up to 20 rounds
    // of at most 50 ms each and ends early once the window is active.
    for (int i = 0; i < 20 && !dialog.isActiveWindow(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Without an active window no widget has the focus, and the checks below would fail for a
    // reason unrelated to Copy.
    ASSERT_TRUE(dialog.isActiveWindow());
    auto* link = dialog.GetControl<QLineEdit>(CInviteDlg::IDC_LINK);
    ASSERT_TRUE(link->hasFocus());
    ASSERT_TRUE(link->hasSelectedText());
    auto* copy = dialog.GetControl<QPushButton>(CInviteDlg::IDC_COPY);
    // What a mouse press does to the focus before the click.
    if (copy->focusPolicy() & Qt::ClickFocus)
        copy->setFocus(Qt::MouseFocusReason);
    QGuiApplication::clipboard()->clear();
    // click() does not move the focus by itself, which is why the step above imitates that part of
    // a mouse press.
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("http://127.0.0.1:8080/52013"));
}

TEST_F(InviteTest, MessengerDialogMovesByButtonsAndOkGivesTheChosenIds)
{
    CIMInviteDlg dialog;
    // Account 1 is local and 3 is present, which leaves Bea in row 0 and Dee in row 1.
    dialog.SetContacts({{"Test", 1}, {"Bea", 2}, {"Cid", 3}, {"Dee", 4}}, 1, {3});
    dialog.Create(nullptr, false);
    dialog.show();
    auto* contacts = dialog.GetControl<QListWidget>(CIMInviteDlg::IDC_CONTACTS);
    auto* chosen = dialog.GetControl<QListWidget>(CIMInviteDlg::IDC_CHOSEN);
    ASSERT_EQ(contacts->count(), 2);
    contacts->setCurrentRow(1); // Dee
    dialog.GetControl<QPushButton>(CIMInviteDlg::IDC_ADD)->click();
    // With Dee moved away, Bea is the only entry left, so row 0 is the one to select.
    contacts->setCurrentRow(0); // Bea
    dialog.GetControl<QPushButton>(CIMInviteDlg::IDC_ADD)->click();
    EXPECT_EQ(contacts->count(), 0);
    ASSERT_EQ(chosen->count(), 2);
    // Dee was added first, yet Bea stands above her: the chosen list is sorted by name, and the
    // ids checked below follow that order.
    EXPECT_EQ(chosen->item(0)->text(), QStringLiteral("Bea"));
    dialog.GetControl<QPushButton>(IDOK)->click();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(dialog.ChosenIds(), (std::vector<uint32_t>{2, 4}));
}

TEST_F(InviteTest, EachChosenContactReachesTheMessengerAsOneLineInOrder)
{
    EXPECT_EQ(MessengerLineSender::Line(42), QByteArray("MY_IPC_MESSAGE 42 0\n"));
    // Needs a socket path nobody listens on, so it has to run before the server below is started.
    EXPECT_EQ(MessengerLineSender::Send({7, 8}), 0) << "no messenger listening: nothing, no error";

    // On Unix a socket file left behind by a crashed run would make listen fail, so it is removed
    // first.
    QLocalServer::removeServer(MessengerLineSender::SocketPath());
    QLocalServer messenger;
    ASSERT_TRUE(messenger.listen(MessengerLineSender::SocketPath())) << messenger.errorString().toStdString();
    EXPECT_TRUE(MessengerLineSender::SocketPath().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")))
        << "the user's own runtime folder";
    QByteArray received;
    int connections = 0;
    QObject::connect(&messenger, &QLocalServer::newConnection, [&] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QLocalSocket* socket = messenger.nextPendingConnection()) {
            ++connections;
            QObject::connect(socket, &QLocalSocket::readyRead, [&received, socket] { received += socket->readAll(); });
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // Bytes that arrived before readyRead was connected may raise no further signal, so
            // they are read here at once.
            received += socket->readAll();
        }
    });
    // The sender writes while the messenger's loop is not running: the
    // lines wait in the socket until it reads them.
    EXPECT_EQ(MessengerLineSender::Send({7, 8}), 2);
    // Ends as soon as two line ends are in, and gives up after 100 rounds of at most 20 ms each.
    for (int i = 0; i < 100 && received.count('\n') < 2; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(received, QByteArray("MY_IPC_MESSAGE 7 0\nMY_IPC_MESSAGE 8 0\n"));
    EXPECT_EQ(connections, 2) << "one message per contact";
    // No ids means no connection, even with a listener present.
    EXPECT_EQ(MessengerLineSender::Send({}), 0);
}

} // namespace
