/*
 * Splits one screen update into protocol messages that the caller pulls one at a time. A begin
 * gathers and counts the rectangles and settles the encoder's format and levels; repeated next
 * calls then hand out the messages until one returns 1. No second begin is accepted while an
 * update is open, and the borrowed UpdateInfo must stay valid for that whole time. A skipped
 * update leaves its areas and cursor behind for the following begin. The rate and colour-depth
 * setters leave the encoder alone: they store a packed row and a flag that a begin picks up.
 */
#include "UpdateEncoder.h"

#include "DebugLog.h"
#include "LevelTables.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// In the header's 16-bit rectangle count this value means the number is not known, and a
// last-rectangle marker closes the update instead.
constexpr int kOpenCount = 0xFFFF;
// Beyond this many waiting areas one bounding box is cheaper than the list.
constexpr std::size_t kMaxDeferred = 256;

// One atomic word lets a begin read all three values of a row together; flag 1, compression 6 and
// quality 5 pack to 0x010605.
std::uint32_t PackRow(const LevelRow& row)
{
    return std::uint32_t(row.allow256) << 16 | std::uint32_t(row.compression) << 8 | row.quality;
}

// Clipped to the screen; empty rectangles vanish.
void AddClipped(std::vector<UpdateRect>& out, const UpdateRect* rects, int count, const UpdateInfo& info)
{
    // A null list counts as empty whatever its count says. On a 1920-wide screen 1900..2000 is cut
    // to 1900..1920, while a rectangle starting at 1920 is dropped.
    for (int i = 0; rects && i < count; ++i) {
        UpdateRect r = rects[i];
        r.left = std::max(r.left, 0);
        r.top = std::max(r.top, 0);
        r.right = std::min(r.right, int(info.screenWidth));
        r.bottom = std::min(r.bottom, int(info.screenHeight));
        if (r.right > r.left && r.bottom > r.top)
            out.push_back(r);
    }
}

CodecRect ToCodecRect(const UpdateRect& r)
{
    // The 16-bit casts lose nothing, because AddClipped has kept the edges between 0 and a 16-bit
    // screen size. Exclusive edges 10 and 30 give x 10 and width 20.
    return CodecRect {std::uint16_t(r.left), std::uint16_t(r.top), std::uint16_t(r.right - r.left),
                      std::uint16_t(r.bottom - r.top)};
}

int BuildEncodedRect(UpdateEncoder* record, const CodecRect& rect, const unsigned char* data, int length,
                     const char** bytes, int* outLength)
{
    RfbMessage message {};
    message.code = kRfbEncodedRect;
    message.x = rect.x;
    message.y = rect.y;
    message.rectWidth = rect.width;
    message.rectHeight = rect.height;
    message.payload = data;
    message.payloadLength = length;
    // Any session failure becomes -1, so that a caller of TakeResult cannot mistake a positive
    // code for the 1 that means an empty queue.
    return RfbBuildMessage(record->stream, &message, bytes, outLength) == 0 ? 0 : -1;
}

// Takes the next encoder result into an EncodedRect: 0 built, 1 queue empty, -1 failure.
int TakeResult(UpdateEncoder* record, const char** bytes, int* length)
{
    CodecRect rect {};
    const unsigned char* data = nullptr;
    int dataLength = 0;
    const int result = Quenro_EncoderGetResult(record->encoder, &rect, &data, &dataLength);
    if (result == 1)
        return 1;
    if (result != 0)
        return -1;
    return BuildEncodedRect(record, rect, data, dataLength, bytes, length);
}

// Drops the borrowed info as well, since its pointers belong to the capture and expire when its
// callback returns.
void EndUpdate(UpdateEncoder* record)
{
    record->inUpdate = false;
    record->info = nullptr;
}

} // namespace

int UpdateEncoderCreate(UpdateEncoder** out)
{
    if (!out)
        return -2;
    auto* record = new (std::nothrow) UpdateEncoder;
    if (!record)
        return -1;
    if (RfbCreate(&record->stream, 6) != 0) {
        delete record;
        return -1;
    }
    if (Quenro_EncoderCreate(&record->encoder, 1) != 0) {
        RfbDestroy(record->stream);
        delete record;
        return -1;
    }
    UpdateEncoderSetRate(record, 56);
    // Makes the first begin give the encoder a remote format and levels.
    record->levelsChanged = true;
    *out = record;
    return 0;
}

