/*
 * Answers the client's web calls: reads loosely typed JSON arguments, settles who may act, and
 * hands the work to stores that share one database. The usual path turns arguments into ids, with
 * 0 standing for no usable id, refuses bad ones with 400 or 404, asks Permitted where the call
 * changes something, then wraps the store's outcome in a MethodResult. Login and the chair request
 * go through Throttled and CheckPassword instead, which defers the result and answers later
 * through the call's callback. The throttle and the refusal log are members because they must
 * remember earlier calls.
 */
#include "WebServiceMethods.h"

#include "ChairGrants.h"

#include "FileRemover.h"
#include "JsonField.h"
#include "LoopPriority.h"
#include "PasswordHash.h"
#include "ServerDatabase.h"
#include "UploadService.h"

#include <QJsonObject>
#include <QLoggingCategory>

// Refusals are logged at debug level under this category, so they show only where its debug output
// is enabled.
Q_LOGGING_CATEGORY(lcWebRefusal, "meetingd.refusal")

namespace {

// Longest text kept from a question, answer or location report.
constexpr int kMaxMessageChars = 4000;
constexpr int kMaxLocationChars = 200;
constexpr int kChairGranted = 1;
constexpr int kChairRefused = 0;

// Name of the media server's application that the client connects to.
constexpr char kMediaApplication[] = "meeting";
constexpr char kUploadPath[] = "upload";

MethodResult BadArguments()
{
    return MethodResult::Error(400, QStringLiteral("bad arguments"));
}

MethodResult UnknownMeeting()
{
    return MethodResult::Error(404, QStringLiteral("unknown meeting"));
}

} // namespace

// Accepts the arguments spread out or wrapped in one array: [5, "x"] and [[5, "x"]] both give "x"
// for Arg(1). A lone argument that is itself an array is therefore unwrapped, and a method cannot
// get it whole through Arg(0). In the wrapped form an index past the end gives an undefined value,
// which fails the type checks or converts to an empty object.
QJsonValue MethodCall::Arg(int i) const
{
    if (arguments.size() == 1 && arguments.at(0).isArray())
        return arguments.at(0).toArray().at(i);
    return arguments.at(i);
}

MethodResult MethodResult::Value(const QJsonValue& value)
{
    MethodResult result;
    result.value = value;
    return result;
}

// The value stays unset; the gateway sends the error text as the reply body instead.
MethodResult MethodResult::Error(int httpStatus, const QString& error)
{
    MethodResult result;
    result.httpStatus = httpStatus;
    result.error = error;
    return result;
}

// Tells the gateway to stay silent. Whoever returns this must have arranged for the call's answer
// callback to run, or the request is left without a reply.
MethodResult MethodResult::Later()
{
    MethodResult result;
    result.deferred = true;
    return result;
}

WebServiceMethods::WebServiceMethods(ServerDatabase& database, const ServerOptions& options)
    : m_database(database)
    , m_options(options)
    , m_accounts(database)
    , m_meetings(database)
    , m_questions(database)
    , m_votes(database)
    , m_files(database)
{
}

