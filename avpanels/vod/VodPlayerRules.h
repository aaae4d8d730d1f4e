#pragma once
// The recorded-meeting page without its window: the list, the two states
// (listing, playing), who may start and stop, and in which order the bus
// item and the navigation go. The page (CVodDlg) carries the effects out.

#include "VodRecordRow.h"

#include <string>
#include <vector>

class AMFVariant;

class IVodPlayerSink
{
public:
    virtual ~IVodPlayerSink() = default;
    virtual void RequestRecordList() = 0;   // "Record"."GetMeetingRecord"
    virtual void PublishPlayerItem(int recordId) = 0; // "VODPlayerMsg", to everybody
    virtual void DeletePlayerItem() = 0;
    virtual void Navigate(const std::string& url) = 0;
    virtual void ApplyLayout(bool playing) = 0;
    virtual void EnableRefresh(bool enabled) = 0;
    virtual void EnableStop(bool enabled) = 0;
};

namespace VodPlayer {

// The player page's address: the web base + "/static/flex/VODPlayer.swf?recordid=" + id +
// "&meetingid=" + the meeting id, percent-encoded (it comes from the meeting address).
std::string PlayerAddress(const std::string& webBaseUrl, int recordId, const std::string& meetingId);

// The layout rows of each state; widgets not named are hidden.
struct LayoutRows
{
    const char* rows[4];
};
const LayoutRows& Layout(bool playing);

} // namespace VodPlayer

class VodPlayerRules
{
public:
    VodPlayerRules(IVodPlayerSink& sink, std::string webBaseUrl, std::string meetingId);

    void SetChairman(bool chairman) { m_bChairman = chairman; }

    void Refresh();
    void SetRecordList(const AMFVariant& rows);
    // A failed reply: Refresh works again.
    void OnRecordListFailed();
    // The "start" link of a row: the chairman's only.
    void StartClicked(int row);
    void PlayRecord(int recordId);
    void Stop();

    bool Playing() const { return m_bPlaying; }
    bool Chairman() const { return m_bChairman; }
    const std::vector<VodRecordRow>& Rows() const { return m_rows; }

private:
    IVodPlayerSink& m_sink;
    const std::string m_webBaseUrl;
    const std::string m_meetingId;
    bool m_bChairman = false;
    bool m_bPlaying = false;
    std::vector<VodRecordRow> m_rows;
};
