#pragma once

// The kind of a ballot question (m_ThemeType).
struct VoteThemeType {
    static constexpr int kSingleChoice = 0;
    static constexpr int kMultipleChoice = 1;
    static constexpr int kOpenAnswer = 2;
};