// Judges the caller by the rule its table row set. On refusal it logs, fills `refusal` with a 403
// and returns false, so the method must return that at once. `standing` works both ways: its
// participantId going in says which participant is asked about, and on success it comes back as
// the caller's standing. `fileId` matters only to the ChairmanOrOwner rule.
bool WebServiceMethods::Permitted(const MethodCall& call, qint64 meetingId, MethodResult* refusal,
    MeetingStanding* standing, qint64 fileId)
{
    const WebCallPermission& permission = call.permission;
    // Returns with `standing` untouched, so a method that reads the standing afterwards needs a
    // stricter rule in its table row.
    if (permission.rule == WebCallRule::Anyone)
        return true;
    // Stays as constructed when there is no standing hook or the request has no session token; the
    // rules below are then applied to that blank standing.
    MeetingStanding caller;
    if (m_options.standing && !call.sessionToken.isEmpty()) {
        StandingQuestion question;
        question.meetingId = meetingId;
        question.session = call.sessionToken.toStdString();
        question.right = permission.right;
        // 0 when the method did not name a participant; UpdateLoginInfo is the one that does.
        question.participantId = standing ? standing->participantId : 0;
        caller = m_options.standing(question);
    }
    bool allowed = false;
    QString why;
    switch (permission.rule) {
    case WebCallRule::Anyone:
        allowed = true;
        break;
    case WebCallRule::Participant:
        allowed = caller.InMeeting();
        why = QStringLiteral("not a participant of the meeting");
        break;
    case WebCallRule::Chairman:
        allowed = caller.chairman;
        why = QStringLiteral("not the meeting's chairman");
        break;
    case WebCallRule::ChairmanOrRight:
        // Holding the right is not enough by itself: the holder must also be in the meeting.
        allowed = caller.chairman || (caller.InMeeting() && caller.holdsRight);
        why = QStringLiteral("neither the meeting's chairman nor holding %1").arg(QLatin1String(permission.right));
        break;
    case WebCallRule::ChairmanOrOwner:
        // Whoever stored the file, as its row says, whether or not he announced it.
        allowed = caller.chairman
            || (caller.InMeeting() && m_files.OwnedBy(meetingId, fileId, call.sessionToken, call.sessionAccount));
        why = QStringLiteral("neither the meeting's chairman nor who shared the file");
        break;
    }
    // The standing is handed out only on success, so a refused method never sees it filled in.
    if (allowed) {
        if (standing)
            *standing = caller;
        return true;
    }
    // Being outside the meeting is the more basic cause and replaces the rule's own wording: an
    // outsider calling AddVote reads that he is not a participant, not that he lacks
    // AllowOperateVote. The reason is also part of the log key below, so it must be final by then.
    if (!caller.InMeeting())
        why = QStringLiteral("not a participant of the meeting");
    // One line per cause and address: a refused caller cannot flood the log.
    int suppressed = 0;
    if (m_refusalLog.Allow(call.name + u'|' + why + u'|' + call.peerAddress, &suppressed))
        qCDebug(lcWebRefusal).noquote() << "meetingd:" << call.name << "from" << call.peerAddress << "refused:" << why
                                        << "(meeting" << meetingId << ")";
    *refusal = MethodResult::Error(403, why);
    // The refusal is set whether or not the log line was let through.
    return false;
}

// Returns true, with a 429 in `refusal`, while this guess has to wait. It is asked before the
// stored hash is looked up, so a throttled caller causes neither a database read nor a key
// derivation.
bool WebServiceMethods::Throttled(const MethodCall& call, const LoginThrottle::Guess& guess, MethodResult* refusal)
{
    const LoginThrottle::Clock::duration wait = m_throttle.Wait(guess);
    if (wait == LoginThrottle::Clock::duration::zero())
        return false;
    // Rounded up so that the caller is not told to come back too early: 1200 ms reads as 2 s, and
    // 300 ms as 1 s rather than 0.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(wait).count();
    const QString why = QStringLiteral("too many failed password checks: try again in %1 s").arg(seconds);
    if (m_refusalLog.Allow(call.name + QStringLiteral("|throttled|") + call.peerAddress))
        qCDebug(lcWebRefusal).noquote() << "meetingd:" << call.name << "from" << call.peerAddress << "refused:" << why;
    *refusal = MethodResult::Error(429, why);
    return true;
}

// Shared by login and the chair request. It starts the key derivation, returns a deferred result,
// and when the check ends asks `verdict` for the reply, records the outcome with the throttle and
// answers. `verdict` gets whether the secret matched and must set `passed`, which may be stricter
// than the match: a login with the right password but a refused company is still a failure.
MethodResult WebServiceMethods::CheckPassword(const MethodCall& call, const LoginThrottle::Guess& guess, const QByteArray& secret, const QString& storedHash, Verdict verdict)
{
    // The work captures copies only, since the MethodCall and the caller's locals are gone by the
    // time it finishes. For the same reason the answer callback is copied out of the call.
    const bool started = m_passwordChecks.Start(
        [secret, storedHash] { return PasswordHash::Verify(secret, storedHash, LoopPriority::GiveWay); },
        [this, guess, verdict = std::move(verdict), answer = call.answer](bool matches) {
            // False until the verdict says otherwise, so a verdict that leaves it alone counts as
            // a failed guess.
            bool passed = false;
            const MethodResult result = verdict(matches, &passed);
            // A success clears only its account or chair: a guesser's own
            // good login does not wipe its address's failures.
            m_throttle.Ended(guess, passed);
            // Comes last, after the throttle knows the outcome, so a request sent in reaction to
            // this reply already meets the updated count.
            answer(result);
        });
    // No check is running, so the throttle is told nothing: being turned away as busy does not
    // count as a failed password.
    if (!started) {
        if (m_refusalLog.Allow(call.name + QStringLiteral("|busy|") + call.peerAddress))
            qCDebug(lcWebRefusal).noquote() << "meetingd:" << call.name << "from" << call.peerAddress
                                            << "refused: too many password checks under way";
        return MethodResult::Error(503, QStringLiteral("busy: too many password checks under way, try again in a moment"));
    }
    // Counts the check as under way until the completion callback calls Ended for the same guess.
    // It comes after Start so that a refused start leaves no count behind, which relies on the
    // callback running in a later turn of the event loop and not inside Start.
    m_throttle.Began(guess);
    return MethodResult::Later();
}

