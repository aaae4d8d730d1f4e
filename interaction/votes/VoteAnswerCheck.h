#pragma once

#include <string>

// The check a wizard page makes before it is left (Next or Finish).
class VoteAnswerCheck {
public:
    enum class Result { Accepted, MustChoose, MustAnswer };

    // Only a must-answer value of exactly 1 demands an answer: a choice page
    // needs a letter (`g_BM_alert_mustChoose`), an open page a text that is
    // not blank (`g_BM_alert_mustAnswer`).
    static Result Check(int mustAnswer, int themeType, const std::string& selectAnswer, const std::string& openAnswer);
};
