/*
 * Installs a message box handler bound to this object, so nested captures must be destroyed in
 * reverse order of their creation.
 */
#include "MessageBoxCapture.h"

MessageBoxCapture::MessageBoxCapture(int answer) : m_answer(answer)
{
    m_previous = SetMessageBoxHandler([this](QWidget*, const QString& text, const QString& caption, unsigned) {
        if (m_onShow)
            m_onShow();
        m_boxes.push_back(caption + QLatin1Char('|') + text);
        m_texts.push_back(text);
        return m_answer;
    });
}

MessageBoxCapture::~MessageBoxCapture()
{
    SetMessageBoxHandler(m_previous);
}