// Common shape of the lists by meeting: a meeting that is not known gives a 404, otherwise `list`
// is called with its id and its return value becomes the reply. It makes no permission check.
template <typename List>
MethodResult WebServiceMethods::ListOfMeeting(const QJsonValue& meeting, List list)
{
    const qint64 meetingId = KnownMeeting(meeting);
    if (meetingId == 0)
        return UnknownMeeting();
    return MethodResult::Value(list(meetingId));
}

// Folds an unusable id and an id without a meeting into 0, so that callers have one case to test.
// The database is asked only for a nonzero id.
qint64 WebServiceMethods::KnownMeeting(const QJsonValue& value)
{
    const qint64 id = JsonField::Id(value);
    return id != 0 && m_meetings.Exists(id) ? id : 0;
}

MethodResult WebServiceMethods::GetSlaveInfo(const MethodCall&)
{
    return MethodResult::Value(m_meetings.SlaveServers());
}

// The meeting must exist although the result does not depend on it.
MethodResult WebServiceMethods::GetAppInfo(const MethodCall& call)
{
    // One watch list for every meeting.
    return ListOfMeeting(call.Arg(0), [this](qint64) { return m_meetings.AppNames(); });
}

// The reply is the user's login data, or false when refused. The name is lowercased for the
// throttle key, so "Bob" and "BOB" share one count and changing the case gains no extra guesses;
// the lookup gets the name as typed.
MethodResult WebServiceMethods::UserLogin(const MethodCall& call)
{
    const QJsonValue userName = call.Arg(0);
    const QJsonValue password = call.Arg(1);
    const QJsonValue companyId = call.Arg(2);
    // Wrong types are a 400 before the throttle is touched, so a malformed request is not counted
    // as a guess.
    if (!userName.isString() || !password.isString() || !companyId.isString())
        return BadArguments();
    // Guessing is slowed per address and per account name; a waiting key
    // costs no key derivation.
    const LoginThrottle::Guess guess =
        LoginThrottle::Guess::Of(call.peerAddress, QStringLiteral("account:") + userName.toString().toLower());
    if (MethodResult refusal; Throttled(call, guess, &refusal))
        return refusal;
    // The record is copied into the verdict, which judges the account as it was read here, before
    // the key derivation.
    const AccountStore::LoginRecord record = m_accounts.FindLogin(userName.toString());
    // An unknown name costs the same work, so the time does not tell it.
    const QString storedHash = record.id != 0 ? record.passwordHash : PasswordHash::Decoy();
    return CheckPassword(call, guess, password.toString().toUtf8(), storedHash,
        [this, record, companyId = companyId.toString()](bool matches, bool* passed) {
            // The match alone does not decide: the record and the company id count too, and 0
            // means refused.
            const qint64 account = AccountStore::AcceptedAccount(record, matches, companyId);
            *passed = account != 0;
            if (account == 0)
                return MethodResult::Value(false); // the client reads a boolean as "refused"
            MethodResult result = MethodResult::Value(m_accounts.LoginUser(account));
            // Travels beside the reply, not in it: ReplyBody writes only `value`.
            result.loginAccount = account;
            return result;
        });
}

// Compares the client's date with the client_version setting. With the default, a client at
// 20131204 or later gets true, and one at 20131203 gets an array of the current version and the
// client_download setting.
MethodResult WebServiceMethods::GetVersion(const MethodCall& call)
{
    const qint64 clientDate = JsonField::Id(call.Arg(0));
    if (clientDate == 0)
        return BadArguments();
    const QString current = m_meetings.Setting(QStringLiteral("client_version"), QStringLiteral("20131204"));
    // A setting that is not a number converts to 0, and any positive client date then counts as
    // current.
    if (clientDate >= current.toLongLong())
        return MethodResult::Value(true); // a boolean means "current"
    return MethodResult::Value(QJsonArray{current, m_meetings.Setting(QStringLiteral("client_download"))});
}

