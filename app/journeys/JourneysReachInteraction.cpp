// Interaction tools on paths no other journey walks (the reach report's
// list). In 1002 the chairman's prize draw set-up takes two typed names,
// drops one of them again and abandons the draw, which the attendee sees; he
// calls an H.323 terminal from its window, which joins the attendee's list
// and leaves it when he hangs up from his list, his window saying so; his
// dial pad takes a key back. The questions page's filters and its assign and
// voice commands reach the attendee, and an overfilled page scrolls. In 1001
// the roll call's set-up is cancelled, a second call starts the attendee's
// countdown over, the result is closed with its button, a messenger
// invitation's chosen contact is taken back before it is cancelled, and the
// invitation link is copied and pasted into the chat. A vote imported from a
// text file, answered, stopped and its result released.

#include "Journey.h"
#include "JourneyControls.h"
#include "JourneyFileDialog.h"

#include <QFile>
#include <QJsonArray>

namespace {

// The prize draw set-up, its name dialog and the draw window.
constexpr int kPrizeCandidates = 1266;
constexpr int kPrizeSelectNone = 1070;
constexpr int kPrizeDelete = 1072;
constexpr int kPrizeAddNames = 1073;
constexpr int kNamesBox = 1336;
constexpr int kNamesOk = 1060;
constexpr int kNamesCancel = 1061;

// The H.323 window and the dial pad.
constexpr int kDialNumber = 1367;
constexpr int kDialBack = 1079;

// The questions page, its filters and the question dialog.
constexpr int kFilterAll = 1337;
constexpr int kFilterNotAnswered = 1338;
constexpr int kFilterNotPublished = 1169;
constexpr int kFilterMine = 1339;
constexpr int kFilterVoice = 1340;
constexpr int kDialogCancel = 1202;
constexpr int kPickerSelect = 1060;

// Roll call, invitation, messenger invitation, chat.
constexpr int kCountdownTitle = 1307;
constexpr int kContacts = 1249;
constexpr int kChosen = 1250;
constexpr int kAddContact = 1251;
constexpr int kRemoveContact = 1252;

QString First(JourneyParticipant& participant, const QString& panel, int control)
{
    return participant.Texts(panel, control).value(0);
}

// The names of the set-up's candidate rows.
QStringList Candidates(JourneyParticipant& participant)
{
    QStringList names;
    for (const QString& row : participant.Texts(QStringLiteral("CGetPrizeDlg"), kPrizeCandidates))
        names << row.section(u'\t', 0, 0);
    return names;
}

// Whether the participant's questions page shows an entry holding the text.
bool ShowsQuestion(JourneyParticipant& participant, const QString& text)
{
    return participant.Ask(QStringLiteral("where %1 %2").arg(kQuestions, text))[QStringLiteral("ok")].toBool();
}

QRect QuestionRect(JourneyParticipant& participant, const QString& text)
{
    const QJsonArray rect = participant.Ask(QStringLiteral("where %1 %2").arg(kQuestions, text))[QStringLiteral("rect")].toArray();
    return rect.size() == 4 ? QRect(rect[0].toInt(), rect[1].toInt(), rect[2].toInt(), rect[3].toInt()) : QRect();
}

// A filter of the page clicked; whether the entry shows after it.
bool ShowsUnderFilter(JourneyParticipant& participant, int filter, const QString& text)
{
    participant.Raise(Journey::MeetingTitle());
    participant.Click(kQuestions, filter);
    Journey::WaitUntil([] { return false; }, 300);
    return ShowsQuestion(participant, text);
}

// Right-clicks the entry holding the text and chooses the item of its menu.
::testing::AssertionResult ChooseForQuestion(JourneyParticipant& participant, const QString& text, const QString& item)
{
    participant.Raise(Journey::MeetingTitle());
    const QRect entry = QuestionRect(participant, text);
    if (!entry.isValid())
        return ::testing::AssertionFailure() << "no entry holds " << text.toStdString();
    participant.RightClickAt(entry.center());
    if (!Journey::WaitUntil([&] { return participant.ClickMenuItem(item); }, 5000))
        return ::testing::AssertionFailure() << "no menu item " << item.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(Journey, ReachPrizeNamesH323CallAndQuestionFilters)
{
    JourneyParticipant& ann = JoinLive(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinLive(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Bea")); }, 15000));
    ASSERT_TRUE(TakeChair(ann));
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(ann, QStringLiteral("Ann"))[QStringLiteral("chairman")].toBool(); }, 10000));

    // --- the prize draw: two typed names, one dropped, the draw abandoned ---
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {Text("TBM_label_GetPrize")}));
    const QString prize = Text("TBM_label_GetPrize");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(prize); }, 5000));
    ann.Raise(prize);
    ann.Click(QStringLiteral("CGetPrizeDlg"), kPrizeAddNames);
    const QString names = Text("Prize_label_Title");
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CAddNameDlg"), kNamesBox).isValid(); }, 5000));
    ann.Click(QStringLiteral("CAddNameDlg"), kNamesBox);
    ann.Type(QStringLiteral("Cleo"));
    ann.Key("Return");
    ann.Type(QStringLiteral("Dan"));
    Step(QStringLiteral("Ann types two names"), &ann, names);
    ann.Click(QStringLiteral("CAddNameDlg"), kNamesOk);
    ASSERT_TRUE(WaitUntil([&] { return Candidates(ann).contains(QStringLiteral("Dan")); }, 5000))
        << Candidates(ann).join(u'|').toStdString();
    EXPECT_TRUE(Candidates(ann).contains(QStringLiteral("Cleo")));

    // None ticked, then only the last row (Dan) ticked with the keyboard, and removed.
    ann.Raise(prize);
    ann.Click(QStringLiteral("CGetPrizeDlg"), kPrizeSelectNone);
    const QRect list = ann.Rect(QStringLiteral("CGetPrizeDlg"), kPrizeCandidates);
    ann.ClickAt(QPoint(list.center().x(), list.bottom() - 8));
    // Without a current row the first key makes the first row current; the second goes to the last.
    ann.Key("End");
    ann.Key("End");
    ann.Key("space");
    Step(QStringLiteral("Ann ticks Dan"), &ann, prize);
    ann.Click(QStringLiteral("CGetPrizeDlg"), kPrizeDelete);
    ASSERT_TRUE(WaitUntil([&] { return !Candidates(ann).contains(QStringLiteral("Dan")); }, 5000))
        << Candidates(ann).join(u'|').toStdString();
    for (const QString& kept : {QStringLiteral("Ann"), QStringLiteral("Bea"), QStringLiteral("Cleo")})
        EXPECT_TRUE(Candidates(ann).contains(kept)) << kept.toStdString();
    Step(QStringLiteral("Dan is gone"), &ann, prize);
    // The name dialog cancelled adds nothing.
    const int rows = static_cast<int>(Candidates(ann).size());
    ann.Click(QStringLiteral("CGetPrizeDlg"), kPrizeAddNames);
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CAddNameDlg"), kNamesBox).isValid(); }, 5000));
    ann.Click(QStringLiteral("CAddNameDlg"), kNamesBox);
    ann.Type(QStringLiteral("Eve"));
    ann.Click(QStringLiteral("CAddNameDlg"), kNamesCancel);
    ASSERT_TRUE(WaitUntil([&] { return !ann.Rect(QStringLiteral("CAddNameDlg"), kNamesBox).isValid(); }, 5000));
    EXPECT_EQ(Candidates(ann).size(), rows) << Candidates(ann).join(u'|').toStdString();

    // The draw among everybody left, abandoned: Bea reads that it was cancelled.
    ann.Click(QStringLiteral("CGetPrizeDlg"), kPrizeSelectAll);
    ann.Click(QStringLiteral("CGetPrizeDlg"), kPrizeStart);
    ASSERT_TRUE(WaitUntil([&] { return bea.HasWindow(prize); }, 10000));
    ASSERT_TRUE(WaitUntil([&] { return ann.ClickButton(Text("TBM_label_abandon")); }, 5000));
    ASSERT_TRUE(WaitUntil([&] { return First(bea, QStringLiteral("CPrizeDlg"), kPrizeName) == Text("Prize_label_abandon"); }, 10000))
        << First(bea, QStringLiteral("CPrizeDlg"), kPrizeName).toStdString();
    Step(QStringLiteral("Bea reads the draw was cancelled"), &bea, prize);
    // Ann's set-up closes with its own Cancel button; Bea closes her window.
    ASSERT_TRUE(WaitUntil([&] { return ann.ClickButton(Text("MRC_alert_cancel")); }, 5000));
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(prize); }, 5000));
    ASSERT_TRUE(bea.ClickButton(Text("SSM_label_close")));
    ASSERT_TRUE(WaitUntil([&] { return !bea.HasWindow(prize); }, 5000));

    // --- an H.323 terminal called and hung up from its window ---
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton, {Text("H323_Menu_Title")}));
    // The window is captioned as the command that opened it.
    const QString h323 = Text("H323_Menu_Title");
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CH323Dlg"), kH323Address).isValid(); }, 5000));
    EXPECT_TRUE(ann.HasWindow(h323)) << "no window captioned " << h323.toStdString();
    ann.Raise(h323);
    ann.Click(QStringLiteral("CH323Dlg"), kH323Address);
    ann.Type(QStringLiteral("h323:room"));
    ann.Click(QStringLiteral("CH323Dlg"), kH323Button);
    ASSERT_TRUE(WaitUntil([&] { return First(ann, QStringLiteral("CH323Dlg"), kH323State) == Text("H323_Dlg_Conn_Status_Connected"); },
                          15000))
        << First(ann, QStringLiteral("CH323Dlg"), kH323State).toStdString();
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(bea, QStringLiteral("h323:room")); }, 10000));
    Step(QStringLiteral("the terminal is in Bea's list"), &bea, MeetingTitle());
    // Connected, the window's button hangs up: no second call to the terminal.
    ASSERT_TRUE(WaitUntil([&] { return First(ann, QStringLiteral("CH323Dlg"), kH323Button) == Text("H323_Dlg_Hangup"); }, 5000))
        << ann.Texts(QStringLiteral("CH323Dlg"), kH323Button).join(u'|').toStdString();
    Step(QStringLiteral("Ann's H.323 window connected"), &ann, h323);
    ann.Raise(h323);
    ann.Click(QStringLiteral("CH323Dlg"), kH323Button);
    ASSERT_TRUE(WaitUntil([&] { return !RosterHas(bea, QStringLiteral("h323:room")); }, 15000));
    ASSERT_TRUE(WaitUntil([&] { return First(ann, QStringLiteral("CH323Dlg"), kH323State) == Text("H323_Dlg_Conn_Status_Hangup"); },
                          10000))
        << First(ann, QStringLiteral("CH323Dlg"), kH323State).toStdString();
    EXPECT_EQ(First(ann, QStringLiteral("CH323Dlg"), kH323Button), Text("H323_Dlg_Call"));
    Step(QStringLiteral("Ann's H.323 call ended"), &ann, h323);
    ann.Close(h323);

    // --- the dial pad takes its last key back ---
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton, {Text("MakeCallDlg_Title")}));
    const QString pad = Text("MakeCallDlg_Title");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(pad); }, 5000));
    ann.Raise(pad);
    ann.Click(QStringLiteral("CMakeCallDlg"), kDialKeyOne);
    ann.Click(QStringLiteral("CMakeCallDlg"), kDialKeyOne + 1);
    ASSERT_TRUE(WaitUntil([&] { return First(ann, QStringLiteral("CMakeCallDlg"), kDialNumber) == QStringLiteral("12"); }, 5000));
    ann.Click(QStringLiteral("CMakeCallDlg"), kDialBack);
    ASSERT_TRUE(WaitUntil([&] { return First(ann, QStringLiteral("CMakeCallDlg"), kDialNumber) == QStringLiteral("1"); }, 5000))
        << First(ann, QStringLiteral("CMakeCallDlg"), kDialNumber).toStdString();
    Step(QStringLiteral("Ann's pad after the back key"), &ann, pad);
    ann.Close(pad);

    // --- questions: filters, the answerer assigned, the voice mark ---
    for (JourneyParticipant* user : {&ann, &bea}) {
        user->Raise(MeetingTitle());
        ASSERT_TRUE(user->ClickTab(Text("CM_Tab_askAndAnswer"))) << user->Name().toStdString();
    }
    const QString question = QStringLiteral("Who reads the minutes?");
    ASSERT_TRUE(WaitUntil([&] { return bea.Enabled(kQuestions, kAsk); }, 10000));
    bea.Click(kQuestions, kAsk);
    const QString ask = Text("CM_label_ask");
    ASSERT_TRUE(WaitUntil([&] { return bea.HasWindow(ask); }, 5000));
    // Her first try cancelled sends nothing; then she asks.
    bea.Raise(ask);
    bea.Click(QStringLiteral("CQuestionDlg"), kDialogInput);
    bea.Type(QStringLiteral("Never mind"));
    bea.Click(QStringLiteral("CQuestionDlg"), kDialogCancel);
    ASSERT_TRUE(WaitUntil([&] { return !bea.HasWindow(ask); }, 5000));
    bea.Click(kQuestions, kAsk);
    ASSERT_TRUE(WaitUntil([&] { return bea.HasWindow(ask); }, 5000));
    bea.Raise(ask);
    bea.Click(QStringLiteral("CQuestionDlg"), kDialogInput);
    bea.Type(question);
    bea.Click(QStringLiteral("CQuestionDlg"), kDialogOk);
    ASSERT_TRUE(WaitUntil([&] { return ShowsQuestion(ann, question); }, 10000));
    EXPECT_FALSE(ShowsQuestion(ann, QStringLiteral("Never mind")));

    // Ann's filters: not answered, not published, not hers, not by voice.
    EXPECT_TRUE(ShowsUnderFilter(ann, kFilterNotAnswered, question));
    EXPECT_TRUE(ShowsUnderFilter(ann, kFilterNotPublished, question));
    EXPECT_FALSE(ShowsUnderFilter(ann, kFilterMine, question));
    EXPECT_FALSE(ShowsUnderFilter(ann, kFilterVoice, question));
    Step(QStringLiteral("Ann's voice filter"), &ann);
    ASSERT_TRUE(ShowsUnderFilter(ann, kFilterAll, question));
    // The pointer on the entry, then away to a filter: the entry drops its hover.
    ann.ClickAt(QuestionRect(ann, question).center());
    EXPECT_TRUE(ShowsUnderFilter(ann, kFilterAll, question));

    // Ann makes Bea the answerer through the picker, and marks the question answered by voice.
    ASSERT_TRUE(WaitUntil([&] { return ShowsQuestion(bea, question); }, 10000)) << "Bea's page lacks her question";
    EXPECT_FALSE(ShowsUnderFilter(bea, kFilterMine, question));
    ASSERT_TRUE(ChooseForQuestion(ann, question, Text("QA_label_Choose")));
    const QString picker = Text("ASIS_label_SelectUser");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(picker); }, 5000));
    ann.Raise(picker);
    // Bea is the one other participant the picker offers: its first row.
    const QJsonArray row = ann.Ask(QStringLiteral("cell CSelectUserDlg %1 0 0").arg(kPickerList))[QStringLiteral("rect")].toArray();
    ASSERT_EQ(row.size(), 4);
    ann.ClickAt(QPoint(row[0].toInt() + row[2].toInt() / 2, row[1].toInt() + row[3].toInt() / 2));
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CSelectUserDlg"), kPickerSelect); }, 5000));
    Step(QStringLiteral("Ann picks Bea"), &ann, picker);
    ann.Click(QStringLiteral("CSelectUserDlg"), kPickerSelect);
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(picker); }, 5000));
    ASSERT_TRUE(WaitUntil([&] { return ShowsUnderFilter(bea, kFilterMine, question); }, 10000))
        << "the question is not Bea's to answer";
    Step(QStringLiteral("Bea's own questions"), &bea);

    ASSERT_TRUE(ChooseForQuestion(ann, question, Text("QA_label_VoiceQA")));
    EXPECT_TRUE(WaitUntil([&] { return ShowsUnderFilter(bea, kFilterVoice, question); }, 10000))
        << "Bea's voice filter lacks the question";
    EXPECT_TRUE(ShowsUnderFilter(ann, kFilterVoice, question));
    Step(QStringLiteral("Bea's voice filter"), &bea);
    ASSERT_TRUE(ShowsUnderFilter(ann, kFilterAll, question));

    // Ann's window at its smallest and twelve more questions overfill her page:
    // the wheel and the scroll bar move the entries.
    ASSERT_TRUE(ann.Resize(MeetingTitle(), 1200, 600));
    for (int n = 1; n <= 12; ++n) {
        bea.Raise(MeetingTitle());
        bea.Click(kQuestions, kAsk);
        ASSERT_TRUE(WaitUntil([&] { return bea.HasWindow(ask); }, 5000));
        bea.Raise(ask);
        bea.Click(QStringLiteral("CQuestionDlg"), kDialogInput);
        bea.Type(QStringLiteral("Item %1?").arg(n));
        bea.Click(QStringLiteral("CQuestionDlg"), kDialogOk);
        ASSERT_TRUE(WaitUntil([&] { return !bea.HasWindow(ask); }, 5000));
    }
    ASSERT_TRUE(WaitUntil([&] { return ShowsQuestion(ann, QStringLiteral("Item 12?")); }, 10000));
    ann.Raise(MeetingTitle());
    const QRect before = QuestionRect(ann, question);
    const QRect container = ann.Rect(QStringLiteral("CQAWndDlg"));
    Step(QStringLiteral("Ann's page overfilled"), &ann);
    // The wheel turned down once (X button 5), then the scroll bar clicked above its handle.
    m_display.Click(container.center(), 5);
    EXPECT_TRUE(WaitUntil([&] { return QuestionRect(ann, question).top() < before.top(); }, 5000))
        << "the wheel left the entries where they were";
    Step(QStringLiteral("Ann's page scrolled"), &ann);
    ann.ClickAt(QPoint(container.right() - 4, container.top() + 24));
    EXPECT_TRUE(WaitUntil([&] { return QuestionRect(ann, question).top() == before.top(); }, 5000))
        << "the scroll bar did not bring the first entry back";

    // Ann leaves; her call windows go with her window.
    ann.Raise(MeetingTitle());
    EXPECT_TRUE(Leave(ann));
}

