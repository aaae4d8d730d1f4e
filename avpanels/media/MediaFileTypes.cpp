/*
 * Decides from the name alone whether a chosen file may be shared, and builds the filter strings
 * for the open dialog. The two jobs read separate tables, IsAccepted the flat kAcceptedTypes and
 * NameFilters the pairs in kFilters, so a type added to one is not added to the other.
 */
#include "MediaFileTypes.h"

#include <QFileInfo>

namespace {

// Searched as plain text, so the stars are ordinary characters and repeated entries change
// nothing.
constexpr const char* kAcceptedTypes =
    "*.asf;*.avi;*.wm*;*.wmp;*.wmv;*.ram;*.rm;*.rmvb;*.rp;*.rpm;*.rt;*.ram;*.rm;*.rmvb;*.rp;*.rpm;*.rt;*.smi*;*.m*;"
    "*.pss;*.pva;*.tp*;*.ts;*.3g*;*.2g*;*.qt;*.f4v;*.flv;*.hlv;*.ifo;*.vob;*.amv;*.bik;*.csf;*.divx;*.evo;*.ivm;"
    "*.ogm;*.pmp;*.scm;*.tod;*.vp6;*.webm;*.aac;*.ac3;*.amr;*.ape;*.cda;*.dts;*.flac;*.ogg;*.tta;*.wav;*.wma;*.wv;"
    "*.asx;*.cue;*.kpl;*.pls;*.qpl;*.smpl;*.ass;*.srt;*.ssa;*.mp3;*.mp4;*.mpg;";

// The description may hold parentheses of its own; the pattern is a bare list separated by
// semicolons, which NameFilters wraps.
struct MediaFilter
{
    const char* description;
    const char* pattern;
};

// The "OtherVideo" pattern ends without the stray ")" it once carried: inside
// a Qt filter it would end the pattern list early.
constexpr MediaFilter kFilters[] = {
    {"MediaFile(All File)",
     "*.asf;*.avi;*.wm*;*.ram;*.rm;*.rmvb;*.rp;*.rpm;*.rt;*.ram;*.rm;*.rmvb;*.rp;*.rpm;*.rt;*.smi*;*.m*;*.pss;*.pva;"
     "*.tp*;*.ts;*.3g*;*.2g*;*.qt;*.f4v;*.flv;*.hlv;*.ifo;*.vob;*.amv;*.bik;*.csf;*.divx;*.evo;*.ivm;*.ogm;*.pmp;"
     "*.scm;*.tod;*.vp6;*.webm;*.aac;*.ac3;*.amr;*.ape;*.cda;*.dts;*.flac;*.ogg;*.tta;*.wav;*.wma;*.wv;*.asx;*.cue;"
     "*.kpl;*.pls;*.qpl;*.smpl;*.ass;*.srt;*.ssa;*.asf;*.mp3;*.mp4"},
    {"WindowMedia(*.asf;*.avi;*.wm;*.wmp;*.wmv)", "*.asf;*.avi;*.wm;*.wmp;*.wmv"},
    {"RealMedia(*.rmvb;*.ram;*.rm;*.rp;*.rpm;*.rt;*.smi;*.smil)", "*.rmvb;*.ram;*.rm;*.rp;*.rpm;*.rt;*.smi;*.smil"},
    {"MPEG2Media(*.dat;*.mlv;*.m2p;*.m2t;*.m2ts;*.m2v;*.mp2v;*.mpe;*.mpeg;*.mpg;*.mpv2;*.pss;*.pva;*.tp;*.tpr;*.ts",
     "*.dat;*.mlv;*.m2p;*.m2t;*.m2ts;*.m2v;*.mp2v;*.mpe;*.mpeg;*.mpg;*.mpv2;*.pss;*.pva;*.tp;*.tpr;*.ts"},
    {"MPEG4Media(*.m4b;*.m4p;*.m4v;*.mp4;*.mpeg4)", "*.m4b;*.m4p;*.m4v;*.mp4;*.mpeg4"},
    {"3GPPMedia(*.3g3;*.3gpp;*.3gp;*.3gp2)", "*.3g3;*.3gpp;*.3gp;*.3gp2"},
    {"FlashMedia(*.f4v;*.flv;*.hlv)", "*.f4v;*.flv;*.hlv"},
    {"DVDMedia(*.ifo;*.vob)", "*.ifo;*.vob"},
    {"OtherVideo(*.amv;*.bik;*.csf;*.divx;*.evo;*.ivm;*.ogm;*.pmp;*.scm;*.tod;*.vp6;*.webm)",
     "*.amv;*.bik;*.csf;*.divx;*.evo;*.ivm;*.ogm;*.pmp;*.scm;*.tod;*.vp6;*.webm"},
    {"OtherAudio(*.aac;*.ac3;*.amr;*.ape;*.cda;*.dts;*.flac;*.ogg;*.tta;*.wav;*.wma;*.wv;*.asx;*.cue;*.kpl;*.pls;*.qpl;"
     "*.smpl;*.mp3)",
     "*.aac;*.ac3;*.amr;*.ape;*.cda;*.dts;*.flac;*.ogg;*.tta;*.wav;*.wma;*.wv;*.asx;*.cue;*.kpl;*.pls;*.qpl;*.smpl;"
     "*.ass;*.srt;*.ssa;*.mp3"},
};

} // namespace

bool MediaFileTypes::IsAccepted(const QString& path)
{
    // Dropping the folders first keeps their dots out: /home/ann.v1/noextension leaves
    // noextension, which has no dot and is refused.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    // The dot stays in the searched text: Clip.MP4 gives .mp4, which is found, while a name ending
    // in .p4 is not, although p4 occurs in the list.
    return QString::fromLatin1(kAcceptedTypes).contains(name.mid(dot).toLower());
}

QStringList MediaFileTypes::NameFilters()
{
    QStringList filters;
    for (const MediaFilter& filter : kFilters) {
        // Qt reads the patterns from the last parenthesised group, space-separated.
        QString patterns = QString::fromLatin1(filter.pattern);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The patterns go last, after any parentheses in the description: DVDMedia(*.ifo;*.vob)
        // becomes DVDMedia(*.ifo;*.vob) (*.ifo *.vob).
        filters << QString::fromLatin1(filter.description) + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}