// Gives the client its connection settings for a known meeting. Only ProductType depends on the
// meeting; the rest comes from the server options or is fixed.
MethodResult WebServiceMethods::GetConfig(const MethodCall& call)
{
    const qint64 meetingId = KnownMeeting(call.Arg(0));
    if (meetingId == 0)
        return UnknownMeeting();
    // A wildcard listen address is not one that a client could connect to. Its forms are distinct
    // QHostAddress values, so each is compared.
    const bool anyAddress = m_options.listenAddress == QHostAddress(QHostAddress::Any)
        || m_options.listenAddress == QHostAddress(QHostAddress::AnyIPv6)
        || m_options.listenAddress == QHostAddress(QHostAddress::AnyIPv4);
    // Empty addresses make the client use the host of its web address.
    const QString mediaHost = anyAddress ? QString() : m_options.listenAddress.toString();
    // Ports go out as text, like the other values of this object.
    const QString rtmpPort = QString::number(m_options.rtmpPort);
    return MethodResult::Value(QJsonObject{
        {QStringLiteral("EnterPrise"), QStringLiteral("0")},
        {QStringLiteral("MediaServerIP"), mediaHost},
        {QStringLiteral("MediaServerPort"), rtmpPort},
        {QStringLiteral("SlaveMediaServerPort"), rtmpPort},
        {QStringLiteral("MediaServerInstName"), QLatin1String(kMediaApplication)},
        {QStringLiteral("UploadFileAddr"), QLatin1String(kUploadPath)},
        {QStringLiteral("VNCServerIP"), mediaHost},
        {QStringLiteral("VNCPort"), QString::number(m_options.sharePort)},
        {QStringLiteral("HDVideo"), QStringLiteral("F")},
        {QStringLiteral("Cycle"), QStringLiteral("30")},
        {QStringLiteral("DOCDownload"), QStringLiteral("T")},
        {QStringLiteral("MultiStream"), QStringLiteral("F")},
        {QStringLiteral("DocConvertServerAddr"), QString()},
        {QStringLiteral("ServerType"), QStringLiteral("M")},
        {QStringLiteral("ProductType"), QString::number(m_meetings.ProductType(meetingId))},
    });
}

// Pages through the meetings of the logged-in account. The first argument is not read; the second
// holds the page.
MethodResult WebServiceMethods::GetMeetingGrid(const MethodCall& call)
{
    // The list is the session's account's, whatever user the query names.
    if (call.sessionAccount == 0)
        return MethodResult::Error(403, QStringLiteral("log in first"));
    const QJsonObject page = call.Arg(1).toObject();
    // Clamped before the cast, so the value fits an int and paging starts at 1: an index of 0
    // becomes 1, and 5000000 becomes 1000000.
    const int pageIndex = static_cast<int>(qBound<qint64>(1LL, JsonField::Id(page.value(QStringLiteral("PageIndex"))), 1000000LL));
    // The same clamp with a ceiling of 10000 on the rows of one reply; a count of 0 becomes 1.
    const int pageItemCount = static_cast<int>(qBound<qint64>(1LL, JsonField::Id(page.value(QStringLiteral("PageItemCount"))), 10000LL));
    return MethodResult::Value(m_meetings.MeetingGrid(call.sessionAccount, pageIndex, pageItemCount));
}

// Does not use KnownMeeting, because the client expects a join error code here rather than a 404.
// The code starts as kErrorMeetingNotFound, which covers an id of 0, where the catalog is not
// asked at all.
MethodResult WebServiceMethods::GetMeetingProp(const MethodCall& call)
{
    const qint64 meetingId = JsonField::Id(call.Arg(0));
    int errorCode = MeetingCatalog::kErrorMeetingNotFound;
    const QJsonObject properties = meetingId == 0 ? QJsonObject() : m_meetings.Properties(meetingId, &errorCode);
    if (properties.isEmpty())
        return MethodResult::Value(errorCode); // an integer result is a join error code
    return MethodResult::Value(properties);
}

// Checks the chair password of a meeting and, when it matches, leaves a grant for this session.
// The reply is 1 or 0. Failures are counted per address and per meeting, so the key for meeting 42
// is "chair:42".
MethodResult WebServiceMethods::RequestChairman(const MethodCall& call)
{
    const QJsonObject request = call.Arg(0).toObject();
    const qint64 meetingId = JsonField::Id(request.value(QStringLiteral("MeetingID")));
    const QString digest = request.value(QStringLiteral("pwd")).toString();
    if (meetingId == 0 || digest.isEmpty())
        return BadArguments();
    const LoginThrottle::Guess guess = LoginThrottle::Guess::Of(call.peerAddress, QStringLiteral("chair:") + QString::number(meetingId));
    if (MethodResult refusal; Throttled(call, guess, &refusal))
        return refusal;
    const QString storedHash = m_meetings.ChairHash(meetingId);
    // There is no hash to check against, so nothing is derived and the reply comes at once. It is
    // still recorded as a failed guess, which keeps repeated asking subject to the throttle.
    if (storedHash.isEmpty()) {
        m_throttle.Ended(guess, false);
        return MethodResult::Value(kChairRefused);
    }
    // The session token is copied into the verdict as a std::string, the form in which the grant
    // is stored with the meeting id.
    return CheckPassword(call, guess, MeetingCatalog::ChairSecret(digest), storedHash,
        [this, meetingId, session = call.sessionToken.toStdString()](bool matches, bool* passed) {
            *passed = matches;
            if (!matches)
                return MethodResult::Value(kChairRefused);
            // The next self-claim of the chair from this session's media connection may take it.
            if (m_options.chairGrants)
                m_options.chairGrants->Grant(std::to_string(meetingId), session);
            // Sent only after the grant is in place, so a claim that follows this reply finds it.
            return MethodResult::Value(kChairGranted);
        });
}

