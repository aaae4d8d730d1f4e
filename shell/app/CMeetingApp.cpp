/*
 * Implements the application object behind theApp: single-instance lock, loading of the media
 * client library, proxy settings, profile access, small utilities and calls to the two kinds of
 * server. Order matters in two places. BindMediaClient has to succeed before LoadProxySettings or
 * CallServer can do anything, since both reach the client through GetRtmpClient.
 * ReadMeetingAddress has to succeed before CallWebService, since it sets the base address those
 * calls use. Messages to other participants are built by BuildRemoteMsg and leave through
 * CallServer.
 */
#include "CMeetingApp.h"

#include "CHttpTransfer.h"
#include "ComCreate.h"
#include "CWebServiceClient.h"
#include "LanguageLoader.h"
#include "PasswordKeeper.h"
#include "RtmpClient.h"
#include "RtmpCommand.h"
#include "SkinKit.h"
#include "WebServiceCalls.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLockFile>
#include <QMenu>
#include <QStandardPaths>
#include <QWidget>
#include <QtDebug>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

// Constructed before main runs, so nothing reached from its constructor can count on a
// QCoreApplication.
CMeetingApp theApp;

CMeetingApp::CMeetingApp() = default;
CMeetingApp::~CMeetingApp() = default;

// --- start-up logic ---

QString CMeetingApp::InstanceLockPath()
{
    // A profile of its own is an instance of its own: tests and a second
    // user profile run beside the first.
    const QString home = qEnvironmentVariable("TESSALY_HOME");
    if (!home.isEmpty())
        return home + QStringLiteral("/IvraMeeting.lock");
    // Qt returns an empty string when there is no runtime folder; the temporary folder then takes
    // its place.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/IvraMeeting.lock");
}

bool CMeetingApp::AcquireInstanceLock()
{
    // A repeated call must not try again: a second QLockFile on the same path would be refused by
    // the lock this process already holds.
    if (m_hInstanceMutex)
        return true;
    // QLockFile does not create folders, and the one named by TESSALY_HOME may not exist yet.
    QDir().mkpath(QFileInfo(InstanceLockPath()).absolutePath());
    auto lock = std::make_unique<QLockFile>(InstanceLockPath());
    // Never take a lock over by its age: only a lock whose process is gone is
    // stale, and QLockFile detects that by the process id it holds.
    lock->setStaleLockTime(0);
    // A timeout of 0 means no waiting. False covers a running instance as well as a lock file that
    // cannot be created.
    if (!lock->tryLock(0))
        return false;
    m_hInstanceMutex = std::move(lock);
    return true;
}

void CMeetingApp::ReleaseInstanceLock()
{
    // Destroying the QLockFile unlocks it and removes its file; without a lock this does nothing.
    m_hInstanceMutex.reset();
}

namespace {
struct MediaClientText
{
    MediaClientStatus status;
    const char* text;
};
// A new MediaClientStatus value needs a row here, otherwise MediaClientStatusText returns an empty
// string for it.
constexpr MediaClientText kMediaClientTexts[] = {
    {MediaClientStatus::Ok, "the media client is loaded"},
    {MediaClientStatus::LibraryMissing, "The media client library libProxy.so cannot be loaded."},
    {MediaClientStatus::ExportMissing, "The media client library libProxy.so has no GetRtmpClient."},
};
} // namespace

const char* CMeetingApp::MediaClientStatusText(MediaClientStatus status)
{
    for (const MediaClientText& entry : kMediaClientTexts) {
        if (entry.status == status)
            return entry.text;
    }
    return "";
}

MediaClientStatus CMeetingApp::BindMediaClient(const QString& libraryPath)
{
    // Cleared first, so that after a failed call GetRtmpClient gives null instead of using an
    // earlier binding.
    m_pfnGetRtmpClient = nullptr;
    const QString path = libraryPath.isEmpty() ? GetAppPath() + QStringLiteral("/libProxy.so") : libraryPath;
    // RTLD_NOW resolves every function at load time, so an unresolved one is reported here as
    // LibraryMissing and not in the middle of a meeting. RTLD_LOCAL keeps the library's symbols
    // from serving libraries loaded later.
    void* module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        qWarning() << "media client:" << dlerror();
        return MediaClientStatus::LibraryMissing;
    }
    void* entry = dlsym(module, "GetRtmpClient");
    if (!entry) {
        dlclose(module);
        return MediaClientStatus::ExportMissing;
    }
    // The library stays loaded for the life of the process.
    m_hProxyModule = module;
    m_pfnGetRtmpClient = reinterpret_cast<CRtmpClient* (*)()>(entry);
    return MediaClientStatus::Ok;
}

