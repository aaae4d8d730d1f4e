#pragma once
// One queued presentation conversion: the job id (the transfer id the meeting
// window registered for the upload), the presentation's path and the upload
// form fields the window gave, which every page upload carries.

#include "AMFVariant.h"

#include <QString>

struct CPptConvertJob
{
    int m_nJobId = 0;
    QString m_strPath;
    AMFVariant m_params;

    // What the failure message hands the window: {"path", "fields"}, so it
    // can upload the presentation whole.
    AMFVariant ToRecord() const
    {
        AMFVariant record = AMFVariant::MakeObject();
        record["path"] = AMFVariant(m_strPath.toStdString());
        record["fields"] = m_params;
        return record;
    }
};
