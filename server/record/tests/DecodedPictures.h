#pragma once

#include <QProcess>
#include <QString>

#include <string>
#include <utility>

// ffprobe decodes a recording's whole first picture stream: the number of
// pictures, and what the decoder complained of.
inline std::pair<int, std::string> DecodePictures(const QString& path) {
  QProcess decode;
  decode.start(QStringLiteral("ffprobe"),
               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                QStringLiteral("-count_frames"), QStringLiteral("-show_entries"),
                QStringLiteral("stream=nb_read_frames"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
  if (!decode.waitForFinished(30000)) return {0, "ffprobe did not end"};
  return {decode.readAllStandardOutput().trimmed().toInt(), decode.readAllStandardError().toStdString()};
}
