#pragma once
// The client's presentation conversion: LibreOffice turns the presentation
// into a PDF (its own profile and HOME, at most two minutes), pdfinfo reads
// the slide count and size, pdftoppm draws the slides as JPEG pictures and as
// page images (PNG, 1280 px wide, as meetingd's pages). Programs get argument
// lists (no shell), see only a copy of the file under a fixed name in a
// private work folder, and run in process groups of their own, so Abort and a
// time-out end them whole.

#include "IPresentationConverter.h"

#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <memory>
#include <sys/types.h>

class PresentationConverter : public IPresentationConverter
{
public:
    struct Options {
        QString soffice = QStringLiteral("soffice");
        QString pdfinfo = QStringLiteral("pdfinfo");
        QString pdftoppm = QStringLiteral("pdftoppm");
        std::chrono::milliseconds officeTimeout{120000};
        std::chrono::milliseconds renderTimeout{60000};
        int pageWidth = 1280;
    };

    // Null, with the reason in *why, when a program it needs is not on PATH.
    static std::unique_ptr<PresentationConverter> Create(const Options& options, QString* why);
    ~PresentationConverter() override;

    void SetListener(IPresentationEvents* listener) override { m_listener = listener; }
    bool OpenPresentation(const QString& path) override;
    QString LastErrorDescription() const override { return m_error; }
    int SlideCount() const override { return m_slides; }
    int SlideWidth() const override { return m_width; }
    int SlideHeight() const override { return m_height; }
    bool SaveImage(int slide, const QString& path, int width, int height, int quality) override;
    bool GenerateStandaloneSlides(const QString& folder, const QString& prefix, const QString& range) override;
    void Abort() override;

    // Presentation file types, by extension in any case.
    static bool IsPresentation(const QString& fileName);

private:
    struct Programs {
        QString soffice, pdfinfo, pdftoppm;
    };
    PresentationConverter(const Options& options, Programs programs);

    // Runs a program to its end; false (with m_error) on a start failure, a
    // nonzero exit, a time-out or Abort. *output gets its standard output.
    bool Run(const QString& program, const QStringList& arguments, std::chrono::milliseconds timeout,
        QByteArray* output = nullptr);
    bool Fail(const QString& error);
    // The files pdftoppm wrote under `folder`, in page order.
    static QStringList Rendered(const QString& folder);

    Options m_options;
    Programs m_programs;
    IPresentationEvents* m_listener = nullptr;
    std::unique_ptr<QTemporaryDir> m_work;
    QString m_pdf;
    QString m_error;
    int m_slides = 0;
    int m_width = 0;
    int m_height = 0;
    // The pictures drawn for the last SaveImage size and quality.
    QString m_pictureKey;
    QStringList m_pictures;
    std::atomic<bool> m_aborted{false};
    std::atomic<pid_t> m_running{0};
};
