#pragma once
// Where a conversion's pages go: the upload worker (CHttpTransfer) in the
// program, a recorder in tests. Uploads finish on the worker's thread through
// UploadFinished, with the transfer id they were posted under.

#include "AMFVariant.h"
#include "CSignal.h"

#include <QString>

#include <string>

class IPptPageUploads
{
public:
    virtual ~IPptPageUploads() = default;
    virtual bool PostUpload(int id, const QString& path, const AMFVariant& fields) = 0;
    virtual CSignal2<int, std::string>& UploadFinished() = 0;
};