bool CMeetingApp::RegisterComServer(const QString& fileName, const QString& folder)
{
    const QString path = (folder.isEmpty() ? GetAppPath() : folder) + QLatin1Char('/') + fileName;
    if (!QFileInfo::exists(path))
        return false; // an optional server (the outside push source) may be absent
    // The path is made absolute so that the lookup does not depend on the working directory or the
    // library search path.
    void* module = LoadComLibrary(QFileInfo(path).absoluteFilePath());
    if (!module)
        return false;
    auto registerServer = reinterpret_cast<DllRegisterServerFunction>(dlsym(module, "DllRegisterServer"));
    if (!registerServer)
        return false;
    const HRESULT hr = registerServer();
    // Only S_OK counts; any other code, S_FALSE included, is logged and reported as a failure.
    if (hr != S_OK) {
        qDebug("RegisterComServer %s: 0x%08X", qUtf8Printable(fileName), static_cast<unsigned>(hr));
        return false;
    }
    return true;
}

CRtmpClient* CMeetingApp::GetRtmpClient() const
{
    // Null until BindMediaClient has succeeded, so callers have to check. The library is asked on
    // each call and the pointer is not kept here.
    return m_pfnGetRtmpClient ? m_pfnGetRtmpClient() : nullptr;
}

ProxyLoadStatus CMeetingApp::LoadProxySettings(std::string* defaultHost, std::string* defaultPort)
{
    CRtmpClient* client = GetRtmpClient();
    if (!client || !client->IsProxyEnabled())
        return ProxyLoadStatus::NotEnabled;
    ProxySetting setting;
    // Any load failure ends up here, not just a missing file. Nothing is applied then; the caller
    // only receives the client's default host and port, for instance to offer them.
    if (ProxySetting::Load(ProfileStore::ForUser(), PasswordKeeper::Instance(), setting) != ProfileStatus::Ok) {
        std::string host;
        std::string port;
        // Filled into locals first, so a caller may pass null for either output.
        client->GetDefaultProxy(&host, &port);
        if (defaultHost)
            *defaultHost = host;
        if (defaultPort)
            *defaultPort = port;
        return ProxyLoadStatus::NothingSaved;
    }
    ApplyProxySetting(setting);
    return ProxyLoadStatus::Applied;
}

void CMeetingApp::ApplyProxySetting(const ProxySetting& setting)
{
    ApplyProxySetting(setting, CWebServiceClient::GetInstance(), CHttpTransfer::GetInstance());
}

// Either worker may be null and is then left out, while the members are still updated.
void CMeetingApp::ApplyProxySetting(const ProxySetting& setting, CWebServiceClient* webService,
                                    CHttpTransfer* transfer)
{
    // The members are what CurrentProxySetting reports later. The type is stored as given; a
    // negative one is turned into 0 both there and for the workers below.
    m_nNetType = setting.m_NetType;
    m_strProxyIP = setting.m_ProxyIP;
    m_strProxyPort = setting.m_ProxyPort;
    m_strProxyUser = setting.m_userName;
    m_strProxyPwd = setting.m_userPwd;
    // Both workers together, also for "no proxy", so that web-service calls
    // and transfers never go different ways.
    const int mode = m_nNetType > 0 ? m_nNetType : 0;
    if (webService)
        webService->SetProxy(mode, m_strProxyIP, m_strProxyPort, m_strProxyUser, m_strProxyPwd);
    if (transfer)
        transfer->SetProxy(mode, m_strProxyIP, m_strProxyPort, m_strProxyUser, m_strProxyPwd);
}

