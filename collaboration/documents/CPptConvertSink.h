/*
 * Passes converter events on to a replaceable target. Each event asks Target() afresh, so a change
 * through SetCallback takes effect from the next event, and an unset callback needs no check in
 * the event methods.
 */
#pragma once
// Receives the converter's events and hands each to the callback it holds,
// or to one whose events do nothing while none is set.

#include "IPptConvertCallback.h"

#include <memory>

class CPptConvertSink : public IPresentationEvents
{
public:
    static std::unique_ptr<CPptConvertSink> CreateInstance();
    // The pointer is borrowed: the callback must outlive its use here, or be replaced by null
    // first. Set it before the sink is given to the converter, as Convert does, so that no early
    // event is lost.
    void SetCallback(IPptConvertCallback* callback);

    void OnStartConversion(int mode) override { Target().OnStartConversion(mode); }
    void OnStartCollectingData() override { Target().OnStartCollectingData(); }
    void OnStartProcessingData() override { Target().OnStartProcessingData(); }
    void OnStartSwfWriting(const QString& path) override { Target().OnStartSwfWriting(path); }
    void OnSlideProgressChanged(int index, int total) override { Target().OnSlideProgressChanged(index, total); }
    void OnSlideItemProgressChanged(int index, int total) override { Target().OnSlideItemProgressChanged(index, total); }
    void OnStartProcessingVideo() override { Target().OnStartProcessingVideo(); }
    void OnVideoProgressChanged(double progress) override { Target().OnVideoProgressChanged(progress); }
    void OnFinishProcessingVideo() override { Target().OnFinishProcessingVideo(); }
    void OnFinishCollectingData() override { Target().OnFinishCollectingData(); }
    void OnFinishProcessingData() override { Target().OnFinishProcessingData(); }
    void OnFinishSwfWriting() override { Target().OnFinishSwfWriting(); }
    void OnFinishConversion() override { Target().OnFinishConversion(); }
    void OnIdle() override { Target().OnIdle(); }

private:
    IPptConvertCallback& Target() { return m_callback ? *m_callback : m_none; }

    // Stands in for a missing callback, so Target() can return a reference in both cases.
    IPptConvertCallback m_none;
    IPptConvertCallback* m_callback = nullptr;
};