int UpdateEncoderFree(UpdateEncoder* record)
{
    if (!record)
        return -2;
    Quenro_EncoderDelete(record->encoder);
    RfbDestroy(record->stream);
    delete record;
    return 0;
}

int UpdateEncoderBegin(UpdateEncoder* record, const UpdateInfo* info, const PixelFormat& local, bool full)
{
    if (!record || !info || record->inUpdate)
        return -1;
    record->info = info;
    record->count = 0;
    record->copied.clear();
    // Must be empty before the swap below, which hands this list to deferred; that way the waiting
    // areas are taken over once and nothing stays behind.
    record->changed.clear();
    record->copyIndex = 0;
    record->changedIndex = 0;
    if (!record->deferred.empty()) {
        // The viewer's picture is stale in the waiting areas, so a copy could read
        // stale pixels: this update's copies travel as changed areas too.
        record->changed.swap(record->deferred);
        AddClipped(record->changed, info->copiedRects, info->copiedCount, *info);
    } else {
        AddClipped(record->copied, info->copiedRects, info->copiedCount, *info);
    }
    AddClipped(record->changed, info->changedRects, info->changedCount, *info);
    record->copiesLeft = int(record->copied.size());
    record->changedLeft = int(record->changed.size());

    // The flag is cleared before the row is read, so a change that arrives during the read raises
    // it again for the next begin.
    if (record->levelsChanged.exchange(false)) {
        const std::uint32_t row = record->lookedUp.load();
        const bool flag = (row >> 16) & 1;
        // Only a change of colour depth needs a new pixel format message; a row of the same depth
        // changes just the levels.
        if (flag != record->use256) {
            record->use256 = flag;
            record->pixelFormatPending = true;
            MorrelDebug(flag ? "use 256 color\r\n" : "use 16bit color\r\n");
        }
        record->compression = std::uint8_t(row >> 8);
        record->quality = std::uint8_t(row);
        const PixelFormat& remote = record->use256 ? kRemoteFormat8 : kRemoteFormat16;
        if (Quenro_EncoderSetRemoteFormat(record->encoder, &remote) != 0
            || Quenro_EncoderSetCompressLevel(record->encoder, record->compression) != 0
            || Quenro_EncoderSetQualityLevel(record->encoder, record->quality) != 0) {
            EndUpdate(record);
            return -1;
        }
    }
    // A full update sets the encoder's stream head and repeats the pixel format message even if
    // the depth is the same.
    if (full) {
        if (Quenro_EncoderSetStreamHead(record->encoder) != 0) {
            EndUpdate(record);
            return -1;
        }
        record->pixelFormatPending = true;
    }

    record->cursorPending = info->cursorShapeChanged || info->cursorMoved || record->cursorDeferred;
    // Each copy and the cursor take one rectangle. Two copies, a cursor and changed areas of 3 and
    // 4 codec rectangles make 10.
    long count = long(record->copied.size()) + (record->cursorPending ? 1 : 0);
    for (const UpdateRect& r : record->changed) {
        const CodecRect rect = ToCodecRect(r);
        int n = 0;
        if (Quenro_EncoderNumCodecRects(record->encoder, &rect, &n) != 0) {
            EndUpdate(record);
            return -1;
        }
        // Zero is taken as a number the encoder cannot tell beforehand, which leaves the whole
        // update's count open, so the remaining areas need no counting.
        if (n == 0) {
            count = kOpenCount;
            break;
        }
        count += n;
    }
    // A count the 16-bit field cannot hold travels as an open count.
    record->count = count >= kOpenCount ? kOpenCount : int(count);
    // The cursor needs the local format as much as the rectangles do: a first update
    // that carries only the cursor (a still, black screen) must not fail the share.
    if ((!record->changed.empty() || record->cursorPending)
        && Quenro_EncoderSetLocalFormat(record->encoder, &local, info->screenWidth, info->screenHeight) != 0) {
        EndUpdate(record);
        return -1;
    }
    record->headerPending = true;
    record->putNeeded = true;
    // Raised last, after every step that can fail, so a failed begin never leaves an open update.
    record->inUpdate = true;
    return 0;
}

