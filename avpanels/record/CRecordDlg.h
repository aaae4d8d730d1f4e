#pragma once
// Asks where a local recording goes before it starts: the path (a default
// name of the minute in the per-user "Record" folder), a browse button and
// the fluency and clarity sliders. OK splits the path into m_strFolder and
// m_strFileName, but only when the folder can be made and written; else the
// dialog stays open and says which folder failed.

#include "CDialogBase.h"

#include <QDateTime>
#include <QString>

#include <functional>

class CRecordDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 144;
    enum : int {
        IDC_PATH = 1055,
        IDC_BROWSE = 1062,
        IDC_RECORD_OK = 1063,
        IDC_RECORD_CANCEL = 1064,
        IDC_GROUP = 1067,
        IDC_MAKE_SURE = 1068,
        IDC_FLUENCY = 1211,
        IDC_CLARITY = 1213,
        IDC_FLUENCY_LABEL = 1264,
        IDC_CLARITY_LABEL = 1276,
        IDC_STORAGE_LABEL = 1277,
    };

    // `now` names the default file.
    explicit CRecordDlg(QWidget* parent = nullptr, QDateTime now = QDateTime::currentDateTime());

    QString m_strFolder;
    QString m_strFileName;
    // The sliders' positions at OK (10 and 6 until moved).
    int m_nFluency = 10;
    int m_nClarity = 6;

    // The save-file chooser; returns the chosen path or "" (tests replace it).
    std::function<QString(QWidget* owner)> m_chooseSavePath;

    void ApplyLanguage() override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnBrowse();

    QDateTime m_now;
};
