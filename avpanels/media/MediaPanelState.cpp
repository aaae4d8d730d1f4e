/*
 * Holds the panel's state and answers each step with the call to make, where None means that
 * nothing is to be sent. The play image is stored beside the state instead of being derived from
 * it, so each step that should change it must set it.
 */
#include "MediaPanelState.h"

using namespace MediaPanel;

namespace {

constexpr const char* kPauseImage = "button.Pause_icon_01";
constexpr const char* kPlayImage = "#button.play_icon_01";

} // namespace

Call MediaPanelState::Open(bool accepted)
{
    if (!accepted)
        return Call::None;
    m_state = State::Playing;
    m_playImage = kPauseImage;
    return Call::Start;
}

Call MediaPanelState::TogglePlay()
{
    switch (m_state) {
    case State::Playing:
        m_state = State::Paused;
        m_playImage = kPlayImage;
        return Call::Pause;
    case State::Paused:
        m_state = State::Playing;
        m_playImage = kPauseImage;
        return Call::Resume;
    case State::Idle:
        break;
    }
    return Call::None;
}

Call MediaPanelState::Stop()
{
    if (m_state == State::Idle)
        return Call::None;
    // The image is left alone: after a stop from paused the play icon stays until the next
    // accepted file.
    m_state = State::Idle;
    return Call::Stop;
}

void MediaPanelState::Refused()
{
    m_state = State::Idle;
    m_playImage = kPauseImage;
}

Call MediaPanelState::SliderMoved(int position, int* sliderAfter) const
{
    const bool seek = m_state == State::Playing;
    // A null sliderAfter is allowed when only the call matters.
    if (sliderAfter)
        *sliderAfter = seek ? position : 0;
    return seek ? Call::Seek : Call::None;
}

MediaPanel::View MediaPanelState::View() const
{
    const bool active = m_state != State::Idle;
    return {active, active, m_playImage, active};
}
