#pragma once
// The application object: the program-wide meeting state many windows share
// (media-client entry point, meeting address, web base, proxy, feature
// switches) and the small utilities every subsystem calls. Start-up itself
// (the sequence that shows dialogs) lives with the program; this class holds
// the parts of it that are plain logic. Every member but m_pfnGetRtmpClient is
// touched on the UI thread only.

#include "AMFVariant.h"
#include "CTransferInfo.h"
#include "ILocalUserSource.h"
#include "MeetingAddress.h"
#include "ProfileStore.h"
#include "ProxySetting.h"
#include "UserInfo.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CHttpTransfer;
class CRtmpClient;
class CWebServiceClient;
class QLockFile;
class QMenu;
class QWidget;

enum class MediaClientStatus {
    Ok,
    LibraryMissing, // libProxy.so did not load
    ExportMissing,  // it loaded but has no "GetRtmpClient"
};

enum class ProxyLoadStatus {
    NotEnabled,   // the media client says proxies are not used at all
    Applied,      // the saved proxy is in the members and the network workers
    NothingSaved, // no (sound) saved proxy: open the network settings dialog
                  // with the desktop's proxy as its default
};

class CMeetingApp
{
public:
    CMeetingApp();
    ~CMeetingApp();
    CMeetingApp(const CMeetingApp&) = delete;
    CMeetingApp& operator=(const CMeetingApp&) = delete;

    // --- start-up logic ---

    // Single instance: takes the lock "IvraMeeting" atomically, in
    // $TESSALY_HOME when that is set (so a second profile runs beside the
    // first), else in the user's runtime folder; false when another running
    // instance holds it. The lock is held until this object is destroyed (or
    // ReleaseInstanceLock).
    bool AcquireInstanceLock();
    void ReleaseInstanceLock();
    static QString InstanceLockPath();

    // Loads the media client (libProxy.so beside the program unless a path
    // is given) and binds its "GetRtmpClient". On any failure
    // m_pfnGetRtmpClient stays null.
    MediaClientStatus BindMediaClient(const QString& libraryPath = QString());
    // Start-up step 5: loads a COM server library from the program's library
    // folder (or `folder`) and runs its DllRegisterServer. A missing library
    // or entry is skipped; a failed registration writes one debug line. The
    // library stays loaded. True when the server registered.
    static bool RegisterComServer(const QString& fileName, const QString& folder = QString());
    static const char* MediaClientStatusText(MediaClientStatus status);
    // The one media client, or null before BindMediaClient succeeded.
    CRtmpClient* GetRtmpClient() const;

    // Applies the saved proxy when the program was started with an address.
    // With NothingSaved, *defaultHost / *defaultPort hold the desktop's proxy
    // (when it names one) for the network settings dialog.
    ProxyLoadStatus LoadProxySettings(std::string* defaultHost = nullptr, std::string* defaultPort = nullptr);
    // Copies the proxy into the members and hands it to both network workers
    // at once; type 0 switches their proxy off.
    void ApplyProxySetting(const ProxySetting& setting);
    void ApplyProxySetting(const ProxySetting& setting, CWebServiceClient* webService, CHttpTransfer* transfer);
    ProxySetting CurrentProxySetting() const;

    // Percent-decodes and splits m_strMeetingAddress into `address`; with Ok
    // also sets m_strWebBaseUrl, m_bFromIM and the meeting id. Any other
    // status but Empty means: show kMeetingAddressError and exit nonzero.
    MeetingAddressStatus ReadMeetingAddress(MeetingAddress& address);

    // --- web service (replies come back as WM_WEBSERVICE_REPLY) ---

    // Base m_strWebBaseUrl; one parameter.
    void CallWebService(int id, const std::string& serviceName, const std::string& methodName,
                        const AMFVariant& param);
    // Base m_strWebBaseUrl; param is the array of the method's arguments.
    void CallWebServiceArray(int id, const std::string& serviceName, const std::string& methodName,
                             const AMFVariant& param);
    // Base m_strDocConvertServerAddr, for the document and file methods.
    void CallWebServiceBase2(int id, const std::string& serviceName, const std::string& methodName,
                             const AMFVariant& param);

