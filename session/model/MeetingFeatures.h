#pragma once
// The meeting's feature switches a panel reads to decide what it offers:
// the meeting properties as the join applied them (the application object's
// m_bUse* switches and m_bMultiStream). A panel
// reads them through IMeetingCore::Features() whenever it lays itself out,
// so a change of the meeting's properties shows on the next layout.

struct MeetingFeatures
{
    bool audio = true;
    bool video = true;
    // Participants may carry several cameras (one list row per camera).
    bool multiStream = false;
    bool textChat = false;
    // The top bar's tools and commands.
    bool docList = true;
    bool backgroundMusic = false;
    bool mediaShare = true;
    bool record = true;
    bool videoCycle = true;
    bool invite = true;
    bool phoneCall = false;
    bool h323Call = false;
    // The data area's pages.
    bool shareWeb = false;
    bool vote = true;
    bool whiteboard = true;
    bool fileTransfer = true;
    bool questions = true;
    bool appShare = true;
};