// Permission is checked before the time type, so a caller who is not the chairman gets a 403 even
// with a bad type.
MethodResult WebServiceMethods::AddTimeDate(const MethodCall& call)
{
    const QJsonObject request = call.Arg(0).toObject();
    const qint64 meetingId = KnownMeeting(request.value(QStringLiteral("meetingid")));
    const QJsonValue timeType = request.value(QStringLiteral("timetype"));
    if (meetingId == 0)
        return UnknownMeeting();
    if (MethodResult refusal; !Permitted(call, meetingId, &refusal))
        return refusal;
    // The isDouble test is needed because toInt gives 0 for a string: without it "1" would pass
    // and be stored as type 0.
    if (!timeType.isDouble() || (timeType.toInt() != 0 && timeType.toInt() != 1))
        return BadArguments();
    return MethodResult::Value(m_meetings.AddTimeDate(meetingId, timeType.toInt()));
}

MethodResult WebServiceMethods::UpdateLoginInfo(const MethodCall& call)
{
    const qint64 meetUserId = JsonField::Id(call.Arg(0));
    const QJsonValue location = call.Arg(1);
    // The upper bound protects the cast to uint32_t below: 4294967297 would wrap to 1 and name
    // another participant.
    if (meetUserId == 0 || meetUserId > 0xFFFFFFFFLL || !location.isString())
        return BadArguments();
    // Only the caller's own participant: the meeting is the one it is in.
    MeetingStanding own;
    own.participantId = uint32_t(meetUserId);
    // The request names no meeting, so 0 is passed. `own` goes in with the claimed participant id
    // and comes back as the caller's standing, including the meeting used below.
    if (MethodResult refusal; !Permitted(call, 0, &refusal, &own))
        return refusal;
    // Being in some meeting satisfies the rule; this ties the report to the participant that the
    // caller really is.
    if (own.participantId != meetUserId)
        return MethodResult::Error(403, QStringLiteral("not the caller's participant"));
    return MethodResult::Value(m_meetings.AddLoginInfo(own.meetingId, meetUserId, location.toString().left(kMaxLocationChars)));
}

// Looks the meeting up by its serial rather than its id, which is why it does not go through
// ListOfMeeting.
MethodResult WebServiceMethods::GetUserRelatedInfo(const MethodCall& call)
{
    QJsonArray users;
    const qint64 serial = JsonField::Id(call.Arg(0));
    if (serial == 0 || !m_meetings.RelatedUsersBySerial(serial, &users))
        return UnknownMeeting();
    return MethodResult::Value(users);
}

MethodResult WebServiceMethods::GetMeetingDocList(const MethodCall& call)
{
    return ListOfMeeting(call.Arg(0), [this](qint64 meetingId) { return m_files.DocumentList(meetingId); });
}

MethodResult WebServiceMethods::GetFileList(const MethodCall& call)
{
    return ListOfMeeting(call.Arg(0), [this](qint64 meetingId) { return m_files.FileList(meetingId); });
}

// The request names just the file; its meeting is read from the store, so the caller cannot choose
// the meeting he is judged in.
MethodResult WebServiceMethods::DeleteUploadFile(const MethodCall& call)
{
    const qint64 fileId = JsonField::Id(call.Arg(0));
    const qint64 meetingId = fileId == 0 ? 0 : m_files.MeetingOfSharedFile(fileId);
    if (meetingId == 0)
        return MethodResult::Error(404, QStringLiteral("unknown file"));
    // No standing is wanted back. The file id goes along for the owner check, which lets a
    // participant delete what he stored himself.
    if (MethodResult refusal; !Permitted(call, meetingId, &refusal, nullptr, fileId))
        return refusal;
    QString url;
    // The row goes first and yields the URL. If it is already gone, the caller gets a 404 and
    // nothing on disk is touched.
    if (!m_files.DeleteFile(fileId, &url))
        return MethodResult::Error(404, QStringLiteral("unknown file"));
    // Maps the stored URL to a path under the data folder. An empty path means there is no file to
    // remove, and the call still succeeds because the row is deleted.
    const QString path = UploadService::PathOfUrl(m_options.dataDir, url);
    // A large file's blocks are freed beside the event loop.
    if (!path.isEmpty())
        FileRemover::Remove(path);
    return MethodResult::Value(true);
}

