/*
 * Serves a panel's calls from three places: theApp answers for the local user, the media client
 * and the profiles, m_door takes the server intents, and m_requests keeps text lines in call
 * order. Phone, H323 and prize draw calls are recorded first and then passed to the door, while
 * RequestChairman is only recorded. The other door calls leave no line in m_requests, so a test
 * has to check those through the door.
 */
#include "TestMeetingCore.h"

#include "CMeetingApp.h"

#include <utility>

namespace {

std::string Number(long long value)
{
    return std::to_string(value);
}

} // namespace

uint32_t TestMeetingCore::LocalUserID() const
{
    return theApp.GetLocalUserID();
}

CRtmpClient* TestMeetingCore::MediaClient() const
{
    return theApp.GetRtmpClient();
}

bool TestMeetingCore::UploadProgress(int transferId, long long& done, long long& total) const
{
    // Looked up with find, so an unknown id adds no entry; it returns false and leaves done and
    // total as the caller had them.
    const auto upload = m_uploads.find(transferId);
    if (upload == m_uploads.end())
        return false;
    done = upload->second.first;
    total = upload->second.second;
    return true;
}

AMFVariant TestMeetingCore::LoadProfile(const QString& name) const
{
    return theApp.LoadProfile(name);
}

void TestMeetingCore::SaveProfile(const QString& name, const AMFVariant& value)
{
    theApp.SaveProfile(name, &value);
}

void TestMeetingCore::Record(std::string line)
{
    m_requests.push_back(std::move(line));
}

void TestMeetingCore::PublishMainVideo(uint32_t userId, int camera, bool main)
{
    m_door.PublishMainVideo(userId, camera, main);
}

void TestMeetingCore::MoveRemoteCamera(uint32_t userId, int code)
{
    m_door.MoveCamera(userId, code);
}

void TestMeetingCore::AllowVideoControl(bool allow)
{
    m_door.SetClientProperty("m_AllowVideoControl", AMFVariant(allow));
}

void TestMeetingCore::RequestChairman(QString& password)
{
    // Overwrite before clearing: after clear() the length is zero and fill would have nothing to
    // overwrite. The caller's string comes back empty, and the recorded line carries no password.
    password.fill(QChar(u'\0'));
    password.clear();
    Record("RequestChairman");
}

void TestMeetingCore::MakePhoneCall(const std::string& number, const std::string& nickname)
{
    // Number "100" with nickname "Ann" gives "MakePhoneCall 100 Ann"; an empty nickname leaves a
    // trailing space.
    Record("MakePhoneCall " + number + " " + nickname);
    m_door.MakePhoneCall(number, nickname);
}

void TestMeetingCore::HangUpPhoneCall(const std::string& number)
{
    Record("HangUpPhoneCall " + number);
    m_door.HangUpPhoneCall(number);
}

void TestMeetingCore::MakeH323Call(const std::string& address)
{
    Record("MakeH323Call " + address);
    m_door.MakeH323Call(address);
}

void TestMeetingCore::HangUpH323Call(const std::string& address)
{
    Record("HangUpH323Call " + address);
    m_door.HangUpH323Call(address);
}

void TestMeetingCore::StartPrizeDraw()
{
    Record("StartPrizeDraw");
    m_door.StartPrizeDraw();
}

void TestMeetingCore::AnnouncePrizeResult(const AMFVariant& result)
{
    // Name "Ann" with isCancel true gives "AnnouncePrizeResult Ann 1". Without a Name key the text
    // is empty, so two spaces precede the flag.
    Record("AnnouncePrizeResult " + (result.HasKey("Name") ? result["Name"].AsString() : std::string()) + " " +
           Number(result["isCancel"].AsBool()));
    m_door.AnnouncePrizeResult(result);
}

void TestMeetingCore::SetRoomLocked(bool locked)
{
    m_door.SetRoomLocked(locked);
}

void TestMeetingCore::SetAutoPushQuestions(bool on)
{
    m_door.SetAutoPushQuestions(on);
}

void TestMeetingCore::ShowWebUserList(bool shown)
{
    m_door.ShowWebUserList(shown);
}

void TestMeetingCore::ShowMeetingPeopleCount(bool shown)
{
    m_door.ShowMeetingPeopleCount(shown);
}

void TestMeetingCore::SetWebBaseCount(const std::string& count)
{
    m_door.SetWebBaseCount(count);
}

void TestMeetingCore::PublishRight(const std::string& key, const AMFVariant& flags)
{
    m_door.PublishRight(key, flags);
}
