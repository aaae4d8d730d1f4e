#pragma once
// The device's sink for the writer's status: an error while writing stops the
// recordings at once and tells the caller -2. Every other status is ignored.

#include "IWMStatusCallback.h"

class CRecordDevice;

class CWriterStatusCallback final : public IWMStatusCallback
{
public:
    explicit CWriterStatusCallback(CRecordDevice& device) : m_device(device) {}

    HRESULT OnStatus(WMT_STATUS status, HRESULT hr, WMT_ATTR_DATATYPE type, const unsigned char* value,
                     void* context) override;

private:
    CRecordDevice& m_device;
};
