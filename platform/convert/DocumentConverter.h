#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <memory>

// Turns one file into page images "1.png", "2.png", ... (1280 px wide, at most
// 500) in an output folder, without blocking the event loop:
//   office formats: soffice --headless --convert-to pdf, then pdftoppm;
//   PDF:            pdftoppm;
//   pictures:       QImage.
// Programs get argument lists, never a shell, and see only a copy of the file
// under a fixed name in a private work folder: the client's file name (blanks,
// quotes, a leading "-", "$(...)") never reaches a command line. Each run of
// LibreOffice has its own profile and HOME, so runs in parallel do not share
// (or lock) one user installation.
class DocumentConverter : public QObject {
    Q_OBJECT

public:
    enum class Kind { None, Office, Pdf, Picture };
    enum class Failure { None, MissingProgram, TimedOut, Damaged, NoPages, Unsupported, Io, Busy };

    struct Options {
        int pageWidth = 1280;
        int maxPages = 500;
        std::chrono::milliseconds timeout{25000};
        QString soffice = QStringLiteral("soffice");
        QString pdftoppm = QStringLiteral("pdftoppm");
    };

    explicit DocumentConverter(Options options, QObject* parent = nullptr);
    DocumentConverter() : DocumentConverter(Options()) {}
    ~DocumentConverter() override;

    // What a file name converts as, by its extension (any case).
    static Kind KindOf(const QString& fileName);
    static const char* FailureText(Failure failure);

    // Converts `input` (its kind read from `originalName`) into `outputDir`,
    // which must exist. One run per object; Finished comes exactly once, always
    // from the event loop (never from inside Start). On failure the output
    // folder holds no pages.
    void Start(const QString& input, const QString& originalName, const QString& outputDir);

Q_SIGNALS:
    void Finished(int pageCount, DocumentConverter::Failure failure, const QString& detail);

private:
    void RunOffice();
    void RunPdfInput();
    void RunPdf(const QString& pdf);
    void RunPicture();
    void StartProgram(const QString& program, const QStringList& arguments, void (DocumentConverter::*next)());
    void OnProgramFinished(int exitCode, QProcess::ExitStatus status);
    void OnProgramError(QProcess::ProcessError error);
    void AfterOffice();
    void AfterPdf();
    void Finish(int pageCount, Failure failure, const QString& detail);
    void ClearOutput();

    Options m_options;
    QString m_input;
    Kind m_kind = Kind::None;
    QString m_extension;
    QString m_outputDir;
    std::unique_ptr<QTemporaryDir> m_work;
    QProcess* m_process = nullptr;
    QString m_programName;
    void (DocumentConverter::*m_next)() = nullptr;
    QTimer m_deadline;
    bool m_done = false;
};
