#pragma once
// The record device that CreateRecordDevice returns. The slot order is part of
// the library's interface: callers built elsewhere call through it.

#include "IRecordCallback.h"

#include <string>

class IRecordDevice
{
public:
    // Records frames the caller pushes (YUY2, width x height) and its sound.
    // 0 started or already running, 1 failed.
    virtual int StartRecord(const std::wstring& dir, const std::wstring& file, IRecordCallback* cb, int width,
                            int height) = 0;
    // Records a rectangle of a monitor (display 1: the secondary), with the
    // pushed sound when withAudio. 0 started or already running, 1 failed.
    virtual int StartScreenRecord(int left, int top, int right, int bottom, int fps, int bitrateCode, int display,
                                  const std::wstring& dir, const std::wstring& file, IRecordCallback* cb,
                                  bool withAudio) = 0;
    // 16-bit mono PCM at 16 kHz. Always 0.
    virtual int PushAudio(const void* data, int length) = 0;
    // One YUY2 frame of the started size; the last four arguments are not used. Always 0.
    virtual int PushVideo(const void* data, int length, int, int, int, int) = 0;
    // Stops and finishes every running recording. Always 0.
    virtual int StopRecord() = 0;
    virtual ~IRecordDevice() = default;
};
