/*
 * Decides what follows when the list is asked for, a recording starts or playback ends, and hands
 * each effect to the sink. A start click goes through StartClicked, which publishes and then calls
 * PlayRecord; a bus item reaches PlayRecord directly, and Stop ends there with id 0. The playing
 * and chairman flags are the state these steps share.
 */
#include "VodPlayerRules.h"

#include "VodRecordList.h"

#include <QByteArray>
#include <QUrl>

std::string VodPlayer::PlayerAddress(const std::string& webBaseUrl, int recordId, const std::string& meetingId)
{
    const QByteArray meeting = QUrl::toPercentEncoding(QString::fromUtf8(meetingId));
    return webBaseUrl + "/static/flex/VODPlayer.swf?recordid=" + std::to_string(recordId) +
           "&meetingid=" + meeting.toStdString();
}

const VodPlayer::LayoutRows& VodPlayer::Layout(bool playing)
{
    static constexpr LayoutRows kPlaying{{"EvaLayout, 4, 4, 2, 2", " zzz,X,60", " 25,,StopBtn,", " X,VodPlayer,-,"}};
    static constexpr LayoutRows kListing{{"EvaLayout, 4, 4, 2, 2", " zzz,80,X", " 25,RefreshBtn,,", " X,VodList,-,"}};
    return playing ? kPlaying : kListing;
}

VodPlayerRules::VodPlayerRules(IVodPlayerSink& sink, std::string webBaseUrl, std::string meetingId)
    : m_sink(sink), m_webBaseUrl(std::move(webBaseUrl)), m_meetingId(std::move(meetingId))
{
}

void VodPlayerRules::Refresh()
{
    m_sink.EnableRefresh(false);
    m_sink.RequestRecordList();
}

void VodPlayerRules::SetRecordList(const AMFVariant& rows)
{
    m_rows = VodRecordList::FromReply(rows);
    m_sink.EnableRefresh(true);
}

void VodPlayerRules::OnRecordListFailed()
{
    m_sink.EnableRefresh(true);
}

void VodPlayerRules::StartClicked(int row)
{
    // The row indexes m_rows, so the list must show them in the same order; a negative row is
    // refused before the cast to size_t.
    if (!m_bChairman || row < 0 || static_cast<size_t>(row) >= m_rows.size())
        return;
    const int recordId = m_rows[static_cast<size_t>(row)].m_nRecordID;
    // The others follow the bus item; the own page plays after it is out.
    m_sink.PublishPlayerItem(recordId);
    PlayRecord(recordId);
}

void VodPlayerRules::PlayRecord(int recordId)
{
    // Set before Navigate, because CVodDlg::Navigate reads Playing() back.
    m_bPlaying = recordId != 0;
    m_sink.Navigate(m_bPlaying ? VodPlayer::PlayerAddress(m_webBaseUrl, recordId, m_meetingId)
                               : std::string("about:blank"));
    m_sink.ApplyLayout(m_bPlaying);
    if (m_bPlaying)
        m_sink.EnableStop(m_bChairman);
}

void VodPlayerRules::Stop()
{
    m_sink.DeletePlayerItem();
    PlayRecord(0);
}
