#pragma once
// Page uploads through the program's upload worker.

#include "IPptPageUploads.h"

class CHttpTransferPageUploads : public IPptPageUploads
{
public:
    bool PostUpload(int id, const QString& path, const AMFVariant& fields) override;
    CSignal2<int, std::string>& UploadFinished() override;
};