    // --- settings files (Profiles/ of the per-user folder) ---

    // 1 when written, 0 when not (old file left in place).
    int SaveProfile(const QString& name, const AMFVariant* value);
    // Null when nothing sound is stored; *status says why.
    AMFVariant LoadProfile(const QString& name, ProfileStatus* status = nullptr);

    // --- utilities ---

    // The callers' "Windows Vista or later" class, which here always holds:
    // settings live in the per-user folder.
    int GetOSVersion() const { return 6; }
    // The folder of the program file, without a trailing "/".
    static QString GetAppPath();
    // True only for a regular file (not a folder, not a pattern).
    static bool FileExists(const QString& path);
    // 0 for an empty path, -1 when the file cannot be opened.
    static int64_t GetFileSize64(const QString& path);

    // Splits at every character of `delimiters` and appends the pieces; an
    // empty piece is appended as `emptyValue` unless skipEmpty.
    static void SplitString(const QString& text, const QString& delimiters, QStringList& pieces,
                            bool skipEmpty, const QString& emptyValue = QString());
    // Cuts at every `delimiter`; empty pieces and the rest after the last
    // delimiter (even empty) are kept.
    static std::vector<std::string> SplitStdString(const std::string& text, char delimiter);
    static QString IntToString(int value);
    // printf-style; the result is cut at 4095 bytes.
    static std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static std::string FormatStringV(const char* format, va_list args);
    // "h:mm:ss"; negative durations read as 0.
    static QString FormatDuration(int seconds);
    // "zh_CN", "zh_TW", "ja_JP" or "en_US" from the process locale.
    static QString GetLocaleName();
    // Width of the text in the skin font "default", plus 32 (wide) or 12.
    static int GetTextWidth(QWidget* window, const QString& text, bool wide);
    // Bandwidth choice 0-10 to kbit/s (0 no limit); larger values are kbit/s
    // already (older records) and pass through; negative gives 0.
    static int BandwidthToKbps(int index);
    // Flips the check mark of the action whose data() is commandId (searched
    // in submenus too); true when it was checked before.
    static bool ToggleMenuCheck(QMenu* menu, int commandId);

    // Transfers (UI thread only).
    int NextTransferID();
    // Keeps an earlier record under the same id and returns it.
    CTransferInfo* AddTransfer(int id, const QString& path, int total, int kind, bool allUser, int receivers);
    CTransferInfo* FindTransfer(int id);
    void RemoveTransfer(int id);

    std::string GetMeetingID() const { return m_strMeetingID; }
    void SetMeetingID(const std::string& meetingId) { m_strMeetingID = meetingId; }
    void SetProductType(const QString& productType) { m_strProductType = productType; }

    // The integer 0 for no participant.
    static AMFVariant MakeUserInfo(const UserInfo* user);

    // --- server calls through the media client (fire and forget; nothing
    // is sent while no media client is bound) ---

    // "ServerFunc_CallClientFunc" [null, name, target (0 everybody), payload].
    void CallClientFunc(const std::string& functionName, uint32_t targetID, const AMFVariant& payload);
    // The bus record: "senderID" (the local user id), "toID" and "name"
    // always; "associatedUserID" unless 0; "body" unless null; "id" (the
    // name when empty); "associatedMsgID" unless empty; "expires" unless 0.
    AMFVariant BuildRemoteMsg(const std::string& name, uint32_t toID, uint32_t associatedUserID,
                              const AMFVariant& body, const std::string& id = std::string(),
                              const std::string& associatedMsgID = std::string(), int32_t expires = 0) const;
    // "Remote_PubMsg" [null, record].
    void PubMsg(const std::string& name, uint32_t toID, uint32_t associatedUserID, const AMFVariant& body,
                const std::string& id = std::string(), const std::string& associatedMsgID = std::string(),
                int32_t expires = 0);
    // "Remote_DelMsg" [null, record]; a delete never carries "expires".
    void DelMsg(const std::string& name, uint32_t toID, uint32_t associatedUserID, const AMFVariant& body,
                const std::string& id = std::string(), const std::string& associatedMsgID = std::string());
    // "Remote_PubMsgMulti" / "Remote_DelMsgMulti" [null, items]; items is an
    // array of records from BuildRemoteMsg.
    void PubMsgMulti(const AMFVariant& items);
    void DelMsgMulti(const AMFVariant& items);

