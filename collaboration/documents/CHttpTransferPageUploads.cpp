/*
 * Forwards page uploads and their finish signal to the CHttpTransfer singleton, turning an S_OK
 * result into true.
 */
#include "CHttpTransferPageUploads.h"

#include "CHttpTransfer.h"

bool CHttpTransferPageUploads::PostUpload(int id, const QString& path, const AMFVariant& fields)
{
    return CHttpTransfer::GetInstance()->PostUpload(id, path.toStdWString(), fields) == S_OK;
}

CSignal2<int, std::string>& CHttpTransferPageUploads::UploadFinished()
{
    return CHttpTransfer::GetInstance()->m_sigUploadFinished;
}