ProxySetting CMeetingApp::CurrentProxySetting() const
{
    ProxySetting setting;
    setting.m_NetType = m_nNetType > 0 ? m_nNetType : 0;
    setting.m_ProxyIP = m_strProxyIP;
    setting.m_ProxyPort = m_strProxyPort;
    setting.m_userName = m_strProxyUser;
    setting.m_userPwd = m_strProxyPwd;
    return setting;
}

// Reads m_strMeetingAddress, which must be set beforehand. On any status but Ok the base address,
// the flag and the meeting id keep their former values.
MeetingAddressStatus CMeetingApp::ReadMeetingAddress(MeetingAddress& address)
{
    const MeetingAddressStatus status = address.Parse(m_strMeetingAddress);
    if (status != MeetingAddressStatus::Ok)
        return status;
    m_strWebBaseUrl = address.WebBaseUrl();
    m_bFromIM = address.m_bFromIM;
    SetMeetingID(address.m_strMeetingID);
    return status;
}

// --- web service ---

void CMeetingApp::CallWebService(int id, const std::string& serviceName, const std::string& methodName,
                                 const AMFVariant& param)
{
    ::CallWebService(*CWebServiceClient::GetInstance(), m_strWebBaseUrl.toStdString(), id, serviceName,
                     methodName, param);
}

// The leading "::" in the body picks the free function of the same name; without it the call would
// resolve to this member.
void CMeetingApp::CallWebServiceArray(int id, const std::string& serviceName, const std::string& methodName,
                                      const AMFVariant& param)
{
    ::CallWebServiceArray(*CWebServiceClient::GetInstance(), m_strWebBaseUrl.toStdString(), id, serviceName,
                          methodName, param);
}

// Goes to m_strDocConvertServerAddr, not to the web base address taken from the meeting address.
void CMeetingApp::CallWebServiceBase2(int id, const std::string& serviceName, const std::string& methodName,
                                      const AMFVariant& param)
{
    ::CallWebServiceBase2(*CWebServiceClient::GetInstance(), m_strDocConvertServerAddr, id, serviceName,
                          methodName, param);
}

// --- settings files ---

int CMeetingApp::SaveProfile(const QString& name, const AMFVariant* value)
{
    if (!value)
        return 0;
    // Success is 1 and every failure 0, so the reason for a failure is lost to the caller.
    return ProfileStore::ForUser().Save(name, *value) == ProfileStatus::Ok ? 1 : 0;
}

// Pass status where a failed load has to be told apart from a stored value; the returned variant
// alone does not say.
AMFVariant CMeetingApp::LoadProfile(const QString& name, ProfileStatus* status)
{
    AMFVariant value;
    const ProfileStatus result = ProfileStore::ForUser().Load(name, value);
    if (status)
        *status = result;
    return value;
}

// --- utilities ---

