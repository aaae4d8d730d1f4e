#pragma once
// The presence marks of "ClientFunc_EnablePresence" (its second parameter).

class AMFVariant;
class CMeetingApp;

class PresenceMarks
{
public:
    // With m_ResvMark 1: high-definition video from bit 0x20 of m_CtrlMark,
    // several streams per participant from bit 0x04 (never when started from
    // the messenger). Returns false, changing nothing, otherwise.
    static bool Apply(const AMFVariant& marks, CMeetingApp& app);
};