// Stores a new question of a participant and returns the stored row in an array of one.
MethodResult WebServiceMethods::SaveQ(const MethodCall& call)
{
    QJsonObject question = call.Arg(0).toObject();
    const qint64 meetingId = KnownMeeting(question.value(QStringLiteral("meeting_id")));
    const QString text = question.value(QStringLiteral("message")).toString();
    if (meetingId == 0)
        return UnknownMeeting();
    if (MethodResult refusal; !Permitted(call, meetingId, &refusal))
        return refusal;
    // A nonzero question_id would make this an answer, and answers go through SaveA, which asks
    // for more than being a participant.
    if (text.trimmed().isEmpty() || JsonField::Id(question.value(QStringLiteral("question_id"))) != 0)
        return BadArguments();
    // Cut to 4000 characters rather than refused; a shorter text is kept whole.
    question.insert(QStringLiteral("message"), text.left(kMaxMessageChars));
    const QJsonObject stored = m_questions.Save(meetingId, question);
    if (stored.isEmpty())
        return MethodResult::Error(500, QStringLiteral("not stored"));
    return MethodResult::Value(QJsonArray{stored});
}

// Stores an answer, then marks its question as answered. The first argument is the question, the
// second the answer; the reply is an array of the stored answer and the question with its new
// flag.
MethodResult WebServiceMethods::SaveA(const MethodCall& call)
{
    QJsonObject question = call.Arg(0).toObject();
    QJsonObject answer = call.Arg(1).toObject();
    const qint64 questionId = JsonField::Id(question.value(QStringLiteral("id")));
    const qint64 meetingId = KnownMeeting(answer.value(QStringLiteral("meeting_id")));
    const QString text = answer.value(QStringLiteral("message")).toString();
    if (questionId == 0 || meetingId == 0 || text.trimmed().isEmpty() || !m_questions.IsQuestion(questionId))
        return BadArguments();
    // The answer belongs to the question it names, in that question's meeting.
    if (m_questions.MeetingOf(questionId) != meetingId)
        return BadArguments();
    // The meeting was matched against the question above, so a right held in one meeting cannot be
    // used to answer a question of another.
    if (MethodResult refusal; !Permitted(call, meetingId, &refusal))
        return refusal;
    // Overwrites whatever question_id the body carried with the id that was checked.
    answer.insert(QStringLiteral("question_id"), questionId);
    answer.insert(QStringLiteral("message"), text.left(kMaxMessageChars));
    const QJsonObject stored = m_questions.Save(meetingId, answer);
    // Answered means pushed to everybody; an answer by voice keeps its mark.
    const QString storedFlag = m_database.Scalar(QStringLiteral("SELECT flag FROM questions WHERE id = ?"), {questionId}, QString()).toString();
    // Keeps a leading 1 and otherwise sets a leading 2, with 1 as the second digit: a stored "10"
    // becomes "11", while "20" or an empty flag becomes "21".
    const QString answeredFlag = storedFlag.startsWith(QLatin1Char('1')) ? QStringLiteral("11") : QStringLiteral("21");
    if (stored.isEmpty() || !m_questions.SetFlag(questionId, answeredFlag))
        return MethodResult::Error(500, QStringLiteral("not stored"));
    // The question sent back is the client's own object with just the flag replaced; its other
    // fields are echoed, not read from the store.
    question.insert(QStringLiteral("flag"), answeredFlag);
    return MethodResult::Value(QJsonArray{stored, question});
}

MethodResult WebServiceMethods::GetMeetingQANew(const MethodCall& call)
{
    return ListOfMeeting(call.Arg(0), [this](qint64 meetingId) { return m_questions.List(meetingId); });
}

// Sets the flag of an existing question to a value that IsValidFlag accepts.
MethodResult WebServiceMethods::SetQAFlag(const MethodCall& call)
{
    const QJsonObject request = call.Arg(0).toObject();
    const qint64 id = JsonField::Id(request.value(QStringLiteral("id")));
    const QString flag = request.value(QStringLiteral("flag")).toString();
    if (id == 0 || !m_questions.IsQuestion(id) || !QuestionStore::IsValidFlag(flag))
        return BadArguments();
    // The meeting comes from the question itself, not from the request, so the right is judged
    // where the question belongs.
    if (MethodResult refusal; !Permitted(call, m_questions.MeetingOf(id), &refusal))
        return refusal;
    if (!m_questions.SetFlag(id, flag))
        return BadArguments();
    return MethodResult::Value(true);
}

