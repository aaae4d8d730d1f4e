#pragma once
// The meeting window's browser (control 1207): platform/web's view, with
// its rule that only http and https pages load.

#include "CExplorer_voteresult.h"

class CMeeting_ie : public CExplorer_voteresult
{
    Q_OBJECT
public:
    static constexpr int IDC = 1207;

    explicit CMeeting_ie(QWidget* parent = nullptr) : CExplorer_voteresult(parent) {}
};
