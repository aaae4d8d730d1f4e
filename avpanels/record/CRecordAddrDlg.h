#pragma once
// Mode 0: shows a finished recording's path (read only) and opens the file
// on OK. Mode 1: the vote's free-text "other" answer, handed on as an intent
// on OK (the vote panel has it sent to everybody). Nothing here reaches a shell: a recording
// opens only when it is an existing regular file, and the save button
// (mode 1) opens a web address or a local document (RecordAddrRules.h).

#include "CDialogBase.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <string>

class CRecordAddrDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 208;
    enum : int {
        IDC_SAVE_VIEW = 1069,
        IDC_ADDR_OK = 1060,
        IDC_ADDR_CANCEL = 1061,
        IDC_PROMPT = 1125,
        IDC_TEXT = 1285,
        // Mode 0's path, wrapped whole over the text's place (the one-line
        // edit would show only the end of a long path); IDC_TEXT holds it too.
        IDC_PATH_BOX = 1286,
    };

    explicit CRecordAddrDlg(QWidget* parent = nullptr);

    void SetContent(int mode, const QString& text);

    int m_nMode = 0;
    QString m_strText;

    // Mode 1's OK: the text (UTF-8) of the other answer, for everybody; the
    // vote panel has it sent.
    std::function<void(const std::string& text)> m_onOtherVote;
    // Opens a local file (QDesktopServices::openUrl; tests replace it).
    std::function<bool(const QUrl& file)> m_openFile;

    void ApplyLanguage() override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnSaveView();
};
