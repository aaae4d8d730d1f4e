/*
 * Decodes a picture file on demand for a window of a given size and keeps the result. ImageFor is
 * the entry point: it returns the cached image while that is large enough and otherwise runs
 * Decode. Both use FitPictureRect for the shown size. SetPath with a new path clears the image,
 * the source size and the failure mark, so the next ImageFor starts afresh.
 */
#include "StillPicture.h"

#include <QImageReader>

QRect StillPicture::FitPictureRect(int w, int h, int cw, int ch)
{
    if (w <= 0 || h <= 0 || cw <= 0 || ch <= 0)
        return QRect();
    // Compare w/h with cw/ch without losing the fractions.
    const int64_t wide = int64_t(w) * ch;
    const int64_t tall = int64_t(h) * cw;
    // 1600 x 900 in 800 x 600 gives 960000 against 720000, so the width fills the window, the
    // height is 450 and the top bar 75.
    if (wide > tall) {
        const int height = static_cast<int>(int64_t(cw) * h / w);
        const int top = (ch - height) / 2;
        return QRect(0, top, cw, height);
    }
    if (wide < tall) {
        const int width = static_cast<int>(int64_t(ch) * w / h);
        const int left = (cw - width) / 2;
        return QRect(left, 0, width, ch);
    }
    return QRect(0, 0, cw, ch);
}

void StillPicture::SetPath(const QString& path)
{
    if (path == m_path)
        return;
    m_path = path;
    m_image = QImage();
    m_sourceSize = QSize();
    m_failed = false;
}

const QImage& StillPicture::ImageFor(const QSize& windowSize)
{
    // m_failed keeps a bad file from being opened again on every call; only a new path clears it.
    if (m_path.isEmpty() || m_failed || windowSize.isEmpty())
        return m_image;
    if (m_image.isNull()) {
        Decode(windowSize);
    } else {
        const QRect fit = FitPictureRect(m_sourceSize.width(), m_sourceSize.height(), windowSize.width(),
                                         windowSize.height());
        // Grown past the decoded picture (and the file has more to give).
        if ((fit.width() > m_image.width() || fit.height() > m_image.height()) &&
            m_image.size() != m_sourceSize)
            Decode(windowSize);
    }
    return m_image;
}

void StillPicture::Decode(const QSize& windowSize)
{
    ++m_decodes;
    // The limit is static in QImageReader, so it holds for the whole process.
    QImageReader::setAllocationLimit(kAllocationLimitMB);
    QImageReader reader(m_path);
    reader.setAutoTransform(true);
    const QSize source = reader.size();
    if (!source.isValid() || source.isEmpty()) {
        m_failed = true;
        m_image = QImage();
        return;
    }
    m_sourceSize = source;
    const QRect fit = FitPictureRect(source.width(), source.height(), windowSize.width(), windowSize.height());
    // Scaling only ever shrinks; a picture smaller than its fit is read at its own size.
    if (fit.width() < source.width() && fit.height() < source.height() && !fit.isEmpty())
        reader.setScaledSize(fit.size());
    QImage image = reader.read();
    if (image.isNull()) {
        m_failed = true;
        m_image = QImage();
        return;
    }
    m_image = std::move(image);
}