// Clears the questions of one meeting; the store's return value is the reply.
MethodResult WebServiceMethods::ClearAllQA(const MethodCall& call)
{
    const qint64 meetingId = KnownMeeting(call.Arg(0));
    if (meetingId == 0)
        return UnknownMeeting();
    if (MethodResult refusal; !Permitted(call, meetingId, &refusal))
        return refusal;
    return MethodResult::Value(m_questions.ClearAll(meetingId));
}

// Clearing an id that no longer exists succeeds, so repeating the call does no harm. The
// permission check comes after that test because there is no meeting to judge the caller in
// without a row.
MethodResult WebServiceMethods::ClearQAByID(const MethodCall& call)
{
    const qint64 id = JsonField::Id(call.Arg(0));
    if (id == 0)
        return BadArguments();
    const qint64 meetingId = m_questions.MeetingOf(id);
    if (meetingId == 0)
        return MethodResult::Value(true); // nothing of that id to clear
    if (MethodResult refusal; !Permitted(call, meetingId, &refusal))
        return refusal;
    return MethodResult::Value(m_questions.ClearById(id));
}

// Like ListOfMeeting, but the id sits inside an object.
MethodResult WebServiceMethods::GetVoteGridObj(const MethodCall& call)
{
    const qint64 meetingId = KnownMeeting(call.Arg(0).toObject().value(QStringLiteral("MeetingID")));
    if (meetingId == 0)
        return UnknownMeeting();
    return MethodResult::Value(m_votes.Grid(meetingId));
}

// Replies with the new vote's id. The store gives 0 when it did not add the vote, which is
// answered as bad arguments.
MethodResult WebServiceMethods::AddVote(const MethodCall& call)
{
    const QJsonObject voteInfo = call.Arg(0).toObject();
    const qint64 meetingId = KnownMeeting(voteInfo.value(QStringLiteral("MeetingID")));
    if (meetingId == 0)
        return UnknownMeeting();
    if (MethodResult refusal; !Permitted(call, meetingId, &refusal))
        return refusal;
    const qint64 voteId = m_votes.Add(meetingId, voteInfo);
    if (voteId == 0)
        return BadArguments();
    return MethodResult::Value(voteId);
}

MethodResult WebServiceMethods::UpdateVoteObj(const MethodCall& call)
{
    const QJsonObject request = call.Arg(0).toObject();
    const QJsonObject voteInfo = request.value(QStringLiteral("VoteInfo")).toObject();
    const qint64 voteId = JsonField::Id(request.value(QStringLiteral("VoteID")));
    const qint64 meetingId = JsonField::Id(voteInfo.value(QStringLiteral("MeetingID")));
    // The permission below is judged for the meeting that the request names, so it must be the
    // vote's own. Otherwise the chairman of meeting 7 could change a vote of meeting 9 by naming
    // 7.
    if (voteId == 0 || meetingId == 0 || m_votes.MeetingOf(voteId) != meetingId)
        return BadArguments();
    if (MethodResult refusal; !Permitted(call, meetingId, &refusal))
        return refusal;
    if (!m_votes.Update(voteId, voteInfo))
        return BadArguments();
    return MethodResult::Value(true);
}

MethodResult WebServiceMethods::GetVote(const MethodCall& call)
{
    const QJsonObject vote = m_votes.Get(JsonField::Id(call.Arg(0)));
    if (vote.isEmpty())
        return MethodResult::Error(404, QStringLiteral("unknown vote"));
    return MethodResult::Value(vote);
}

// Takes the meeting from the stored vote, as the request carries only the vote id. An id of 0
// skips the lookup and ends in the same 404 as an unknown vote.
MethodResult WebServiceMethods::DeleteVote(const MethodCall& call)
{
    const qint64 voteId = JsonField::Id(call.Arg(0));
    const qint64 meetingId = voteId == 0 ? 0 : m_votes.MeetingOf(voteId);
    if (meetingId == 0)
        return MethodResult::Error(404, QStringLiteral("unknown vote"));
    if (MethodResult refusal; !Permitted(call, meetingId, &refusal))
        return refusal;
    return MethodResult::Value(m_votes.Delete(voteId));
}

