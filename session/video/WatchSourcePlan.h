#pragma once

// The state a watch or an unwatch of one (user, camera) pair is decided on.
struct WatchPairFacts
{
    bool syncVideoMode = false;
    bool syncVideoAuto = false;
    bool followVideo = false;
    int productType = 0;
    bool localIsChairman = false;
    bool ownCamera = false;     // the pair is one of the local user's cameras
    bool hasPicture = false;    // the owner shows a still picture
    int camera = 0;
    bool windowExists = false;  // the panel already has a window for the pair
    int ownerRuntimeType = 0;
};

// Where a watched pair's picture comes from, and whom it tells.
struct WatchPlan
{
    enum class Source { None, Picture, LocalPreview, RemotePlay };
    Source source = Source::None;   // None: nothing opens
    bool sendWatchCall = false;     // "ClientFunc_WatchBuddyVideo" to the owner
    bool lowLatencyPlay = false;    // the owner's runtime type is 1 or 2
    bool publishSyncItem = false;   // the chairman's "SyncWatchVideo" item
    bool everybodyWatchesOwn = false; // own camera published to all others
};

// How a watched pair stops, and how many unwatch calls reach the owner.
struct UnWatchPlan
{
    enum class Stop { RemoveWindow, LocalPreview, RemotePlay };
    Stop stop = Stop::RemotePlay;
    int unwatchCalls = 0;
    bool deleteSyncItem = false;
    bool releaseOwnWatchers = false; // clear the own camera's watchers, then unpublish
};

class WatchSourcePlan
{
public:
    static WatchPlan ForWatch(const WatchPairFacts& facts);
    static UnWatchPlan ForUnWatch(const WatchPairFacts& facts);

    // Whether the chairman's choices are published on the bus for everybody.
    static bool ChairmanPublishes(const WatchPairFacts& facts);

};
