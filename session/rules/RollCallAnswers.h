#pragma once
// Which roll call an attendee's answer counts for, on the chairman's side.
// An attendee's countdown opens when the call reaches her and closes one tick
// after the reply time, and her answer still has to come back: the result
// waits the reply time and a grace for that, and an answer that arrives after
// the result is shown still counts, bringing the shown result up to date,
// until the next roll call starts.

#include <limits>

class RollCallAnswers
{
public:
    // The countdown's last tick (1 s) and the way there and back.
    static constexpr int kAnswerGraceMs = 3000;
    // The longest reply time whose wait a timer period still holds.
    static constexpr int kMaxSeconds = (std::numeric_limits<int>::max() - kAnswerGraceMs) / 1000;

    // How long the chairman waits before the result: 0 for a reply time the
    // timer cannot run (none, or beyond kMaxSeconds).
    static int ResultDelayMs(int seconds);

    enum class Fate {
        Counted,         // the result to come will show it
        UpdatesResult,   // the result on show takes it in
        NoRollCall,      // no roll call was called: nothing shows it
    };

    void Start();
    void ResultShown();
    Fate Take() const;

private:
    bool m_bStarted = false;
    bool m_bResultShown = false;
};
