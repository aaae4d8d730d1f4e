#pragma once
// The text live broadcast (template 213): the user writes line after line;
// each goes out on the meeting's bus and joins a time-stamped history that
// lasts while the dialog is open. The caller sends the lines
// (ServerDoor::WordBroadcast).

#include "CDialogBase.h"

#include <QDateTime>

#include <functional>
#include <string>

class WordCastDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 213;
    enum : int { IDC_HISTORY = 1302, IDC_INPUT = 1303 };
    using Sender = std::function<void(const std::string& line)>;

    explicit WordCastDlg(QWidget* parent = nullptr);
    ~WordCastDlg() override;

    void SetSender(Sender sender) { m_sender = std::move(sender); }
    // The local time of the history; tests fix it.
    void SetClock(std::function<QTime()> clock) { m_clock = std::move(clock); }
    void ApplyLanguage() override;
    // The history as shown, lines ended by "\r\n".
    const QString& History() const { return m_strHistory; }
    // "[hh:mm:ss] " and the line.
    static QString HistoryLine(const QTime& time, const QString& line);

protected:
    bool OnInitDialog() override;
    // Sends the input line; the dialog stays open.
    void OnOK() override;

private:
    Sender m_sender;
    std::function<QTime()> m_clock;
    QString m_strHistory;
};
