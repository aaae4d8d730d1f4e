#include "DemoSeed.h"

#include "AccountStore.h"
#include "DemoVote.h"
#include "MeetingCatalog.h"
#include "ServerDatabase.h"

#include <QDateTime>

namespace {

struct DemoAccount {
    const char* userName;
    const char* password;
    const char* nickname;
    const char* realName;
};

// Demo passwords are public by design: they exist only in a demo database.
constexpr DemoAccount kDemoAccounts[] = {
    {"test", "test123", "Test User", "Test User"},
    {"alice", "alice123", "Alice", "Alice Arden"},
    {"bob", "bob123", "Bob", "Bob Brandt"},
};

constexpr qint64 kDemoMeetingId = 1001;
constexpr qint64 kDemoMeetingNumber = 801001;
constexpr qint64 kDemoSerial = 52013;
constexpr const char* kDemoChairPassword = "chair123";
// A second meeting of product type 1 (public lines reach everybody through the
// server, the sender included), with a serial of its own.
constexpr qint64 kLiveMeetingId = 1002;
constexpr qint64 kLiveMeetingNumber = 801002;
constexpr qint64 kLiveRecordId = 2;
constexpr qint64 kLiveRecordMs = 5000;
constexpr const char* kLiveRecordName = "Product demo";
constexpr qint64 kLiveSerial = 52014;
// Every tool on but auto-chair, telephone, H.323 and background music.
constexpr const char* kDemoFeatures = "1111111111110011110100";
// The second meeting also calls telephones and H.323 terminals through the
// simulated gateway: characters 21 and 22 (the 23rd character turns H.323 on).
constexpr const char* kLiveFeatures = "11111111111100111100011";
// A third meeting with the data area's tools switched off (whiteboard,
// sharing, votes, shared files, questions and the shared web page), reached
// by its address only: nobody is invited, so no meeting list shows it.
constexpr qint64 kNoToolsMeetingId = 1003;
constexpr qint64 kNoToolsMeetingNumber = 801003;
constexpr qint64 kNoToolsSerial = 52015;
constexpr const char* kNoToolsFeatures = "1100111100100011110000";

// Programs the traffic manager offers to end: two Windows names and two
// Linux file-sharing programs.
constexpr const char* kDemoApps[] = {"qq.exe", "thunder.exe", "qbittorrent", "transmission-gtk"};

} // namespace

bool DemoSeed::Seed(ServerDatabase& database, const QString& mediaHost, int rtmpPort, DemoLogin* login)
{
    AccountStore accounts(database);
    MeetingCatalog meetings(database);
    QSqlDatabase& db = database.Db();
    db.transaction();
    bool ok = meetings.AddMeeting(kDemoMeetingId, kDemoMeetingNumber, QStringLiteral("Demo meeting"), kDemoSerial,
                  QLatin1String(kDemoChairPassword), QLatin1String(kDemoFeatures))
        > 0;
    // The demo meeting begins when it is seeded, so its elapsed time reads in minutes.
    ok = ok && database.Exec(QStringLiteral("UPDATE meetings SET meeting_info = ?, speaker_info = ?, schedule_info = ?, video_codec = 1, time_begin = ? WHERE id = ?"),
                  {QStringLiteral("A meeting to try the client with."), QStringLiteral("Alice Arden"),
                      QStringLiteral("Any time"), QDateTime::currentSecsSinceEpoch(), kDemoMeetingId});
    ok = ok && meetings.AddMeeting(kLiveMeetingId, kLiveMeetingNumber, QStringLiteral("Demo meeting of product type 1"),
                  kLiveSerial, QLatin1String(kDemoChairPassword), QLatin1String(kLiveFeatures))
            > 0;
    ok = ok && database.Exec(QStringLiteral("UPDATE meetings SET product_type = 1, video_codec = 1, time_begin = ? WHERE id = ?"),
                  {QDateTime::currentSecsSinceEpoch(), kLiveMeetingId});
    ok = ok && meetings.AddMeeting(kNoToolsMeetingId, kNoToolsMeetingNumber, QStringLiteral("Demo meeting without data tools"),
                  kNoToolsSerial, QLatin1String(kDemoChairPassword), QLatin1String(kNoToolsFeatures))
            > 0;
    ok = ok && database.Exec(QStringLiteral("UPDATE meetings SET video_codec = 1, time_begin = ? WHERE id = ?"),
                  {QDateTime::currentSecsSinceEpoch(), kNoToolsMeetingId});
    qint64 firstAccount = 0;
    for (const DemoAccount& account : kDemoAccounts) {
        const qint64 id = accounts.AddAccount(QLatin1String(account.userName), QLatin1String(account.password),
            QLatin1String(account.nickname), QLatin1String(account.realName));
        ok = ok && id > 0 && meetings.Invite(kDemoMeetingId, id) && meetings.Invite(kLiveMeetingId, id);
        if (firstAccount == 0)
            firstAccount = id;
        else
            ok = ok && database.Exec(QStringLiteral("INSERT INTO im_contacts (account_id, contact_id) VALUES (?, ?)"), {firstAccount, id});
    }
    ok = ok && database.Exec(QStringLiteral("INSERT INTO slave_servers (desc, ip, port) VALUES (?, ?, ?)"),
                  {QStringLiteral("Local media server"), mediaHost, rtmpPort});
    for (const char* app : kDemoApps)
        ok = ok && database.Exec(QStringLiteral("INSERT INTO apps (appname) VALUES (?)"), {QLatin1String(app)});
    ok = ok && DemoVote::Seed(database, kDemoMeetingId) > 0;
    ok = ok && database.Exec(QStringLiteral("INSERT INTO records (meeting_id, name, duration_ms) VALUES (?, ?, ?)"),
                  {kDemoMeetingId, QStringLiteral("Kick-off"), 3723000});
    // The live meeting's recorded tab plays this one; meetingd makes its
    // media file, uploads/record-<id>.mp4 of the data folder, at its start
    // (RecordingsWithMedia).
    ok = ok && database.Exec(QStringLiteral("INSERT INTO records (id, meeting_id, name, duration_ms) VALUES (?, ?, ?, ?)"),
                  {kLiveRecordId, kLiveMeetingId, QLatin1String(kLiveRecordName), kLiveRecordMs});
    ok = ok && meetings.SetSetting(QStringLiteral("client_version"), QStringLiteral("20131204"))
        && meetings.SetSetting(QStringLiteral("client_download"), QString());
    if (!ok) {
        db.rollback();
        return false;
    }
    if (!db.commit())
        return false;
    login->userName = QLatin1String(kDemoAccounts[0].userName);
    login->password = QLatin1String(kDemoAccounts[0].password);
    login->meetingId = kDemoMeetingId;
    login->chairPassword = QLatin1String(kDemoChairPassword);
    return true;
}

std::vector<DemoSeed::Recording> DemoSeed::RecordingsWithMedia(ServerDatabase& database)
{
    // Only while the row is the seeded one: a database that reused the id
    // for a recording of its own keeps that recording's media.
    const QVariant found = database.Scalar(
        QStringLiteral("SELECT COUNT(*) FROM records WHERE id = ? AND meeting_id = ? AND name = ? AND duration_ms = ?"),
        {kLiveRecordId, kLiveMeetingId, QLatin1String(kLiveRecordName), kLiveRecordMs}, 0);
    if (found.toInt() != 1)
        return {};
    return {Recording{kLiveRecordId, int(kLiveRecordMs / 1000)}};
}
