#include "WebServiceGateway.h"

#include "RequestBody.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

using Handler = MethodResult (WebServiceMethods::*)(const MethodCall&);

struct ServiceMethod {
    const char* service;
    const char* method;
    Handler handler;
};

constexpr ServiceMethod kMethods[] = {
    {"System", "GetSlaveInfo", &WebServiceMethods::GetSlaveInfo},
    {"System", "GetAppInfo", &WebServiceMethods::GetAppInfo},
    {"LoginMeeting", "UserLogin", &WebServiceMethods::UserLogin},
    {"Config", "getversion", &WebServiceMethods::GetVersion},
    {"Config", "GetConfig", &WebServiceMethods::GetConfig},
    {"Meeting", "GetMeetingGrid", &WebServiceMethods::GetMeetingGrid},
    {"Meeting", "GetMeetingProp", &WebServiceMethods::GetMeetingProp},
    {"Meeting", "RequestChairman", &WebServiceMethods::RequestChairman},
    {"Meeting", "AddTimeDate", &WebServiceMethods::AddTimeDate},
    {"Meeting", "UpdateLoginInfo", &WebServiceMethods::UpdateLoginInfo},
    {"Meeting", "GetUserRelatedInfo", &WebServiceMethods::GetUserRelatedInfo},
    {"Meeting", "GetMeetingDocList", &WebServiceMethods::GetMeetingDocList},
    {"Meeting", "GetFileList", &WebServiceMethods::GetFileList},
    {"Meeting", "DeleteUploadFile", &WebServiceMethods::DeleteUploadFile},
    {"Meeting", "SaveQ", &WebServiceMethods::SaveQ},
    {"Meeting", "SaveA", &WebServiceMethods::SaveA},
    {"Meeting", "GetMeetingQANew", &WebServiceMethods::GetMeetingQANew},
    {"Meeting", "SetQAFlag", &WebServiceMethods::SetQAFlag},
    {"Meeting", "clearAllQA", &WebServiceMethods::ClearAllQA},
    {"Meeting", "clearQAByID", &WebServiceMethods::ClearQAByID},
    {"Meeting", "ChangeVoteStatusObj", &WebServiceMethods::ChangeVoteStatusObj},
    {"Meeting", "GetInfoByVoteIDObj", &WebServiceMethods::GetInfoByVoteIDObj},
    {"Meeting", "CommitVote", &WebServiceMethods::CommitVote},
    {"Vote", "GetVoteGridObj", &WebServiceMethods::GetVoteGridObj},
    {"Vote", "AddVote", &WebServiceMethods::AddVote},
    {"Vote", "UpdateVoteObj", &WebServiceMethods::UpdateVoteObj},
    {"Vote", "GetVote", &WebServiceMethods::GetVote},
    {"Vote", "DeleteVote", &WebServiceMethods::DeleteVote},
    {"User", "GetIMUserList", &WebServiceMethods::GetIMUserList},
    {"Record", "GetMeetingRecord", &WebServiceMethods::GetMeetingRecord},
};

Handler FindHandler(const QString& call)
{
    const qsizetype dot = call.indexOf(u'.');
    if (dot <= 0)
        return nullptr;
    const QString service = call.left(dot);
    const QString method = call.mid(dot + 1);
    for (const ServiceMethod& entry : kMethods) {
        if (service == QLatin1String(entry.service) && method == QLatin1String(entry.method))
            return entry.handler;
    }
    return nullptr;
}

} // namespace

WebServiceGateway::WebServiceGateway(ServerDatabase& database, const ServerOptions& options)
    : m_methods(database, options)
{
}

MethodResult WebServiceGateway::Call(const QString& call, const QByteArray& body, qint64 sessionAccount,
    const QByteArray& sessionToken)
{
    const Handler handler = FindHandler(call);
    if (handler == nullptr)
        return MethodResult::Error(404, QStringLiteral("unknown service or method"));
    MethodCall methodCall;
    methodCall.sessionAccount = sessionAccount;
    methodCall.sessionToken = sessionToken;
    QString error;
    if (!RequestBody::Parse(body, &methodCall.arguments, &error))
        return MethodResult::Error(400, error);
    return (m_methods.*handler)(methodCall);
}

QByteArray WebServiceGateway::ReplyBody(const MethodResult& result)
{
    if (result.IsError())
        return result.error.toUtf8();
    // The reply may be a bare value (true, 15); QJsonDocument writes only
    // objects and arrays, so the value is written inside an array and unwrapped.
    const QByteArray wrapped = QJsonDocument(QJsonArray{result.value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}