    // --- the local participant, as the meeting core's table reports it ---

    // The table registers itself while it exists; null clears it.
    void SetLocalUserSource(const ILocalUserSource* source) { m_pLocalUserSource.store(source); }
    const ILocalUserSource* GetLocalUserSource() const { return m_pLocalUserSource.load(); }
    // 0 without a table or before the server assigned the id.
    uint32_t GetLocalUserID() const;
    // Empty without a table.
    std::string GetLocalNickNameUtf8() const;
    bool IsLocalUserAudit() const;

    // --- members ---

    void* m_hProxyModule = nullptr;
    std::unique_ptr<QLockFile> m_hInstanceMutex;
    CRtmpClient* (*m_pfnGetRtmpClient)() = nullptr;
    std::map<int, CTransferInfo> m_mapTransfers;
    // Picture numbers to picture files, for the placeholders of received
    // chat lines. Nothing fills it yet: it stays empty and a placeholder
    // shows nothing.
    std::map<uint32_t, QString> m_mapPictures;
    QString m_strMeetingAddress;
    AMFVariant m_varSlaveInfo;
    bool m_bHDVideo = false;
    bool m_bMultiStream = false;
    std::string m_strCycle;
    bool m_bDocDownload = false;
    std::string m_strDocDownloadUrl;
    std::string m_strDocConvertServerAddr;
    // Conversion-server address + "/" + the configuration's upload path.
    std::string m_strUploadUrl;
    QString m_strWebBaseUrl;
    bool m_bFromIM = false;
    // The meeting window goes without a caption and covers the whole screen.
    bool m_bNoCaption = false;

    // Feature flags (FeatureString).
    bool m_bUseAudio = true;
    bool m_bUseVideo = true;
    bool m_bUseWhiteboard = true;
    bool m_bUseAppShare = true;
    bool m_bUseInvite = true;
    bool m_bUseRecord = true;
    bool m_bUseMediaShare = true;
    bool m_bUseVideoCycle = true;
    bool m_bUseVote = true;
    bool m_bUseFileTransfer = true;
    bool m_bUseQA = true;
    bool m_bAutoChairman = false;
    bool m_bUseTextChat = false;
    bool m_bUseDocList = true;
    bool m_bUseShareWeb = false;
    bool m_bUseBkMusic = false;
    bool m_bUsePhoneCall = false;
    bool m_bUseH323Call = false;

    bool m_bShowChatArea = true;
    int m_nProductType = 0;
    bool m_bSyncVideoMode = false;
    bool m_bSyncVideoAuto = false;
    std::string m_strMeetingID;
    int m_nChairmanMode = 0;
    int m_nVoteActive = 0;
    int m_nNetType = -1; // -1 not loaded, 0 none, 1 HTTP, 2 SOCKS5
    std::string m_strProxyIP;
    std::string m_strProxyPort;
    std::string m_strProxyUser;
    std::string m_strProxyPwd;
    bool m_bFullScreen = false;
    bool m_bTopMost = false;
    QString m_strProductType;
    std::array<QRect, 100> m_rcMonitors;
    int m_nMonitorCount = 0;

private:
    // Sends when a media client is bound.
    void CallServer(const std::string& name, const AMFVariant& parameters);

    int m_nNextTransferID = 1;
    std::atomic<const ILocalUserSource*> m_pLocalUserSource{nullptr};
};

// The one application object.
extern CMeetingApp theApp;
