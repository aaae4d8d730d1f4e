#include "PictureFrames.h"

#include "FrameDelays.h"

#include <QImageReader>

namespace {

// One image may not need more than this (in MiB) to decode; larger claims
// fail before allocation.
constexpr int kAllocationLimitMb = 32;

} // namespace

PictureFrames PictureFrames::Load(const QString& path, qsizetype byteBudget)
{
    PictureFrames result;
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(kAllocationLimitMb);
    std::vector<int> fileDelays;
    qsizetype used = 0;
    while (result.m_frames.size() < kMaxFrames && reader.canRead()) {
        QImage frame = reader.read();
        if (frame.isNull())
            break;
        frame = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (used + frame.sizeInBytes() > byteBudget)
            break;
        used += frame.sizeInBytes();
        // QImageReader gives milliseconds; the picture's delays are hundredths.
        const int delay = reader.nextImageDelay();
        fileDelays.push_back(delay > 0 ? delay / 10 : 0);
        result.m_frames.push_back(std::move(frame));
        if (!reader.supportsAnimation())
            break;
    }
    if (result.m_frames.empty())
        return result;
    result.m_size = result.m_frames.front().size();
    result.m_delays = FrameDelays::Normalise(fileDelays, result.m_frames.size());
    return result;
}
