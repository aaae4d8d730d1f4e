#pragma once
// One presentation's conversion, driven step by step by the client's
// conversion worker: open, read the slide count and size, save a picture of a
// slide, write page images for a range of slides. Every call blocks its
// thread; Abort (from any thread) ends a running step at once, and that step
// and every later one fail.

#include "IPresentationEvents.h"

#include <QString>

class IPresentationConverter
{
public:
    virtual ~IPresentationConverter() = default;

    virtual void SetListener(IPresentationEvents* listener) = 0;
    virtual bool OpenPresentation(const QString& path) = 0;
    // Why the last call failed, for the diagnostics.
    virtual QString LastErrorDescription() const = 0;
    virtual int SlideCount() const = 0;
    // The slide size in pixels at 96 dpi.
    virtual int SlideWidth() const = 0;
    virtual int SlideHeight() const = 0;
    // A JPEG of slide `slide` (from 1) at `width` x `height`, quality 0-100.
    virtual bool SaveImage(int slide, const QString& path, int width, int height, int quality) = 0;
    // Writes each slide of `range` ("first-last", from 1) as
    // "<folder>/<prefix><n>.swf" (the page image), reporting the events.
    virtual bool GenerateStandaloneSlides(const QString& folder, const QString& prefix, const QString& range) = 0;
    virtual void Abort() = 0;
};
