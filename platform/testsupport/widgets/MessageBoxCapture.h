#pragma once
// Answers every message box in place of the modal one, keeping what each
// showed; the handler before it comes back on destruction.

#include "MessageBox.h"

#include <QString>
#include <QStringList>

#include <functional>

class MessageBoxCapture
{
public:
    explicit MessageBoxCapture(int answer = IDOK);
    ~MessageBoxCapture();
    MessageBoxCapture(const MessageBoxCapture&) = delete;
    MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;

    // "caption|text" of each box, in order.
    const QStringList& Boxes() const { return m_boxes; }
    // The text of each box, in order.
    const QStringList& Texts() const { return m_texts; }

    int m_answer;
    // Runs inside the handler, before it answers.
    std::function<void()> m_onShow;

private:
    MessageBoxHandler m_previous;
    QStringList m_boxes;
    QStringList m_texts;
};
