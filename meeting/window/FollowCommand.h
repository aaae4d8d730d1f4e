#pragma once
// What a follow command of the top bar's layout menu turns on or off for
// everybody in the live product: the chairman's layout or his choice of video.

enum class FollowCommand
{
    Layout,
    Video,
};
