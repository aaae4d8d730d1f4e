#pragma once
// Where the mouse's buttons land, for the journeys that drive the program
// from outside: a click that does nothing on a loaded machine leaves a line
// saying which widget took it, whether it took clicks then, or (no line) that
// the program never saw it. Installed beside the debug query; the lines are
// the "tessaly.input" category's and off unless the logging rules turn it on.

#include <QObject>

class InputTrace : public QObject
{
    Q_OBJECT
public:
    explicit InputTrace(QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
