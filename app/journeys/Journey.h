#pragma once
// A journey: what a user does with the built program, step by step, on a
// display of its own against a meetingd of its own. Each step leaves a
// picture of the screen in build/journeys/<journey>/<nn>-<step>.png; a
// journey that fails names its last step and picture.

#include "JourneyDisplay.h"
#include "JourneyParticipant.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

class MeetingdProcess;
class QTemporaryDir;

class Journey : public ::testing::Test
{
public:
    // How long a program may take to end once its meeting window has closed
    // (scaled by TESSALY_TEST_TIME_SCALE).
    static constexpr int kEndAfterWindowMs = 8000;
    // The share of an area of the screen within a few steps of a colour.
    static double ShareOfColour(const QImage& screen, const QRect& area, QRgb colour);
    // A 320x240 picture of one colour saved as "me.bmp" in folder (a participant's
    // own picture); its path, empty when it could not be written.
    static QString WritePlainPicture(const QString& folder, QRgb colour);
    // Polls until done() or the limit (scaled by TESSALY_TEST_TIME_SCALE).
    static bool WaitUntil(const std::function<bool()>& done, int limitMs);
    // The language file's text for a key ("en_US" and the other three locales).
    static QString Text(const char* key, const QString& locale = QStringLiteral("en_US"));
    // The meeting window's title in English.
    static QString MeetingTitle() { return Text("Caption_MeetingDlg_Caption"); }
    // The participant list holds a row of that name; the row (name, user,
    // chairman, audio, video, operate, rect), empty when none.
    static bool RosterHas(JourneyParticipant& participant, const QString& name);
    // A test-pattern video of that many seconds (MPEG-4, 320x240) made by ffmpeg at `path`.
    static bool MakeTestVideo(const QString& path, int seconds);
    static QJsonObject RosterRow(JourneyParticipant& participant, const QString& name);
    // Clicks a bar's button, then the items of the menus it opens, in order.
    static ::testing::AssertionResult ChooseFromMenu(JourneyParticipant& participant, const QString& panel, int button,
                                                     const QStringList& items);
    // Asks for the chair from the top bar with the demo meetings' password.
    static ::testing::AssertionResult TakeChair(JourneyParticipant& participant);
    // Right-clicks the participant's row in the list, then the item of its menu.
    static ::testing::AssertionResult ChooseForParticipant(JourneyParticipant& participant, const QString& name,
                                                           const QString& item);
    // Applies for the chair through the top bar and gives the password; the
    // chair comes when the server takes it.
    static ::testing::AssertionResult TakeChair(JourneyParticipant& participant, const QString& password);
    // The chairman-to-be waits for the other in his list, takes the chair,
    // and the other's list shows him as chairman.
    static ::testing::AssertionResult TakeChairSeenBy(JourneyParticipant& chairman, JourneyParticipant& other);

protected:
    Journey();
    ~Journey() override;
    void SetUp() override;
    void TearDown() override;

    // A new participant on the journey's display (not started yet).
    JourneyParticipant& Participant(const QString& name);
    // The program joined to a meeting by its address, as the README's
    // second participant does; waits until its meeting window shows.
    JourneyParticipant& JoinByAddress(const QString& name, int account, const QString& meeting = QStringLiteral("1001"),
                                      const QString& locale = QString());
    JourneyParticipant& JoinWith(const QString& name, const QString& address, const QString& locale = QString());
    // The live demo meeting 1002, whose address carries its own serial.
    JourneyParticipant& JoinLive(const QString& name, int account);
    // "ivra://127.0.0.1:<port>/<meeting>/<name>/0/0/<account>/1/52013/".
    QString Address(const QString& meeting, const QString& name, int account) const;
    // The second participant's address as the README writes it, with the
    // port its command reads from build/demo/http-port filled in; empty when
    // the README has no such command.
    QString ReadmeSecondParticipantAddress() const;
    quint16 HttpPort() const;
    quint16 RtmpPort() const;
    // The running meetingd's database file, for a journey that seeds a row of its own.
    QString MeetingdDatabase() const;
    // Ends the server without warning anyone.
    void KillMeetingd();
    qint64 MeetingdPid() const;
    // Options meetingd starts with beside its ports and database.
    virtual QStringList MeetingdArguments() const { return {}; }
    // The port meetingd's web service listens on; 0: a free one.
    virtual quint16 MeetingdHttpPort() const { return 0; }

    // Saves the screen for this step; `shown`'s window of that title comes to the top first.
    void Step(const QString& name, const JourneyParticipant* shown = nullptr, const QString& title = QString());

    // Leaves through the close box and confirms; true when the program ended
    // with code 0 within kEndAfterWindowMs of its meeting window closing.
    ::testing::AssertionResult Leave(JourneyParticipant& participant, const QString& locale = QStringLiteral("en_US"));

    // What a rectangle of the screen shows: the share of dark pixels, the
    // share of each of the test pattern's bar colours.
    struct Look {
        double dark = 0;
        double yellow = 0;
        double cyan = 0;
        double magenta = 0;
    };
    static Look LookAt(const QImage& screen, const QRect& area);
    // The share of pixels that differ between two pictures of the screen there.
    static double Changed(const QImage& before, const QImage& after, const QRect& area);

    JourneyDisplay m_display;

private:
    std::unique_ptr<QTemporaryDir> m_server;
    std::unique_ptr<MeetingdProcess> m_meetingd;
    std::vector<std::unique_ptr<JourneyParticipant>> m_participants;
    QString m_folder;
    int m_step = 0;
    QString m_lastStep;
    QString m_lastScreenshot;
};
