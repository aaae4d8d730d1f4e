/*
 * Turns a writer error into a stop of the recording; only the call that moves the status off
 * running reports it, so repeated errors stay silent.
 */
#include "CWriterStatusCallback.h"

#include "CRecordDevice.h"
#include "RecorderLog.h"

HRESULT CWriterStatusCallback::OnStatus(WMT_STATUS status, HRESULT hr, WMT_ATTR_DATATYPE, const unsigned char*,
                                        void*)
{
    if (status == WMT_ERROR) {
        qCDebug(lcRecorder, "writer error %x", static_cast<unsigned>(hr));
        if (m_device.StopByItself(CRecordDevice::kStatusWriteError))
            m_device.Report(CRecordDevice::kStatusWriteError);
    }
    return S_OK;
}
