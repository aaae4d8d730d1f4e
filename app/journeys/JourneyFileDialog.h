#pragma once
// The program's file dialog (Qt's own, as no desktop supplies one) answered
// as a user answers it: the path typed into its name box, then Enter.

#include <QString>

#include <gtest/gtest.h>

class JourneyParticipant;

// Waits for the dialog of that title, types `path` and presses Enter until
// the dialog closes.
::testing::AssertionResult AnswerFileDialog(JourneyParticipant& participant, const QString& title, const QString& path);