int UpdateEncoderNext(UpdateEncoder* record, const char** bytes, int* length)
{
    if (!bytes || !length)
        return -2;
    *bytes = nullptr;
    *length = 0;
    if (!record || !record->inUpdate)
        return -1;
    const UpdateInfo& info = *record->info;

    // The format goes before the header, so the viewer knows it before any rectangle arrives. The
    // flag falls only once the message is built.
    if (record->pixelFormatPending) {
        RfbMessage message {};
        message.code = kRfbHostPixelFormat;
        message.pixelFormat = record->use256 ? kRemoteFormat8 : kRemoteFormat16;
        MorrelDebug(record->use256 ? "send 256 format****************\r\n" : "send 16bit format***************\r\n");
        if (RfbBuildMessage(record->stream, &message, bytes, length) != 0)
            return -1;
        record->pixelFormatPending = false;
        return 0;
    }
    if (record->headerPending) {
        RfbMessage message {};
        message.code = kRfbFramebufferUpdate;
        // Compression takes the high four bits and quality the low four: 6 and 5 give 0x65.
        message.levels = std::uint8_t(record->compression << 4 | (record->quality & 0x0F));
        message.rectCount = std::uint16_t(record->count);
        if (RfbBuildMessage(record->stream, &message, bytes, length) != 0)
            return -1;
        record->headerPending = false;
        return 0;
    }
    if (record->cursorPending) {
        record->cursorPending = false;
        // A shape nobody received yet is sent with today's position.
        const bool ownShape = info.cursorShapeChanged || !record->cursorDeferred;
        const UpdateInfo& shape = ownShape ? info : record->deferredCursor;
        // If a skipped update left a shape at (10,10) and this one only moves the pointer to
        // (50,40), the waiting shape goes out at (50,40). If this one says nothing about the
        // cursor, both shape and position come from the waiting record.
        const bool ownPosition = info.cursorMoved || info.cursorShapeChanged || !record->cursorDeferred;
        const UpdateInfo& position = ownPosition ? info : record->deferredCursor;
        record->cursorDeferred = false;
        // Negative positions are raised to 0 because the field is unsigned; -5 would otherwise
        // wrap to 65531.
        const CodecRect rect {std::uint16_t(std::max(position.cursorX, 0)), std::uint16_t(std::max(position.cursorY, 0)),
                              shape.cursorWidth, shape.cursorHeight};
        const CodecPoint hotSpot {shape.hotSpotX, shape.hotSpotY};
        if (Quenro_EncoderPutCursor(record->encoder, shape.cursorMask, shape.cursorColour, &rect, &hotSpot) != 0)
            return -1;
        // An empty queue is a failure here: the count already includes one rectangle for this put.
        // The copies and the last-rectangle marker follow the same rule.
        return TakeResult(record, bytes, length) == 0 ? 0 : -1;
    }
    // Copies go out before changed areas because they read pixels the viewer already holds, which
    // a changed area could overwrite. List order is kept, since the capture sorted the copies so
    // that none destroys a source still to be read.
    if (record->copyIndex < record->copied.size()) {
        const CodecRect rect = ToCodecRect(record->copied[record->copyIndex++]);
        --record->copiesLeft;
        const CodecPoint delta {info.copyDeltaX, info.copyDeltaY};
        if (Quenro_EncoderPutCopy(record->encoder, &delta, &rect) != 0)
            return -1;
        return TakeResult(record, bytes, length) == 0 ? 0 : -1;
    }
    // One put can yield several results, drained over several calls, and putNeeded remembers
    // whether the current area was already put. With 3 results, three calls return 0; the fourth
    // finds the queue empty, moves on and puts the next area within the same call.
    while (record->changedIndex < record->changed.size()) {
        if (record->putNeeded) {
            const CodecRect rect = ToCodecRect(record->changed[record->changedIndex]);
            if (Quenro_EncoderPutRect(record->encoder, info.framebuffer, &rect) != 0)
                return -1;
            record->putNeeded = false;
        }
        const int taken = TakeResult(record, bytes, length);
        if (taken == 0)
            return 0;
        if (taken < 0)
            return -1;
        ++record->changedIndex;
        --record->changedLeft;
        record->putNeeded = true;
    }
    if (record->count == kOpenCount) {
        if (Quenro_EncoderPutLastRect(record->encoder) != 0)
            return -1;
        // Resetting the count makes the next call pass this branch and end the update.
        record->count = 0;
        return TakeResult(record, bytes, length) == 0 ? 0 : -1;
    }
    EndUpdate(record);
    return 1;
}