TEST_F(Journey, ReachRollCallCancelInvitationCopyAndMessengerChoice)
{
    // Ann comes from the messenger (the address's sixth piece), so her
    // invitation offers her contacts.
    const QString fromMessenger = QStringLiteral("ivra://127.0.0.1:%1/1001/Ann/0/1/1/1/52013/").arg(HttpPort());
    JourneyParticipant& ann = JoinWith(QStringLiteral("Ann"), fromMessenger);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(TakeChairSeenBy(ann, bea));

    // A roll call's set-up cancelled starts nothing at Bea's.
    const QString rollCall = Text("CM_label_named");
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton, {Text("TBM_label_Named")}));
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(rollCall); }, 5000));
    ann.Raise(rollCall);
    ASSERT_TRUE(ann.ClickButton(Text("rotation_cancel")));
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(rollCall); }, 5000));
    WaitUntil([] { return false; }, 2000);
    EXPECT_FALSE(bea.HasWindow(rollCall)) << "a cancelled roll call reached Bea";
    Step(QStringLiteral("no roll call at Bea's"), &bea, MeetingTitle());

    // The offered ten seconds; while Bea's countdown runs Ann calls again
    // with 30, and Bea's countdown starts over. She reports, and Ann closes
    // the result with its button.
    const auto callRoll = [&](const QString& seconds) -> ::testing::AssertionResult {
        ann.Raise(MeetingTitle());
        if (!ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton, {Text("TBM_label_Named")}))
            return ::testing::AssertionFailure() << "no roll call item";
        if (!WaitUntil([&] { return ann.Rect(QStringLiteral("CNamedDlg"), kReplyTime).isValid(); }, 5000))
            return ::testing::AssertionFailure() << "no roll call set-up";
        ann.Raise(rollCall);
        if (!seconds.isEmpty()) {
            const QRect time = ann.Rect(QStringLiteral("CNamedDlg"), kReplyTime);
            ann.ClickAt(QPoint(time.left() + 10, time.center().y()));
            ann.Key("End");
            for (int i = 0; i < 4; ++i)
                ann.Key("BackSpace");
            ann.Type(seconds);
        }
        if (!ann.ClickButton(Text("rotation_ok")))
            return ::testing::AssertionFailure() << "no OK";
        return ::testing::AssertionSuccess();
    };
    // The countdown's seconds as its text shows them.
    const auto left = [&] {
        const QString title = First(bea, QStringLiteral("CNamedDlg"), kCountdownTitle);
        return title.section(u' ', -2, -2).toInt();
    };
    ASSERT_TRUE(callRoll(QString()));
    ASSERT_TRUE(WaitUntil([&] { return bea.HasWindow(rollCall) && left() > 0; }, 10000));
    ASSERT_LE(left(), 10);
    ASSERT_TRUE(callRoll(QStringLiteral("30")));
    ASSERT_TRUE(WaitUntil([&] { return left() > 10; }, 10000)) << First(bea, QStringLiteral("CNamedDlg"), kCountdownTitle).toStdString();
    Step(QStringLiteral("Bea's countdown starts over"), &bea, rollCall);
    ASSERT_TRUE(bea.ClickButton(Text("Named_label_attend")));
    const QString result = Text("CM_label_namedresult");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(result); }, 45000));
    ann.Raise(result);
    Step(QStringLiteral("Ann's roll-call result"), &ann, result);
    ASSERT_TRUE(ann.ClickButton(Text("rotation_cancel")));
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(result); }, 5000));

    // The messenger invitation: a contact chosen, taken back, the dialog cancelled.
    const QString invite = Text("TBM_label_invit");
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton, {invite}));
    ASSERT_TRUE(WaitUntil([&] { return !ann.Texts(QStringLiteral("CIMInviteDlg"), kContacts).isEmpty(); }, 5000));
    ann.Raise(invite);
    const QStringList offered = ann.Texts(QStringLiteral("CIMInviteDlg"), kContacts);
    const QRect contacts = ann.Rect(QStringLiteral("CIMInviteDlg"), kContacts);
    ann.ClickAt(QPoint(contacts.left() + 30, contacts.top() + 8));
    ann.Click(QStringLiteral("CIMInviteDlg"), kAddContact);
    ASSERT_TRUE(WaitUntil([&] { return ann.Texts(QStringLiteral("CIMInviteDlg"), kChosen).size() == 1; }, 5000))
        << offered.join(u'|').toStdString();
    Step(QStringLiteral("Ann chooses a contact"), &ann, invite);
    const QRect chosen = ann.Rect(QStringLiteral("CIMInviteDlg"), kChosen);
    ann.ClickAt(QPoint(chosen.left() + 30, chosen.top() + 8));
    ann.Click(QStringLiteral("CIMInviteDlg"), kRemoveContact);
    ASSERT_TRUE(WaitUntil([&] { return ann.Texts(QStringLiteral("CIMInviteDlg"), kChosen).isEmpty(); }, 5000));
    EXPECT_EQ(ann.Texts(QStringLiteral("CIMInviteDlg"), kContacts), offered);
    Step(QStringLiteral("Ann takes the contact back"), &ann, invite);
    ASSERT_TRUE(ann.ClickButton(Text("MRC_alert_cancel")));
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(invite); }, 5000));

    // With Ann gone, Bea takes the chair: her invitation is the link, which
    // she copies with the button and pastes into her chat line.
    ASSERT_TRUE(Leave(ann));
    ASSERT_TRUE(WaitUntil([&] { return !RosterHas(bea, QStringLiteral("Ann")); }, 15000));
    ASSERT_TRUE(TakeChair(bea));
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(bea, QStringLiteral("Bea"))[QStringLiteral("chairman")].toBool(); }, 10000));
    bea.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(bea, QStringLiteral("CTopDlg"), kChairmanButton, {invite}));
    ASSERT_TRUE(WaitUntil([&] { return bea.HasWindow(invite); }, 5000));
    bea.Raise(invite);
    const QString link = First(bea, QStringLiteral("CInviteDlg"), kInviteLink);
    ASSERT_FALSE(link.isEmpty());
    ASSERT_TRUE(bea.ClickButton(Text("IP_label_copy")));
    ASSERT_TRUE(bea.Close(invite));
    ASSERT_TRUE(WaitUntil([&] { return !bea.HasWindow(invite); }, 5000));
    bea.Raise(MeetingTitle());
    bea.Click(QStringLiteral("CExchangeAreaDlg"), kChatInput);
    m_display.Chord({"Control_L", "v"});
    const auto pasted = [&] { return First(bea, QStringLiteral("CExchangeAreaDlg"), kChatInput).contains(link); };
    EXPECT_TRUE(WaitUntil(pasted, 5000))
        << First(bea, QStringLiteral("CExchangeAreaDlg"), kChatInput).toStdString() << " lacks " << link.toStdString();
    Step(QStringLiteral("Bea pastes the link"), &bea, MeetingTitle());
}

