#pragma once
// A parent window for tests: it records every window message it receives and
// answers through an optional handler (which can also read records that live
// only for the duration of a send).

#include "WindowMessage.h"

#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class RecordingWidget : public QWidget {
public:
    std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)> handler;
    std::vector<std::pair<UINT, WPARAM>> received;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != WindowMessageEvent::EventType())
            return QWidget::event(event);
        auto* message = static_cast<WindowMessageEvent*>(event);
        received.push_back({message->Message(), message->WParam()});
        if (handler)
            message->SetResult(handler(message->Message(), message->WParam(), message->LParam()));
        return true;
    }
};
