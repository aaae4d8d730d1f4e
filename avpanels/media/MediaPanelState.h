#pragma once
// The media panel's states and what each button does in them, without the
// window: idle (no file) → playing (a file accepted) ⇄ paused → idle (stop).
// Each step returns the media-client call to make; View() tells the buttons.

namespace MediaPanel {

enum class State { Idle, Playing, Paused };
enum class Call { None, Start, Pause, Resume, Stop, Seek };

struct View
{
    bool playEnabled;
    bool stopEnabled;
    const char* playImage; // the drawn item of the play/pause button
    bool timerRunning;     // timer 1 polls the media client
};

} // namespace MediaPanel

class MediaPanelState
{
public:
    // A chosen file: Start when its type is accepted (from any state).
    MediaPanel::Call Open(bool accepted);
    MediaPanel::Call TogglePlay();
    MediaPanel::Call Stop();
    // The media client could not open the started file: back to idle, nothing to stop.
    void Refused();
    // The slider moved to `position`: Seek while playing; otherwise the
    // slider goes back to 0 (`*sliderAfter`) and nothing is sought.
    MediaPanel::Call SliderMoved(int position, int* sliderAfter) const;

    MediaPanel::State State() const { return m_state; }
    bool Playing() const { return m_state == MediaPanel::State::Playing; }
    MediaPanel::View View() const;

private:
    MediaPanel::State m_state = MediaPanel::State::Idle;
    const char* m_playImage = "button.Pause_icon_01";
};