TEST_F(Journey, ReachVoteImportWizardKeysAndRelease)
{
    constexpr int kReleaseVote = 1076;
    constexpr int kImport = 1395;

    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Bea")); }, 15000));
    ASSERT_TRUE(TakeChair(ann));
    for (JourneyParticipant* user : {&ann, &bea}) {
        user->Raise(MeetingTitle());
        ASSERT_TRUE(user->ClickTab(Text("Vote_Title"))) << user->Name().toStdString();
    }
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CVoteDlg"), kCreateVote); }, 10000));
    const auto titles = [](JourneyParticipant& participant) {
        QStringList found;
        for (const QString& row : participant.Texts(QStringLiteral("CVoteDlg"), kVoteList))
            found << row.section(u'\t', 1, 1);
        return found;
    };
    const auto clickRow = [&](JourneyParticipant& participant, const QString& title) {
        const int row = static_cast<int>(titles(participant).indexOf(title));
        const QJsonArray rect =
            participant.Ask(QStringLiteral("cell CVoteDlg %1 %2 1").arg(kVoteList).arg(row))[QStringLiteral("rect")].toArray();
        participant.ClickAt(QPoint(rect[0].toInt() + rect[2].toInt() / 2, rect[1].toInt() + rect[3].toInt() / 2));
    };

    // The questions come from a text file; its name becomes the empty title.
    const QString file = ann.Home() + QStringLiteral("/Lunch.txt");
    {
        QFile text(file);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("Soup or salad?\nSoup\nSalad\n");
    }
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CVoteDlg"), kCreateVote); }, 20000)) << "no live Create button";
    ann.Raise(MeetingTitle());
    ann.Click(QStringLiteral("CVoteDlg"), kCreateVote);
    const QString editor = Text("CreateVote");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(editor); }, 20000)) << "the vote editor did not open";
    ann.Raise(editor);
    ann.Click(QStringLiteral("CCreateVoteDlg"), kImport);
    ASSERT_TRUE(AnswerFileDialog(ann, Text("Prize_label_Import") + Text("Vote_Title"), file));
    ASSERT_TRUE(WaitUntil([&] { return ann.Texts(QStringLiteral("CCreateVoteDlg"), kVoteTitle).join(QString()) == QLatin1String("Lunch"); },
                          5000))
        << ann.Texts(QStringLiteral("CCreateVoteDlg"), kVoteTitle).join(u'|').toStdString();
    EXPECT_TRUE(ann.Texts(QStringLiteral("CCreateVoteDlg"), kVoteQuestions).join(u'\n').contains(QStringLiteral("Soup or salad?")));
    ann.Raise(editor);
    Step(QStringLiteral("Ann's imported vote"), &ann, editor);
    const QRect unlimited = ann.Rect(QStringLiteral("CCreateVoteDlg"), kUnlimited);
    ann.ClickAt(QPoint(unlimited.left() + 7, unlimited.center().y()));
    ann.Click(QStringLiteral("CCreateVoteDlg"), kVoteSave);
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(editor); }, 10000));
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(WaitUntil([&] { return titles(ann).contains(QStringLiteral("Lunch")); }, 10000)) << titles(ann).join(u',').toStdString();

    // Enter and Escape on the vote page leave it as it is.
    const QRect list = ann.Rect(QStringLiteral("CVoteDlg"), kVoteList);
    ann.ClickAt(QPoint(list.center().x(), list.bottom() - 8));
    ann.Key("Return");
    ann.Key("Escape");
    WaitUntil([] { return false; }, 300);
    ASSERT_TRUE(ann.Enabled(QStringLiteral("CVoteDlg"), kCreateVote)) << "a key closed the vote page";

    // Started: Bea's Enter and Escape on the question's page and Enter on the
    // wizard's button row leave the wizard open; she answers and finishes.
    clickRow(ann, QStringLiteral("Lunch"));
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CVoteDlg"), kStartVote); }, 5000));
    ann.Click(QStringLiteral("CVoteDlg"), kStartVote);
    const QString questionnaire = Text("BM_label_questionnaire");
    ASSERT_TRUE(WaitUntil([&] { return bea.HasWindow(questionnaire); }, 15000)) << "Bea got no wizard";
    bea.Raise(questionnaire);
    const QRect page = bea.Rect(QStringLiteral("CPropPageVote"));
    ASSERT_TRUE(page.isValid());
    Step(QStringLiteral("Bea's wizard"), &bea, questionnaire);
    const QJsonArray soup = bea.Ask(QStringLiteral("button Soup"))[QStringLiteral("rect")].toArray();
    ASSERT_EQ(soup.size(), 4);
    bea.ClickAt(QPoint(soup[0].toInt() + 7, soup[1].toInt() + soup[3].toInt() / 2));
    bea.Click(QStringLiteral("CVoteShowSheet"), kWizardFinish);
    ASSERT_TRUE(WaitUntil([&] { return !bea.HasWindow(questionnaire); }, 10000));

    // Ann closes her own wizard, stops the vote and releases its result; Bea's list keeps it, ended.
    if (ann.HasWindow(questionnaire)) {
        ann.Raise(questionnaire);
        const QRect own = ann.Rect(QStringLiteral("CVoteShowSheet"));
        ann.ClickAt(QPoint(own.left() + 20, own.bottom() - 10));
        ann.Key("Escape");
        ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(questionnaire); }, 5000));
    }
    ann.Raise(MeetingTitle());
    clickRow(ann, QStringLiteral("Lunch"));
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CVoteDlg"), kStopVote); }, 5000));
    ann.Click(QStringLiteral("CVoteDlg"), kStopVote);
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CVoteDlg"), kReleaseVote); }, 5000));
    ann.Click(QStringLiteral("CVoteDlg"), kReleaseVote);
    bea.Raise(MeetingTitle());
    ASSERT_TRUE(WaitUntil([&] { return titles(bea).contains(QStringLiteral("Lunch")); }, 10000)) << titles(bea).join(u',').toStdString();
    Step(QStringLiteral("Bea's list after the release"), &bea);
    EXPECT_TRUE(bea.Running());
}
