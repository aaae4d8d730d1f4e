#pragma once
// The chat notice of a stream status: what a publish, play or stop of a
// stream tells the local user, and whether a played camera needs its
// orientation set first.

#include <QString>

#include <optional>
#include <string>

// What the notice needs of the participant whose stream it is.
struct StreamParticipant
{
    QString nickname;
    int runtimeType = 0;     // 1 and 2: cameras with an orientation
    unsigned orientation = 0;
};

struct StreamStatusNotice
{
    QString name;              // the participant's nickname, empty when unknown
    QString text;              // empty: no notice
    bool setOrientation = false;
    unsigned orientation = 0;

    static StreamStatusNotice For(const std::string& code, const std::optional<StreamParticipant>& participant);
};
