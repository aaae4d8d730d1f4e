#pragma once
// A still picture shown in place of a camera. The file comes from another
// participant, so it is decoded within a bound (allocation limit, read
// scaled to the window) and kept until its path changes or the window grows
// past what was decoded, instead of being read again on every paint.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class StillPicture
{
public:
    // Where a picture of w x h goes in a cw x ch window, keeping its aspect
    // (centred, black bars beside or above and below). Empty when either
    // size is zero or negative.
    static QRect FitPictureRect(int w, int h, int cw, int ch);

    // Decoded pictures larger than this (in megabytes of pixels) are refused.
    static constexpr int kAllocationLimitMB = 64;

    void SetPath(const QString& path);
    const QString& Path() const { return m_path; }
    bool IsEmpty() const { return m_path.isEmpty(); }

    // The picture for a window of that size, decoded at most at the size it
    // is shown; null when the file is missing or undecodable.
    const QImage& ImageFor(const QSize& windowSize);
    // The file's own size (invalid before the first decode or when unreadable).
    QSize SourceSize() const { return m_sourceSize; }
    // How many times the file was decoded (tests).
    int DecodeCount() const { return m_decodes; }

private:
    void Decode(const QSize& fitSize);

    QString m_path;
    QImage m_image;
    QSize m_sourceSize;
    bool m_failed = false;
    int m_decodes = 0;
};
