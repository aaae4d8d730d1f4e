#pragma once
// The client configuration of the reply to Config.GetConfig: the media,
// sharing and document servers and a few switches. Empty server addresses
// mean the host of the meeting's web address.

#include "AMFVariant.h"

#include <string>

class CMeetingApp;

class MeetingConfig
{
public:
    // `result` is the reply's result map; `webHost` the host of the web
    // address (no scheme, no port), `webBase` the web base URL
    // ("http://host[:port]"). Missing or non-text values read as empty.
    static MeetingConfig FromReply(const AMFVariant& result, const std::string& webHost, const std::string& webBase);

    // The application's part: HD video, video-cycle text, document download,
    // multi-stream, conversion-server address, upload URL and product type.
    void ApplyTo(CMeetingApp& app) const;
    // Conversion-server address + "/" + UploadFileAddr.
    std::string UploadUrl() const;
    // Where downloads are fetched from: the conversion-server address.
    const std::string& DownloadBase() const { return m_strDocConvertServerAddr; }

    std::string m_strEnterPrise;
    std::string m_strMediaServerIP;
    std::string m_strMediaServerPort;
    std::string m_strSlaveMediaServerPort;
    std::string m_strMediaServerInstName;
    std::string m_strUploadFileAddr;
    std::string m_strVNCServerIP;
    std::string m_strVNCPort;
    bool m_bHDVideo = false;
    std::string m_strCycle;
    bool m_bDocDownload = false;
    bool m_bMultiStream = false;
    std::string m_strDocConvertServerAddr;
    // "S" (a slave server) makes it false.
    bool m_bMasterServer = true;
    std::string m_strProductType;
};