QString CMeetingApp::GetAppPath()
{
    // applicationDirPath needs an application object. Before one exists the executable's own link
    // in /proc is followed to the same folder.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

bool CMeetingApp::FileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

int64_t CMeetingApp::GetFileSize64(const QString& path)
{
    if (path.isEmpty())
        return 0;
    QFile file(path);
    // -1 marks a path that is no regular file or cannot be opened, which keeps it apart from an
    // empty file with size 0.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return -1;
    return file.size();
}

// Each character of delimiters separates on its own, and the pieces are appended to whatever the
// list already holds. With ";" the text "a;;b" gives "a", emptyValue, "b", or just "a" and "b"
// with skipEmpty.
void CMeetingApp::SplitString(const QString& text, const QString& delimiters, QStringList& pieces, bool skipEmpty,
                              const QString& emptyValue)
{
    // front() below needs at least one character.
    if (delimiters.isEmpty())
        return;
    // The first delimiter closes the last piece too.
    const QString closed = text + delimiters.front();
    qsizetype start = 0;
    for (qsizetype i = 0; i < closed.size(); ++i) {
        if (!delimiters.contains(closed[i]))
            continue;
        if (i > start)
            pieces.append(closed.mid(start, i - start));
        else if (!skipEmpty)
            pieces.append(emptyValue);
        start = i + 1;
    }
}

// Empty pieces are kept: "a,,b" gives three, and an empty text gives one empty piece, so the
// result is never empty.
std::vector<std::string> CMeetingApp::SplitStdString(const std::string& text, char delimiter)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t at = text.find(delimiter); at != std::string::npos; at = text.find(delimiter, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

QString CMeetingApp::IntToString(int value)
{
    return QString::number(value);
}

std::string CMeetingApp::FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatStringV(format, args);
    va_end(args);
    return text;
}

std::string CMeetingApp::FormatStringV(const char* format, va_list args)
{
    // Callers rely on a bounded result: at most 4095 characters.
    constexpr size_t kBufferSize = 4096;
    if (!format)
        return std::string();
    std::vector<char> buffer(kBufferSize, '\0');
    const int written = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    if (written < 0)
        return std::string();
    // vsnprintf returns the length the full text would have had. For 5000 characters the buffer
    // holds 4095 and a terminator, so the length is cut to 4095 to stay inside it.
    return std::string(buffer.data(), std::min<size_t>(static_cast<size_t>(written), kBufferSize - 1));
}

// Hours are neither padded nor wrapped at a day: 3725 seconds give "1:02:05" and 90000 give
// "25:00:00".
QString CMeetingApp::FormatDuration(int seconds)
{
    if (seconds < 0)
        seconds = 0;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString CMeetingApp::GetLocaleName()
{
    return LocaleNameFromSystem();
}

int CMeetingApp::GetTextWidth(QWidget* window, const QString& text, bool wide)
{
    const QFont font = dsGetFont(QStringLiteral("default"));
    // With a window the metrics follow that window's screen resolution, which can change the
    // width.
    const QFontMetrics metrics = window ? QFontMetrics(font, window) : QFontMetrics(font);
    return metrics.horizontalAdvance(text) + (wide ? 32 : 12);
}

// Values 0 to 10 are choices, so 5 gives 512, and anything from 11 up is returned unchanged, so
// 768 stays 768. A choice added to the table takes its index away from the range read as plain
// kbit/s.
int CMeetingApp::BandwidthToKbps(int index)
{
    // Choice 0 is "any": no limit.
    static constexpr int kKbps[] = {0, 56, 128, 256, 384, 512, 1024, 1536, 2048, 3072, 4096};
    constexpr int kChoices = static_cast<int>(std::size(kKbps));
    if (index < 0)
        return 0;
    // Older records hold kbit/s instead of a choice.
    return index < kChoices ? kKbps[index] : index;
}

namespace {
// Searches depth first and returns the first match in menu order. An entry that opens a submenu is
// never a match itself, only the entries inside it.
QAction* FindCommand(QMenu* menu, int commandId)
{
    for (QAction* action : menu->actions()) {
        if (QMenu* submenu = action->menu()) {
            if (QAction* found = FindCommand(submenu, commandId))
                return found;
            continue;
        }
        // The validity test matters for command 0, because toInt on an entry without data also
        // gives 0.
        if (!action->isSeparator() && action->data().isValid() && action->data().toInt() == commandId)
            return action;
    }
    return nullptr;
}
} // namespace

// Returns the state before the toggle. False can therefore also mean that the command was not
// found.
bool CMeetingApp::ToggleMenuCheck(QMenu* menu, int commandId)
{
    QAction* action = menu ? FindCommand(menu, commandId) : nullptr;
    if (!action)
        return false;
    // An entry that was not checkable counts as unchecked, so the first toggle makes it checkable
    // and checks it.
    const bool wasChecked = action->isCheckable() && action->isChecked();
    action->setCheckable(true);
    action->setChecked(!wasChecked);
    return wasChecked;
}

int CMeetingApp::NextTransferID()
{
    return m_nNextTransferID++;
}

// The pointer leads into the map and is valid until RemoveTransfer erases that id. For an id
// already in use the record returned holds the earlier path and total, not the arguments of this
// call.
CTransferInfo* CMeetingApp::AddTransfer(int id, const QString& path, int total, int kind, bool allUser, int receivers)
{
    CTransferInfo info;
    info.m_nId = id;
    info.m_strPath = path;
    info.m_nTotal = total;
    info.m_nKind = kind;
    info.m_bAllUser = allUser;
    info.m_nReceivers = receivers;
    // An id already present keeps its earlier record.
    return &m_mapTransfers.try_emplace(id, info).first->second;
}

CTransferInfo* CMeetingApp::FindTransfer(int id)
{
    const auto found = m_mapTransfers.find(id);
    return found == m_mapTransfers.end() ? nullptr : &found->second;
}

void CMeetingApp::RemoveTransfer(int id)
{
    m_mapTransfers.erase(id);
}

AMFVariant CMeetingApp::MakeUserInfo(const UserInfo* user)
{
    // Without a user the number 0 is sent in place of an object.
    return user ? user->ToVariant() : AMFVariant(0);
}

// --- server calls ---

void CMeetingApp::CallServer(const std::string& name, const AMFVariant& parameters)
{
    // Without a media client the call is dropped silently, and this holds for every message method
    // below.
    if (CRtmpClient* client = GetRtmpClient())
        client->Call(name, parameters);
}

void CMeetingApp::CallClientFunc(const std::string& functionName, uint32_t targetID, const AMFVariant& payload)
{
    CallServer("ServerFunc_CallClientFunc", MakeCallParameters({functionName, targetID, payload}));
}

// Builds the record shared by publishing and deleting. Optional fields are left out instead of
// being sent as 0 or empty, so a zero associatedUserID or expires cannot be passed on explicitly.
AMFVariant CMeetingApp::BuildRemoteMsg(const std::string& name, uint32_t toID, uint32_t associatedUserID,
                                       const AMFVariant& body, const std::string& id,
                                       const std::string& associatedMsgID, int32_t expires) const
{
    AMFVariant record = AMFVariant::MakeObject();
    record["senderID"] = GetLocalUserID();
    record["toID"] = toID;
    record["name"] = name;
    if (associatedUserID != 0)
        record["associatedUserID"] = associatedUserID;
    // A default-constructed variant stands for "no body".
    if (!(body == AMFVariant()))
        record["body"] = body;
    // One item per name unless the sender gives it an id of its own.
    record["id"] = id.empty() ? name : id;
    if (!associatedMsgID.empty())
        record["associatedMsgID"] = associatedMsgID;
    if (expires != 0)
        record["expires"] = expires;
    return record;
}

void CMeetingApp::PubMsg(const std::string& name, uint32_t toID, uint32_t associatedUserID, const AMFVariant& body,
                         const std::string& id, const std::string& associatedMsgID, int32_t expires)
{
    CallServer("Remote_PubMsg",
               MakeCallParameters({BuildRemoteMsg(name, toID, associatedUserID, body, id, associatedMsgID, expires)}));
}

// Give the same name and id as in PubMsg, so that both records carry the same "id". Expiry is
// passed as 0 and is thus absent from the record.
void CMeetingApp::DelMsg(const std::string& name, uint32_t toID, uint32_t associatedUserID, const AMFVariant& body,
                         const std::string& id, const std::string& associatedMsgID)
{
    CallServer("Remote_DelMsg", MakeCallParameters({BuildRemoteMsg(name, toID, associatedUserID, body, id, associatedMsgID, 0)}));
}

void CMeetingApp::PubMsgMulti(const AMFVariant& items)
{
    // The whole list travels as one parameter, in a single call.
    CallServer("Remote_PubMsgMulti", MakeCallParameters({items}));
}

void CMeetingApp::DelMsgMulti(const AMFVariant& items)
{
    CallServer("Remote_DelMsgMulti", MakeCallParameters({items}));
}

// --- the local participant ---

uint32_t CMeetingApp::GetLocalUserID() const
{
    const ILocalUserSource* source = GetLocalUserSource();
    // 0 stands for "no local user known", which BuildRemoteMsg then sends as senderID.
    return source ? source->GetLocalUserID() : 0;
}

std::string CMeetingApp::GetLocalNickNameUtf8() const
{
    const ILocalUserSource* source = GetLocalUserSource();
    return source ? source->GetLocalNickNameUtf8() : std::string();
}

bool CMeetingApp::IsLocalUserAudit() const
{
    const ILocalUserSource* source = GetLocalUserSource();
    // Without a source the user counts as not being an auditor.
    return source && source->IsLocalUserAudit();
}
