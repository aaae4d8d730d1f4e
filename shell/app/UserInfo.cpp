/*
 * Packs a participant into a new AMF object keyed by the member names; the two Qt strings are
 * converted to UTF-8 first.
 */
#include "UserInfo.h"

AMFVariant UserInfo::ToVariant() const
{
    AMFVariant record = AMFVariant::MakeObject();
    record["m_MeetBuddyID"] = m_MeetBuddyID;
    record["m_VideoID"] = m_VideoID;
    record["m_VideoStatus"] = m_VideoStatus;
    record["m_PublishedAudio"] = m_PublishedAudio;
    record["m_ControlStatus"] = m_ControlStatus;
    record["m_PictureName"] = m_PictureName.toUtf8().toStdString();
    record["m_NickName"] = m_NickName.toUtf8().toStdString();
    return record;
}
