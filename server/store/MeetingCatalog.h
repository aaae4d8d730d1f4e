#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class ServerDatabase;

// Meetings, their properties and what hangs off a meeting: invited accounts,
// media servers, watched applications, recordings and the login reports.
class MeetingCatalog {
public:
    // Join error codes the client maps to its messages.
    static constexpr int kErrorMeetingLocked = 10;
    static constexpr int kErrorMeetingEnded = 12;
    static constexpr int kErrorMeetingNotFound = 15;

    explicit MeetingCatalog(ServerDatabase& database) : m_database(database) {}

    bool Exists(qint64 meetingId);
    // The join error the meeting's status gives (0 open, 10 locked, 12
    // ended, 15 unknown): GetMeetingProp and the media application's
    // admission read it alike.
    int JoinError(qint64 meetingId);
    // The property map of a meeting (every value as text); on failure an
    // empty object and the join error code in `errorCode`.
    QJsonObject Properties(qint64 meetingId, int* errorCode);
    // The meeting's product type (0 meeting, 1 live meeting); 0 when unknown.
    int ProductType(qint64 meetingId);
    // The meeting grid of an account: {"rows": {"__index__value__0": {...}, ...}}.
    QJsonObject MeetingGrid(qint64 accountId, int pageIndex, int pageItemCount);
    // The stored hash of the chairman password (PasswordHash's form); empty
    // for an unknown meeting. The client sends the password as its MD5 hex
    // digest, and ChairSecret is what the hash is checked against.
    QString ChairHash(qint64 meetingId);
    static QByteArray ChairSecret(const QString& md5Hex) { return md5Hex.toLower().toUtf8(); }
    // Invited accounts of the meeting with this serial; false when no meeting has it.
    bool RelatedUsersBySerial(qint64 serial, QJsonArray* users);
    // Invited accounts of a meeting: [{"userid", "nickname"}], by account id.
    QJsonArray RelatedUsers(qint64 meetingId);
    // The meeting an invitation serial names; false when none.
    bool MeetingBySerial(qint64 serial, qint64* meetingId, QString* name);
    QJsonArray SlaveServers();
    QJsonArray AppNames();
    QJsonArray Records(qint64 meetingId);
    // The meeting a recording belongs to; 0 for an unknown recording.
    qint64 MeetingOfRecord(qint64 recordId);
    // Whether the account is one of the meeting's invited accounts.
    bool IsInvited(qint64 meetingId, qint64 accountId);
    // Whether the meeting's feature string turns the tool at `position` on
    // (2 whiteboard, 9 shared files, ...), read as the client reads it: a
    // string shorter than the full set stands for the default one.
    bool FeatureOn(qint64 meetingId, int position);
    bool AddTimeDate(qint64 meetingId, int timeType);
    bool AddLoginInfo(qint64 meetingId, qint64 meetUserId, const QString& location);
    QString Setting(const QString& key, const QString& fallback = {});
    bool SetSetting(const QString& key, const QString& value);

    qint64 AddMeeting(qint64 meetingId, qint64 number, const QString& name, qint64 serial,
        const QString& chairPassword, const QString& useage);
    bool Invite(qint64 meetingId, qint64 accountId);

private:
    static int JoinErrorOfStatus(int status);

    ServerDatabase& m_database;
};
