/*
 * Sorts a properties reply into a map, an error code or nothing usable, and reads a map into typed
 * fields. The two steps do not depend on each other: FromResult returns plain defaults for
 * anything that is not an object, so only Classify tells a failed reply from a map whose values
 * are all missing.
 */
#include "JoinProperties.h"

#include "DecimalText.h"

#include <limits>

namespace {
std::string Text(const AMFVariant& result, const char* key)
{
    const AMFVariant& value = result[key];
    // Numbers are written as their decimal text; maps and the like read empty.
    return value.Type() == VT_String || value.IsNumber() ? value.AsString() : std::string();
}
} // namespace

JoinPropertiesKind JoinProperties::Classify(const AMFVariant& result, int* code)
{
    // Arrays have the type VT_Object too, so IsArray is what keeps a list from passing as a
    // property map.
    if (result.Type() == VT_Object)
        return result.IsArray() ? JoinPropertiesKind::Missing : JoinPropertiesKind::Properties;
    const std::optional<int64_t> number = ReadWholeNumber(result);
    // A number outside int is Missing, not clamped: 5000000000 must not turn into some other error
    // code.
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return JoinPropertiesKind::Missing;
    // Written for JoinError alone; with the other kinds the caller's variable keeps its old value.
    // A null pointer means the caller does not want the code.
    if (code)
        *code = static_cast<int>(*number);
    return JoinPropertiesKind::JoinError;
}

JoinProperties JoinProperties::FromResult(const AMFVariant& result)
{
    JoinProperties properties;
    if (result.Type() != VT_Object)
        return properties;
    properties.m_nLayoutMode = ReadDecimalInt(result["m_LayoutMode"]);
    properties.m_nMaxOpenVideoNum = ReadDecimalInt(result["m_MaxOpenVideoNum"]);
    properties.m_nMaxSpeakerNum = ReadDecimalInt(result["m_MaxSpeakerNum"]);
    properties.m_nVideoCodecType = ReadDecimalInt(result["m_VideoCodecType"]);
    properties.m_nVideoSize = ReadDecimalInt(result["m_VideoSize"]);
    // Times need the 64-bit reading: 4102444800 is above the int maximum of 2147483647 and would
    // be clamped.
    properties.m_nTimeBegin = ReadDecimalInt64(result["m_TimeBegin"]);
    properties.m_nTimeEnd = ReadDecimalInt64(result["m_TimeEnd"]);
    properties.m_nModifySetting = ReadDecimalInt(result["m_isModifySetting"]);
    properties.m_strMeetingID = Text(result, "m_meetingid");
    properties.m_strSerial = Text(result, "m_serial");
    properties.m_strUseage = Text(result, "m_useage");
    properties.m_nAudioMode = ReadDecimalInt(result["m_audiomode"]);
    properties.m_strScheduleInfo = Text(result, "m_scheduleinfo");
    properties.m_strSpeakerInfo = Text(result, "m_speakerinfo");
    properties.m_strMeetingInfo = Text(result, "m_meetinginfo");
    properties.m_strMeetingName = Text(result, "m_MeetingName");
    properties.m_nProductType = ReadDecimalInt(result["m_ProductType"]);
    properties.m_nSaveChat = ReadDecimalInt(result["m_SaveChat"]);
    properties.m_strMeetingUserType = Text(result, "m_MeetingUserType");
    return properties;
}
