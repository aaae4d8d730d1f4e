#pragma once
// What a presentation conversion reports while it runs, in the order it
// happens: the conversion starts, data is collected and processed, and each
// slide's page is written (progress, start of writing, end of writing). Every
// event does nothing unless a listener overrides it.

#include <QString>

class IPresentationEvents
{
public:
    virtual ~IPresentationEvents() = default;

    virtual void OnStartConversion(int /*mode*/) {}
    virtual void OnStartCollectingData() {}
    virtual void OnStartProcessingData() {}
    virtual void OnStartSwfWriting(const QString& /*path*/) {}
    virtual void OnSlideProgressChanged(int /*index*/, int /*total*/) {}
    virtual void OnSlideItemProgressChanged(int /*index*/, int /*total*/) {}
    virtual void OnStartProcessingVideo() {}
    virtual void OnVideoProgressChanged(double /*progress*/) {}
    virtual void OnFinishProcessingVideo() {}
    virtual void OnFinishCollectingData() {}
    virtual void OnFinishProcessingData() {}
    virtual void OnFinishSwfWriting() {}
    virtual void OnFinishConversion() {}
    virtual void OnIdle() {}
};
