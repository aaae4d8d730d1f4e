#pragma once
// The frames of one picture file and their delays, decoded once with
// QImageReader. Decoding stops at a memory budget (and a frame count), so a
// file that claims huge or endless frames costs a bounded amount; the frames
// decoded so far are the picture.

#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

class PictureFrames
{
public:
    static constexpr qsizetype kDefaultByteBudget = 64 * 1024 * 1024;
    static constexpr size_t kMaxFrames = 2000;

    // Empty when the file does not exist or does not decode.
    static PictureFrames Load(const QString& path, qsizetype byteBudget = kDefaultByteBudget);

    bool Empty() const { return m_frames.empty(); }
    size_t FrameCount() const { return m_frames.size(); }
    bool Animated() const { return m_frames.size() > 1; }
    // 0 × 0 without a picture.
    QSize Size() const { return m_size; }
    const QImage& Frame(size_t index) const { return m_frames[index]; }
    // One entry per frame, in hundredths of a second, normalised (FrameDelays).
    const std::vector<int>& Delays() const { return m_delays; }

private:
    std::vector<QImage> m_frames;
    std::vector<int> m_delays;
    QSize m_size{0, 0};
};
