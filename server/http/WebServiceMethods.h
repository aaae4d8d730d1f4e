#pragma once

#include "AccountStore.h"
#include "FileStore.h"
#include "MeetingCatalog.h"
#include "QuestionStore.h"
#include "ServerOptions.h"
#include "VoteStore.h"
#include "WebCallRule.h"
#include "AddressLogLimiter.h"
#include "LoginThrottle.h"
#include "MeetingStanding.h"

#include "WorkerPool.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <functional>

class ServerDatabase;
struct MethodResult;

// One web-service call as the gateway hands it over: the arguments of the
// post and the account of the caller's session (0 without one).
struct MethodCall {
    QJsonArray arguments;
    qint64 sessionAccount = 0;
    // The caller's session token (a guest's too): links chair grants to its media connection.
    QByteArray sessionToken;
    // "Service.Method", who may call it, and the caller's address (for the log).
    QString name;
    WebCallPermission permission;
    QString peerAddress;
    // How a method that answers later (MethodResult::Later) answers: once, on the event loop.
    std::function<void(const MethodResult&)> answer;

    // Argument i; a single argument that is an array is taken as the list.
    QJsonValue Arg(int i) const;
};

// What a method answers: a JSON value, or an error that the client sees as a
// failed call (a non-JSON body with an HTTP error status).
struct MethodResult {
    QJsonValue value;
    int httpStatus = 200;
    QString error;
    // Set by a successful login: the gateway opens a session for it.
    qint64 loginAccount = 0;
    // The method answers later, through the call's `answer`.
    bool deferred = false;

    bool IsError() const { return httpStatus != 200; }
    static MethodResult Value(const QJsonValue& value);
    static MethodResult Error(int httpStatus, const QString& error);
    static MethodResult Later();
};

// The services and methods the client calls, each answering in the shape
// the calling feature reads.
class WebServiceMethods {
public:
    WebServiceMethods(ServerDatabase& database, const ServerOptions& options);

    MethodResult GetSlaveInfo(const MethodCall& call);
    MethodResult GetAppInfo(const MethodCall& call);
    MethodResult UserLogin(const MethodCall& call);
    MethodResult GetVersion(const MethodCall& call);
    MethodResult GetConfig(const MethodCall& call);
    MethodResult GetMeetingGrid(const MethodCall& call);
    MethodResult GetMeetingProp(const MethodCall& call);
    MethodResult RequestChairman(const MethodCall& call);
    MethodResult AddTimeDate(const MethodCall& call);
    MethodResult UpdateLoginInfo(const MethodCall& call);
    MethodResult GetUserRelatedInfo(const MethodCall& call);
    MethodResult GetMeetingDocList(const MethodCall& call);
    MethodResult GetFileList(const MethodCall& call);
    MethodResult DeleteUploadFile(const MethodCall& call);
    MethodResult SaveQ(const MethodCall& call);
    MethodResult SaveA(const MethodCall& call);
    MethodResult GetMeetingQANew(const MethodCall& call);
    MethodResult SetQAFlag(const MethodCall& call);
    MethodResult ClearAllQA(const MethodCall& call);
    MethodResult ClearQAByID(const MethodCall& call);
    MethodResult GetVoteGridObj(const MethodCall& call);
    MethodResult AddVote(const MethodCall& call);
    MethodResult UpdateVoteObj(const MethodCall& call);
    MethodResult GetVote(const MethodCall& call);
    MethodResult DeleteVote(const MethodCall& call);
    MethodResult ChangeVoteStatusObj(const MethodCall& call);
    MethodResult GetInfoByVoteIDObj(const MethodCall& call);
    MethodResult CommitVote(const MethodCall& call);
    MethodResult GetIMUserList(const MethodCall& call);
    MethodResult GetMeetingRecord(const MethodCall& call);

    // Seconds after its end a vote still takes the ballot of a participant
    // who had not committed: the wizards commit what they hold when the end
    // reaches them.
    static constexpr int kBallotGraceSeconds = 10;
    // Password checks (a key derivation each, about a tenth of a second) run
    // on threads of their own; beyond these at once, a check answers busy.
    static constexpr int kPasswordCheckThreads = 2;
    static constexpr int kPasswordChecksWaiting = 16;

private:
    // Whether the call's rule lets its session act on the meeting; else
    // `*refusal` is the 403 and the refusal is logged (once per cause and address).
    bool Permitted(const MethodCall& call, qint64 meetingId, MethodResult* refusal,
        MeetingStanding* standing = nullptr, qint64 fileId = 0);
    // A password guess (its address, account or chair) that must still
    // wait: the 429 to answer, logged once per cause and address.
    bool Throttled(const MethodCall& call, const LoginThrottle::Guess& guess, MethodResult* refusal);
    // Checks `secret` against the stored hash off the event loop and answers
    // later with what `verdict` makes of the outcome (on the loop, where it
    // may use the database): the answer, and whether the check passed. The
    // keys count the check as under way meanwhile. A full pool answers 503.
    using Verdict = std::function<MethodResult(bool matches, bool* passed)>;
    MethodResult CheckPassword(const MethodCall& call, const LoginThrottle::Guess& guess, const QByteArray& secret, const QString& storedHash, Verdict verdict);
    // The meeting id in `value` when that meeting exists, else 0.
    qint64 KnownMeeting(const QJsonValue& value);
    // The list `list` gives for a known meeting, or the unknown-meeting error.
    template <typename List>
    MethodResult ListOfMeeting(const QJsonValue& meeting, List list);

    ServerDatabase& m_database;
    const ServerOptions& m_options;
    AccountStore m_accounts;
    MeetingCatalog m_meetings;
    QuestionStore m_questions;
    VoteStore m_votes;
    FileStore m_files;
    AddressLogLimiter m_refusalLog{std::chrono::minutes(10)};
    LoginThrottle m_throttle;
    WorkerPool m_passwordChecks{kPasswordCheckThreads, kPasswordChecksWaiting};
};
