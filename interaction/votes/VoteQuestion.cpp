/*
 * Converts one question to and from its variant object, and makes the keys under which questions
 * are stored.
 */
#include "VoteQuestion.h"

#include "AMFVariant.h"

#include <cstdio>

std::string VoteQuestion::Key(int counter)
{
    // Large enough for any int. The padding is a minimum width: 7 gives "007", 1000 gives "1000".
    char key[16];
    std::snprintf(key, sizeof key, "%03d", counter);
    return key;
}

AMFVariant VoteQuestion::ToVariant() const
{
    AMFVariant question = AMFVariant::MakeObject();
    question["Content"] = content;
    AMFVariant item = AMFVariant::MakeArray();
    for (const std::string& option : items)
        item.PushToArray(AMFVariant(option));
    question["Item"] = std::move(item);
    return question;
}

bool VoteQuestion::FromVariant(const AMFVariant& value, VoteQuestion& question)
{
    // Tested before the reset below, so a refused value leaves question untouched.
    if (value != VT_Object || value.IsArray())
        return false;
    question = {};
    question.content = value["Content"].AsString();
    const AMFVariant& item = value["Item"];
    // An Item that is not an array gives no options. Null entries are skipped, so later options
    // move up.
    for (size_t index = 0; index < item.MapSize() && item.IsArray(); ++index) {
        const AMFVariant& option = item[index];
        if (option != VT_Null)
            question.items.push_back(option.AsString());
    }
    return true;
}
