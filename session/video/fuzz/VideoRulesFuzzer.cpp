// Hostile invoke parameters and bus items as the video handlers read them,
// fed into the video decisions: the bytes are an AMF0 sequence whose values
// fill the facts, the picture address and the cycle's rows. Checks what must
// hold for any input: a picture stays inside its folder, a cycle step stays
// inside the list and opens at most what was asked for.

#include "AMFVariant.h"
#include "AVPropGate.h"
#include "PictureDownloadPath.h"
#include "VideoCycleWalk.h"
#include "WatchRequestGate.h"
#include "WatchSourcePlan.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

const QString kPictures = QStringLiteral("/home/u/.config/tessaly/Pictures");

int IntOf(const AMFVariant& map, const char* key)
{
    return map[key].AsInt();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<AMFVariant> values;
    if (!AMFVariant::DecodeAMF0Sequence(data, size, values) || values.empty())
        return 0;
    const AMFVariant& item = values[0];
    const AMFVariant& body = item["body"];

    WatchRequestFacts request;
    request.syncVideoMode = item["sync"].AsBool();
    request.localIsChairman = item["chair"].AsBool();
    request.localIsAudit = item["audit"].AsBool();
    request.productType = IntOf(item, "product");
    request.followVideo = item["follow"].AsBool();
    request.cameraSyncWatched = body["synced"].AsBool();
    request.participantIsLive = body["live"].AsBool();
    request.action = IntOf(body, "action");
    request.openVideos = IntOf(item, "open");
    request.maxOpenVideos = IntOf(item, "max");
    const WatchRequestGate::Outcome outcome = WatchRequestGate::Decide(request);
    // A stop is never held back by the limit.
    if (request.action == 2 && outcome == WatchRequestGate::Outcome::AlertTooMany)
        std::abort();

    WatchPairFacts pair;
    pair.syncVideoMode = request.syncVideoMode;
    pair.syncVideoAuto = item["auto"].AsBool();
    pair.followVideo = request.followVideo;
    pair.productType = request.productType;
    pair.localIsChairman = request.localIsChairman;
    pair.ownCamera = body["own"].AsBool();
    pair.hasPicture = body["picture"].AsBool();
    pair.camera = IntOf(body, "videoID");
    pair.windowExists = body["window"].AsBool();
    pair.ownerRuntimeType = IntOf(body, "runtime");
    const WatchPlan watch = WatchSourcePlan::ForWatch(pair);
    const UnWatchPlan unwatch = WatchSourcePlan::ForUnWatch(pair);
    // Nobody calls himself, and a picture or a preview never asks an owner.
    if (watch.sendWatchCall && watch.source != WatchPlan::Source::RemotePlay)
        std::abort();
    if (unwatch.unwatchCalls > 0 && unwatch.stop != UnWatchPlan::Stop::RemotePlay)
        std::abort();

    const PictureDownloadPath::Result picture = PictureDownloadPath::Make(
        QString::fromStdString(body["m_FileUrl"].AsString()), item["associatedUserID"].AsUInt(), kPictures);
    if (picture.ok) {
        const QString name = picture.localPath.mid(kPictures.size() + 1);
        if (!picture.localPath.startsWith(kPictures + QLatin1Char('/')) || name.contains(QLatin1Char('/'))
            || name.contains(QLatin1Char('\\')) || name == QStringLiteral("..") || name.isEmpty())
            std::abort();
    }

    std::vector<CycleRow> rows;
    for (size_t i = 1; i < values.size() && rows.size() < 64; ++i) {
        const AMFVariant& row = values[i];
        CycleRow cycle;
        cycle.hasData = row.Type() != VT_Null;
        cycle.userId = row["userId"].AsUInt();
        cycle.camera = IntOf(row, "camera");
        cycle.cameraStatus = IntOf(row, "status");
        cycle.role = IntOf(row, "role");
        cycle.isLocal = row["local"].AsBool();
        rows.push_back(cycle);
    }
    const int count = IntOf(item, "count");
    const CycleStep step = VideoCycleWalk::Step(rows, IntOf(item, "pos"), count, item["self"].AsBool());
    if (step.nextPos < 0 || step.nextPos > static_cast<int>(rows.size()) + 1)
        std::abort();
    if (static_cast<int>(step.open.size()) > std::max(count, 0) || step.open.size() > rows.size())
        std::abort();

    AVPropGate gate;
    const unsigned sender = item["senderID"].AsUInt();
    const auto now = AVPropGate::Clock::now();
    if (AVPropGate::AcceptFromSender(sender, item["chairman"].AsUInt()) && sender == 0)
        std::abort();
    if (gate.AcceptAnswer(sender, now))
        std::abort(); // never asked
    gate.NoteAsked(sender, now);
    if (!gate.AcceptAnswer(sender, now) || gate.AcceptAnswer(sender, now))
        std::abort(); // one answer per question
    return 0;
}
