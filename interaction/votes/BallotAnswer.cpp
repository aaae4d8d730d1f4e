/*
 * Packs one answer into the record sent for it; solution and name go out empty, leaving m_ThemeID
 * to identify the question.
 */
#include "BallotAnswer.h"

#include "AMFVariant.h"

AMFVariant BallotAnswer::ToVariant() const
{
    AMFVariant answer = AMFVariant::MakeObject();
    answer["m_ThemeID"] = themeId;
    answer["m_ThemeSolution"] = "";
    answer["m_ThemeName"] = "";
    answer["m_OpenAnswer"] = openAnswer;
    answer["m_SelectAnswer"] = selectAnswer;
    answer[kThemeTypeKey] = themeType;
    return answer;
}
