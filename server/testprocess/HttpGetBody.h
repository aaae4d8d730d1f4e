#pragma once
// A blocking GET for tests: the body when the answer is 200, empty otherwise.
// Runs a local event loop until the reply ends.

#include <QByteArray>
#include <QString>

QByteArray HttpGetBody(const QString& url);
