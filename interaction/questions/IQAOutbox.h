#pragma once
// What the questions page sends: the web service's "Meeting" methods and the
// relayed client functions. The meeting window implements it; the page names
// no server function and never reaches the application object.

#include "AMFVariant.h"

#include <cstdint>
#include <string>

class IQAOutbox
{
public:
    virtual ~IQAOutbox() = default;

    // --- web service "Meeting" ---
    // "GetMeetingQANew" with the meeting id as int.
    virtual void RequestQuestionList() = 0;
    // "SaveA" [question, answer].
    virtual void SaveAnswer(const AMFVariant& question, const AMFVariant& answer) = 0;
    // "SetQAFlag" {id, flag}.
    virtual void SetQuestionFlag(int questionId, const std::string& flag) = 0;
    // "clearAllQA" with the meeting id string.
    virtual void ClearAllQuestions() = 0;
    // "clearQAByID" with the id.
    virtual void ClearQuestion(int questionId) = 0;

    // --- relayed client functions ---
    // "ClientFunc_PublishProblem" to everybody.
    virtual void PublishQuestion(const AMFVariant& question) = 0;
    // "ClientFunc_GetQuestInfo" to everybody and the sender.
    virtual void PushQuestion(const AMFVariant& question) = 0;
    // "ClientFunc_AssignUser" {userID, chatid} to everybody.
    virtual void AssignAnswerer(uint32_t userId, int questionId) = 0;
    // "ClientFunc_VoiceResponse" {id, flag} to everybody.
    virtual void SendVoiceResponse(int questionId, const std::string& flag) = 0;
    // "ClientFunc_ClearQA" with the id, 0 for all, to everybody.
    virtual void SendClearQuestions(uint32_t questionId) = 0;
};
