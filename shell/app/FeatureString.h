#pragma once
// The per-meeting feature string (meeting property "m_useage"): one "0"/"1"
// character per tool, turned into the feature flags of CMeetingApp, and the
// list of what the meeting window removes for the tools that are off.

#include <string>
#include <vector>

class CMeetingApp;

// Used when the meeting sends fewer than 22 characters.
extern const char* const kDefaultFeatureString; // "1111111111110011110000"

class FeatureString
{
public:
    // Stores every flag of the string (position 0-22) in `app`. Returns true
    // when position 13 is on: the caller switches the synchronised-video mode
    // on (mode and automatic).
    static bool Apply(std::string features, CMeetingApp& app);
    // Character i is on only when it is "1"; past the end is off.
    static bool IsOn(const std::string& features, size_t position);

    // What the meeting window takes out for the tools that are off, in the
    // order it does so.
    enum class Target {
        UserListMenuItem,   // id: command id
        TopBarMenuItem,     // id: command id
        TopBarFirstSubmenuPosition, // id: position in the first submenu
        Right,              // right: rights key
        WhiteboardTab,
        AppShareTab,
        FileTab,
        VoteTab,
        QATab,
    };
    struct Removal
    {
        Target target;
        int id;            // command id or position; 0 for tabs and rights
        const char* right; // rights key for Target::Right, else nullptr
    };
    // From the flags now in `app`.
    static std::vector<Removal> RemovalsFor(const CMeetingApp& app);
};