void UpdateEncoderSkip(UpdateEncoder* record, const UpdateInfo* info)
{
    if (!record || !info)
        return;
    // Only areas are kept, not pixels: the next update encodes them from its own framebuffer.
    AddClipped(record->deferred, info->copiedRects, info->copiedCount, *info);
    AddClipped(record->deferred, info->changedRects, info->changedCount, *info);
    // The box may cover unchanged pixels, which only costs extra data: (0,0,10,10) and
    // (100,50,120,60) merge into (0,0,120,60).
    if (record->deferred.size() > kMaxDeferred) {
        UpdateRect box = record->deferred.front();
        for (const UpdateRect& r : record->deferred) {
            box.left = std::min(box.left, r.left);
            box.top = std::min(box.top, r.top);
            box.right = std::max(box.right, r.right);
            box.bottom = std::max(box.bottom, r.bottom);
        }
        record->deferred.assign(1, box);
    }
    if (info->cursorShapeChanged) {
        // Mask rows are rounded up to whole bytes: a 17 by 20 cursor needs 3 * 20 = 60 mask bytes
        // and, at 32 bits a pixel, 1360 colour bytes.
        const std::size_t maskBytes = std::size_t((info->cursorWidth + 7) / 8) * info->cursorHeight;
        const std::size_t colourBytes = std::size_t(info->cursorWidth) * info->cursorHeight * (info->bitsPerPixel / 8);
        record->deferredMask.assign(info->cursorMask, info->cursorMask ? info->cursorMask + maskBytes : info->cursorMask);
        record->deferredColour.assign(info->cursorColour,
                                      info->cursorColour ? info->cursorColour + colourBytes : info->cursorColour);
        record->deferredCursor = *info;
        // The copied struct still points into the capture's memory, so the two pointers used later
        // are turned to the record's own copies; an absent bitmap stays null.
        record->deferredCursor.cursorMask = record->deferredMask.empty() ? nullptr : record->deferredMask.data();
        record->deferredCursor.cursorColour = record->deferredColour.empty() ? nullptr : record->deferredColour.data();
        record->cursorDeferred = true;
    } else if (info->cursorMoved) {
        // With nothing waiting, the record starts blank so that no older shape is sent again. A
        // waiting shape is kept and only its position moves.
        if (!record->cursorDeferred) {
            record->deferredCursor = UpdateInfo {};
            record->deferredMask.clear();
            record->deferredColour.clear();
        }
        record->deferredCursor.cursorX = info->cursorX;
        record->deferredCursor.cursorY = info->cursorY;
        record->cursorDeferred = true;
    }
}

int UpdateEncoderSetRate(UpdateEncoder* record, unsigned rate)
{
    if (!record)
        return -2;
    // Rates are rounded down to whole steps: two and a half steps select row index 1. Less than
    // one step is refused with nothing changed, and rates past the table use its last row.
    unsigned n = rate / kRateStep;
    if (n == 0)
        return -3;
    n = std::min<unsigned>(n, kLevelRows);
    std::lock_guard lock(record->levelMutex);
    const bool tableA = record->allow256.load();
    const LevelRow& row = (tableA ? kLevelTableA : kLevelTableB)[n - 1];
    if (!tableA)
        MorrelDebug(row.allow256 ? "******************************************************************* 256 colors"
                                 : "******************************************************************* 16bit colors");
    record->lookedUp = PackRow(row);
    // Rates that wander within one step do not raise the flag, so the encoder is not set up again
    // for them.
    if (kRateStep * n != record->rateStep.load()) {
        record->rateStep = kRateStep * n;
        record->levelsChanged = true;
    }
    return 0;
}

int UpdateEncoderAllow256(UpdateEncoder* record, bool allow)
{
    if (!record)
        return 0;
    {
        // The lock is confined to this block because UpdateEncoderSetRate takes the same
        // non-recursive mutex.
        std::lock_guard lock(record->levelMutex);
        if (record->allow256.load() != allow) {
            record->allow256 = allow;
            // Raised here because the lookup below reuses the current step and would see no
            // change.
            record->levelsChanged = true;
        }
    }
    UpdateEncoderSetRate(record, record->rateStep.load());
    return 0;
}
