#pragma once

#include <string>
#include <vector>

class AMFVariant;

// One question of a vote as the editor writes it: {Content, Item}. Texts UTF-8.
struct VoteQuestion {
    std::string content;
    std::vector<std::string> items;

    // The key of the n-th question (from 1) in a `VoteInfo`'s VoteArray: "%03d".
    static std::string Key(int counter);
    AMFVariant ToVariant() const;
    // Reads {Content, Item} with Item by position; false for anything but an object.
    static bool FromVariant(const AMFVariant& value, VoteQuestion& question);

    bool operator==(const VoteQuestion&) const = default;
};
