#pragma once
// The sink of the writer's status: an error while writing arrives as WMT_ERROR
// with the failing result, on the thread that wrote.

#include "WMResults.h"
#include "WMTStatus.h"

class IWMStatusCallback
{
public:
    virtual HRESULT OnStatus(WMT_STATUS status, HRESULT hr, WMT_ATTR_DATATYPE type,
                             const unsigned char* value, void* context) = 0;

protected:
    ~IWMStatusCallback() = default;
};
