/*
 * Turns a call named by a path piece such as Meeting.SaveQ, with its raw body, into a member call
 * on WebServiceMethods, and turns the result back into reply bytes. Call looks the name up in a
 * constant table, fills a MethodCall with the session, the peer address, the row's permission and
 * the answer callback, and parses the body into the arguments. The permission is only passed along
 * here; checking it is left to the methods. A result is either answered before Call returns or
 * marked deferred, and then the holder of the callback answers. ReplyBody is static and needs no
 * gateway.
 */
#include "WebServiceGateway.h"

#include "RequestBody.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

using Handler = MethodResult (WebServiceMethods::*)(const MethodCall&);

// One row of the table: the two halves of the call's name, the member function that runs it and
// the permission copied into its MethodCall.
struct ServiceMethod {
    const char* service;
    const char* method;
    Handler handler;
    WebCallPermission permission = {};
};

using enum WebCallRule;

// Every method the client calls, and who may call it (server/README.md has
// the same table). Reads stay open: the join reads them before its media
// connection exists.
constexpr ServiceMethod kMethods[] = {
    {"System", "GetSlaveInfo", &WebServiceMethods::GetSlaveInfo},
    {"System", "GetAppInfo", &WebServiceMethods::GetAppInfo},
    {"LoginMeeting", "UserLogin", &WebServiceMethods::UserLogin},
    {"Config", "getversion", &WebServiceMethods::GetVersion},
    {"Config", "GetConfig", &WebServiceMethods::GetConfig},
    {"Meeting", "GetMeetingGrid", &WebServiceMethods::GetMeetingGrid},
    {"Meeting", "GetMeetingProp", &WebServiceMethods::GetMeetingProp},
    {"Meeting", "RequestChairman", &WebServiceMethods::RequestChairman},
    {"Meeting", "AddTimeDate", &WebServiceMethods::AddTimeDate, {Chairman}},
    {"Meeting", "UpdateLoginInfo", &WebServiceMethods::UpdateLoginInfo, {Participant}},
    {"Meeting", "GetUserRelatedInfo", &WebServiceMethods::GetUserRelatedInfo},
    {"Meeting", "GetMeetingDocList", &WebServiceMethods::GetMeetingDocList},
    {"Meeting", "GetFileList", &WebServiceMethods::GetFileList},
    {"Meeting", "DeleteUploadFile", &WebServiceMethods::DeleteUploadFile, {ChairmanOrOwner}},
    {"Meeting", "SaveQ", &WebServiceMethods::SaveQ, {Participant}},
    {"Meeting", "SaveA", &WebServiceMethods::SaveA, {ChairmanOrRight, "AllowAnswer"}},
    {"Meeting", "GetMeetingQANew", &WebServiceMethods::GetMeetingQANew},
    {"Meeting", "SetQAFlag", &WebServiceMethods::SetQAFlag, {ChairmanOrRight, "AllowOperateQuestion"}},
    {"Meeting", "clearAllQA", &WebServiceMethods::ClearAllQA, {ChairmanOrRight, "AllowOperateQuestion"}},
    {"Meeting", "clearQAByID", &WebServiceMethods::ClearQAByID, {ChairmanOrRight, "AllowOperateQuestion"}},
    {"Meeting", "ChangeVoteStatusObj", &WebServiceMethods::ChangeVoteStatusObj, {ChairmanOrRight, "AllowOperateVote"}},
    {"Meeting", "GetInfoByVoteIDObj", &WebServiceMethods::GetInfoByVoteIDObj},
    {"Meeting", "CommitVote", &WebServiceMethods::CommitVote, {Participant}},
    {"Vote", "GetVoteGridObj", &WebServiceMethods::GetVoteGridObj},
    {"Vote", "AddVote", &WebServiceMethods::AddVote, {ChairmanOrRight, "AllowOperateVote"}},
    {"Vote", "UpdateVoteObj", &WebServiceMethods::UpdateVoteObj, {ChairmanOrRight, "AllowOperateVote"}},
    {"Vote", "GetVote", &WebServiceMethods::GetVote},
    {"Vote", "DeleteVote", &WebServiceMethods::DeleteVote, {ChairmanOrRight, "AllowOperateVote"}},
    {"User", "GetIMUserList", &WebServiceMethods::GetIMUserList},
    {"Record", "GetMeetingRecord", &WebServiceMethods::GetMeetingRecord},
};

// Splits at the first dot and compares both halves exactly, case included: "Meeting.SaveQ" has its
// dot at 7 and gives "Meeting" and "SaveQ". A second dot stays in the method half, which then
// matches no row.
const ServiceMethod* FindMethod(const QString& call)
{
    const qsizetype dot = call.indexOf(u'.');
    // Covers a name without a dot (-1) and one with an empty service (0).
    if (dot <= 0)
        return nullptr;
    const QString service = call.left(dot);
    const QString method = call.mid(dot + 1);
    for (const ServiceMethod& entry : kMethods) {
        if (service == QLatin1String(entry.service) && method == QLatin1String(entry.method))
            return &entry;
    }
    return nullptr;
}

} // namespace

WebServiceGateway::WebServiceGateway(ServerDatabase& database, const ServerOptions& options)
    : m_methods(database, options)
{
}

void WebServiceGateway::Call(const QString& call, const QByteArray& body, qint64 sessionAccount,
    const QByteArray& sessionToken, const QString& peerAddress, Answer answer)
{
    const ServiceMethod* method = FindMethod(call);
    if (method == nullptr)
        return answer(MethodResult::Error(404, QStringLiteral("unknown service or method")));
    MethodCall methodCall;
    methodCall.sessionAccount = sessionAccount;
    methodCall.sessionToken = sessionToken;
    methodCall.name = call;
    methodCall.permission = method->permission;
    methodCall.peerAddress = peerAddress;
    // A copy is kept in the call, so that a deferring method can still answer after Call has
    // returned.
    methodCall.answer = answer;
    QString error;
    // Parsed only once the name is known, so an unknown method is a 404 whatever its body holds.
    if (!RequestBody::Parse(body, &methodCall.arguments, &error))
        return answer(MethodResult::Error(400, error));
    const MethodResult result = (m_methods.*method->handler)(methodCall);
    // A deferred call has handed its callback on; answering here too would answer the request
    // twice, the first time with an empty value.
    if (!result.deferred)
        answer(result);
}

QByteArray WebServiceGateway::ReplyBody(const MethodResult& result)
{
    if (result.IsError())
        return result.error.toUtf8();
    // The reply may be a bare value (true, 15); QJsonDocument writes only
    // objects and arrays, so the value is written inside an array and unwrapped.
    const QByteArray wrapped = QJsonDocument(QJsonArray{result.value}).toJson(QJsonDocument::Compact);
    // Drops the two brackets: true is written as [true], six bytes, and the four from index 1 are
    // the reply.
    return wrapped.mid(1, wrapped.size() - 2);
}
