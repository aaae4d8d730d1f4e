#pragma once
// What the whiteboard movie can ask of its host: one method per movie-to-host
// call, its arguments already read and counted.

#include "AMFVariant.h"

#include <string>

class IWhiteboardMovieSink
{
public:
    virtual ~IWhiteboardMovieSink() = default;

    virtual void OnCreateComplete() = 0;
    virtual void OnGoPage(const AMFVariant& document) = 0;
    virtual void OnPageDown(const AMFVariant& document) = 0;
    virtual void OnZoomInfo(unsigned int zoomType, double zoomValue) = 0;
    virtual void OnMaxSize() = 0;
    virtual void OnChange(const AMFVariant& record) = 0;
    virtual void OnLaserChange(const AMFVariant& value) = 0;
    virtual void OnMediaChange(unsigned int targetUserId, const std::string& type, double position, bool justJoined) = 0;
    virtual void OnScroll(double x, double y) = 0;
    virtual void OnGotoStep(int direction, int index) = 0;
    virtual void OnOpenFile() = 0;
    virtual void OnRequestOperate() = 0;
    virtual void OnCatchScreen() = 0;
};
