#pragma once

#include "MeetingStanding.h"

#include <QHostAddress>
#include <QString>

class ChairGrants;

// What meetingd was started with; shared by the web service and the media application.
struct ServerOptions {
    QHostAddress listenAddress = QHostAddress(QHostAddress::LocalHost);
    quint16 httpPort = 8080;
    quint16 rtmpPort = 1935;
    // The sharing relay ("VNCPort" of the configuration); 0 until it listens.
    quint16 sharePort = 0;
    QString databasePath;
    // Uploads live under <dataDir>/uploads.
    QString dataDir;
    // Static web content (movies, pages); empty serves none.
    QString webDir;
    // The client refuses documents over 50 MiB; the form around them adds a little.
    qint64 maxUploadBytes = 52428800 + 1024 * 1024;
    // What one meeting's uploads (shared files, documents and their pages,
    // pictures) may hold on disk together.
    qint64 maxMeetingUploadBytes = qint64(1) << 30;
    // Standard RTMP tools (ffmpeg, ffplay) may publish and play in any meeting.
    bool openMedia = false;
    // Seconds without a word from a media connection before it is dropped:
    // three missed heartbeats of 15 s.
    int silenceSeconds = 45;
    // Web connections: seconds for a request's header to arrive whole, and
    // seconds a connection may sit with nothing going on.
    int httpHeaderSeconds = 10;
    int httpIdleSeconds = 30;
    // Web-service and other bodies; uploads have their own bound above.
    qint64 maxRequestBytes = 1024 * 1024;
    // Connections each port holds at once, and of those from one address
    // (0: meetingd picks them from its descriptor limit).
    int maxConnections = 0;
    int maxConnectionsPerAddress = 0;
    // Joins are refused as busy (connect refusal 50) while the event loop runs this many
    // milliseconds late (0: never). A join under way (connected, presence not
    // asked for) is closed after presenceSeconds; one address has at most
    // maxJoiningPerAddress of them.
    int overloadLagMs = 250;
    int presenceSeconds = 30;
    int maxJoiningPerAddress = 32;
    // Chair password grants, shared with the media application; null grants nothing.
    ChairGrants* chairGrants = nullptr;
    // Who a web session is in a meeting, answered by the media application;
    // unset, nobody is in any meeting (every chairman's or participant's call is refused).
    MeetingStandingLookup standing;
    // Document conversion (uploads with "conversion" "1"): seconds one
    // conversion may take, how many run at once and how many may wait, and
    // the programs it runs.
    int conversionSeconds = 25;
    int maxConversions = 2;
    int maxWaitingConversions = 16;
    QString sofficeProgram = QStringLiteral("soffice");
    QString pdftoppmProgram = QStringLiteral("pdftoppm");
};
