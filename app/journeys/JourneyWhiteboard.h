#pragma once

#include <QRect>
#include <gtest/gtest.h>
#include <QString>

class JourneyDisplay;
class JourneyParticipant;

// What a journey reads of the whiteboard's movie, which the browser engine draws.
namespace JourneyWhiteboard {

// The movie's toolbar row at the whiteboard's top.
constexpr int kToolbarHeight = 60;

// The first element of the movie's page the CSS selector finds: where it is on
// the screen (empty when there is none) and whether it takes clicks.
QRect Element(JourneyParticipant& participant, const QString& selector, bool* enabled = nullptr);

// Red pixels on the board below the toolbar (a red stroke, the pointer's
// dot); -1 while the board is not on the screen.
int RedOnBoard(JourneyParticipant& participant, const JourneyDisplay& display);

// The chairman puts the meeting under chairman control from his top bar, and
// both turn to the whiteboard's tab.
::testing::AssertionResult BothOnTheBoardUnderChairmanControl(JourneyParticipant& chairman, JourneyParticipant& other);

} // namespace JourneyWhiteboard
