/*
 * Works out what starting or stopping one watch involves, and only returns a plan. Both directions
 * test for a picture, then the own camera, then remote play, and share one test for the chairman's
 * item, so the two must change together.
 */
#include "WatchSourcePlan.h"

bool WatchSourcePlan::ChairmanPublishes(const WatchPairFacts& f)
{
    return f.localIsChairman
        && ((f.syncVideoMode && f.syncVideoAuto) || (f.followVideo && f.productType == 1));
}

WatchPlan WatchSourcePlan::ForWatch(const WatchPairFacts& f)
{
    WatchPlan plan;
    // Returns before the chairman's step too, so a window that is already open publishes nothing
    // again.
    if (f.productType == 1 && f.windowExists)
        return plan;
    // A picture stands in for camera 0 only; the owner's other cameras are played as usual.
    if (f.hasPicture && f.camera == 0) {
        plan.source = WatchPlan::Source::Picture;
    } else if (f.ownCamera) {
        plan.source = WatchPlan::Source::LocalPreview;
    } else {
        plan.source = WatchPlan::Source::RemotePlay;
        // With the mode on outside product type 1, only the chairman calls, and only while the
        // automatic flag is off.
        if (!f.syncVideoMode || f.productType == 1)
            plan.sendWatchCall = true;
        else
            plan.sendWatchCall = !f.syncVideoAuto && f.localIsChairman;
        plan.lowLatencyPlay = f.ownerRuntimeType == 1 || f.ownerRuntimeType == 2;
    }
    if (ChairmanPublishes(f)) {
        plan.publishSyncItem = true;
        plan.everybodyWatchesOwn = f.ownCamera;
    }
    return plan;
}

UnWatchPlan WatchSourcePlan::ForUnWatch(const WatchPairFacts& f)
{
    UnWatchPlan plan;
    if (f.hasPicture && f.camera == 0) {
        plan.stop = UnWatchPlan::Stop::RemoveWindow;
    } else if (f.ownCamera) {
        plan.stop = UnWatchPlan::Stop::LocalPreview;
    } else {
        plan.stop = UnWatchPlan::Stop::RemotePlay;
        // Two separate tests: in product type 1 with the mode on and the
        // automatic flag off the owner hears it twice, which its watcher list
        // absorbs (an id is removed only where present).
        if (!f.syncVideoMode || f.productType == 1)
            ++plan.unwatchCalls;
        if (f.syncVideoMode && !f.syncVideoAuto)
            ++plan.unwatchCalls;
    }
    if (ChairmanPublishes(f)) {
        plan.deleteSyncItem = true;
        plan.releaseOwnWatchers = f.ownCamera;
    }
    return plan;
}
