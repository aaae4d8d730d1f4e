#pragma once

#include <chrono>
#include <map>

// Who may read and change the local devices from afar: only the participant
// the roster holds as chairman asks or sets, and a device report is shown only
// from a participant asked within the last 30 seconds.
class AVPropGate
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kAnswerWindow{30};

    // "ClientFunc_GetAVProp" / "ClientFunc_SetAVProp" from `sender`.
    static bool AcceptFromSender(unsigned sender, unsigned chairmanId)
    {
        return sender != 0 && sender == chairmanId;
    }

    // The local user asked `userId` for his devices.
    void NoteAsked(unsigned userId, Clock::time_point now);
    // A "ClientFunc_GetAVPropACK" from `sender`: shown only when asked in time;
    // an accepted answer uses up the question.
    bool AcceptAnswer(unsigned sender, Clock::time_point now);

private:
    std::map<unsigned, Clock::time_point> m_asked;
};
