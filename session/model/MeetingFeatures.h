#pragma once
// The meeting's feature switches a panel reads to decide what it offers:
// the meeting properties as the join applied them (m_bUseAudio, m_bUseVideo,
// m_bMultiStream, m_bUseTextChat of the application object today). A panel
// reads them through IMeetingCore::Features() whenever it lays itself out,
// so a change of the meeting's properties shows on the next layout.

struct MeetingFeatures
{
    bool audio = true;
    bool video = true;
    // Participants may carry several cameras (one list row per camera).
    bool multiStream = false;
    bool textChat = false;
};
