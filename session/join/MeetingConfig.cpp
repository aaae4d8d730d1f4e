/*
 * Reads the configuration reply into a MeetingConfig and hands part of it to the application.
 * FromReply accepts texts only, replaces empty server addresses with the web address and turns
 * text switches into bools. UploadUrl and ApplyTo work on the filled object, so they already see
 * the replaced addresses.
 */
#include "MeetingConfig.h"

#include "CMeetingApp.h"

#include <QString>

namespace {
// Only texts count; a number or a map where a text belongs reads as empty.
std::string Text(const AMFVariant& result, const char* key)
{
    const AMFVariant& value = result[key];
    return value.Type() == VT_String ? value.AsString() : std::string();
}
} // namespace

MeetingConfig MeetingConfig::FromReply(const AMFVariant& result, const std::string& webHost,
                                       const std::string& webBase)
{
    MeetingConfig config;
    // A reply that is no map is read as one without any key.
    const AMFVariant& fields = result.Type() == VT_Object && !result.IsArray() ? result : AMFVariant::Null();
    config.m_strEnterPrise = Text(fields, "EnterPrise");
    config.m_strMediaServerIP = Text(fields, "MediaServerIP");
    // Empty covers a missing key, an empty text and a value of another type, such as the number 5.
    if (config.m_strMediaServerIP.empty())
        config.m_strMediaServerIP = webHost;
    config.m_strMediaServerPort = Text(fields, "MediaServerPort");
    config.m_strSlaveMediaServerPort = Text(fields, "SlaveMediaServerPort");
    config.m_strMediaServerInstName = Text(fields, "MediaServerInstName");
    config.m_strUploadFileAddr = Text(fields, "UploadFileAddr");
    config.m_strVNCServerIP = Text(fields, "VNCServerIP");
    if (config.m_strVNCServerIP.empty())
        config.m_strVNCServerIP = webHost;
    config.m_strVNCPort = Text(fields, "VNCPort");
    // Only the exact text "T" switches this on; "t", "1" or a boolean true leaves it off.
    config.m_bHDVideo = Text(fields, "HDVideo") == "T";
    config.m_strCycle = Text(fields, "Cycle");
    config.m_bDocDownload = Text(fields, "DOCDownload") == "T";
    config.m_bMultiStream = Text(fields, "MultiStream") == "T";
    config.m_strDocConvertServerAddr = Text(fields, "DocConvertServerAddr");
    if (config.m_strDocConvertServerAddr.empty())
        config.m_strDocConvertServerAddr = webBase;
    // Tested the other way round from the switches above: a missing or unknown type counts as a
    // master server, and only "S" as a slave.
    config.m_bMasterServer = Text(fields, "ServerType") != "S";
    config.m_strProductType = Text(fields, "ProductType");
    return config;
}

std::string MeetingConfig::UploadUrl() const
{
    return m_strDocConvertServerAddr + "/" + m_strUploadFileAddr;
}

void MeetingConfig::ApplyTo(CMeetingApp& app) const
{
    app.m_bHDVideo = m_bHDVideo;
    app.m_strCycle = m_strCycle;
    app.m_bDocDownload = m_bDocDownload;
    app.m_bMultiStream = m_bMultiStream;
    app.m_strDocConvertServerAddr = m_strDocConvertServerAddr;
    app.m_strUploadUrl = UploadUrl();
    app.SetProductType(QString::fromStdString(m_strProductType));
}
