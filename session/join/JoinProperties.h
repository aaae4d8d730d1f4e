#pragma once
// The meeting's properties (the result of Meeting.GetMeetingProp or
// GetMeetingPropBySerial) and what kind of result a reply holds.

#include "AMFVariant.h"

#include <cstdint>
#include <string>

enum class JoinPropertiesKind {
    Missing,    // null, or a shape that is neither a code nor a map
    JoinError,  // a number, or a text holding only a number: a join error code
    Properties, // a map of the properties
};

class JoinProperties
{
public:
    // Which kind `result` is; with JoinError, *code holds the code.
    static JoinPropertiesKind Classify(const AMFVariant& result, int* code = nullptr);
    // Every value arrives as text; numbers are read as decimal text (text
    // without a leading number reads 0). Missing keys read as 0 or empty.
    static JoinProperties FromResult(const AMFVariant& result);

    int m_nLayoutMode = 0;
    int m_nMaxOpenVideoNum = 0;
    int m_nMaxSpeakerNum = 0;
    int m_nVideoCodecType = 0;
    int m_nVideoSize = 0;
    int64_t m_nTimeBegin = 0;
    int64_t m_nTimeEnd = 0;
    int m_nModifySetting = 0;
    std::string m_strMeetingID;
    std::string m_strSerial;
    std::string m_strUseage; // the feature string
    int m_nAudioMode = 0;
    // UTF-8.
    std::string m_strScheduleInfo;
    std::string m_strSpeakerInfo;
    std::string m_strMeetingInfo;
    std::string m_strMeetingName;
    int m_nProductType = 0;
    int m_nSaveChat = 0;
    std::string m_strMeetingUserType;
};