MethodResult WebServiceMethods::ChangeVoteStatusObj(const MethodCall& call)
{
    const QJsonObject request = call.Arg(0).toObject();
    const qint64 meetingId = JsonField::Id(request.value(QStringLiteral("mid")));
    const qint64 voteId = JsonField::Id(request.value(QStringLiteral("voteid")));
    const QJsonValue status = request.value(QStringLiteral("status"));
    // Besides matching vote and meeting, the status must be a JSON number, since toInt would
    // silently read a string as 0.
    if (voteId == 0 || meetingId == 0 || m_votes.MeetingOf(voteId) != meetingId || !status.isDouble())
        return BadArguments();
    if (MethodResult refusal; !Permitted(call, meetingId, &refusal))
        return refusal;
    // Whether the new status is acceptable is left to the store; a refusal becomes a 400.
    if (!m_votes.ChangeStatus(voteId, status.toInt()))
        return BadArguments();
    return MethodResult::Value(true);
}

// Open to read, yet the vote must belong to the meeting named with it; a mismatch looks the same
// as an unknown vote.
MethodResult WebServiceMethods::GetInfoByVoteIDObj(const MethodCall& call)
{
    const QJsonObject request = call.Arg(0).toObject();
    const qint64 meetingId = JsonField::Id(request.value(QStringLiteral("mid")));
    const qint64 voteId = JsonField::Id(request.value(QStringLiteral("voteid")));
    if (voteId == 0 || meetingId == 0 || m_votes.MeetingOf(voteId) != meetingId)
        return MethodResult::Error(404, QStringLiteral("unknown vote"));
    // Echoed back only when it is the decimal time stamp the bus item carried.
    const QString begin = JsonField::Text(request.value(QStringLiteral("beginvotetime")));
    bool numeric = false;
    // Only the success flag is used; the text itself is passed on. "1700" is echoed as it is,
    // while "12a", "-5" and an empty text become "0".
    begin.toULongLong(&numeric);
    return MethodResult::Value(m_votes.BallotInfo(voteId, numeric ? begin : QStringLiteral("0")));
}

// Stores one participant's ballot. The vote must belong to the named meeting before the caller's
// place in that meeting is checked.
MethodResult WebServiceMethods::CommitVote(const MethodCall& call)
{
    const QJsonObject result = call.Arg(0).toObject();
    const qint64 meetingId = JsonField::Id(result.value(QStringLiteral("m_MeetingID")));
    const qint64 voteId = JsonField::Id(result.value(QStringLiteral("m_VoteID")));
    if (voteId == 0 || meetingId == 0 || m_votes.MeetingOf(voteId) != meetingId)
        return BadArguments();
    // The ballot is the calling session's participant's, under the name the
    // roster gives it; the voter id and name in the body count for nothing.
    MeetingStanding voter;
    // Fills `voter` on success; its participant id and nickname are what the ballot is stored
    // under.
    if (MethodResult refusal; !Permitted(call, meetingId, &refusal, &voter))
        return refusal;
    const QJsonValue answers = result.value(QStringLiteral("m_NewResult"));
    // A missing m_NewResult passes and becomes an empty array, leaving the store to judge it. Null
    // or any other type is refused here.
    if (!answers.isArray() && !answers.isUndefined())
        return BadArguments();
    // The store decides whether the vote still takes ballots, within the grace period it is given,
    // and whether the answers fit the questions. Its outcome becomes the HTTP status.
    switch (m_votes.Commit(voteId, voter.participantId, QString::fromStdString(voter.nickname), answers.toArray(),
        kBallotGraceSeconds)) {
    case VoteStore::CommitResult::Stored:
        return MethodResult::Value(true);
    // A 409 tells a ballot that came at the wrong time from one that is malformed.
    case VoteStore::CommitResult::NotRunning:
        return MethodResult::Error(409, QStringLiteral("vote not running"));
    case VoteStore::CommitResult::Malformed:
        return MethodResult::Error(400, QStringLiteral("not one answer per question within its options"));
    case VoteStore::CommitResult::Failed:
        // Leaves the switch for the 500 below.
        break;
    }
    return MethodResult::Error(500, QStringLiteral("the ballot was not stored"));
}

// Offers the people a caller can contact. The meeting must be known even for a logged-in account,
// whose contacts do not depend on it.
MethodResult WebServiceMethods::GetIMUserList(const MethodCall& call)
{
    if (KnownMeeting(call.Arg(0)) == 0)
        return UnknownMeeting();
    // Contacts are the logged-in account's own; a guest (no logged-in
    // session) is offered the meeting's invited accounts.
    const qint64 meetingId = KnownMeeting(call.Arg(0));
    return MethodResult::Value(
        call.sessionAccount == 0 ? m_meetings.RelatedUsers(meetingId) : m_accounts.ImContacts(call.sessionAccount));
}

// Lists the records of a known meeting; a meeting that is not known gives a 404.
MethodResult WebServiceMethods::GetMeetingRecord(const MethodCall& call)
{
    return ListOfMeeting(call.Arg(0), [this](qint64 meetingId) { return m_meetings.Records(meetingId); });
}
