/*
 * Runs the life of a template dialog: Initialize builds the controls once, whichever of DoModal,
 * Create or showing comes first, and the next DoModal after a finished modal run tears them down
 * and builds again. m_initialized gates both the building and the size hook, while m_modalRunEnded
 * marks controls left from a finished run. Factories have to be set before Initialize, since the
 * builder reads them there.
 */
#include "CDialogBase.h"

#include <QLayout>
#include <QResizeEvent>

CDialogBase::CDialogBase(const DialogTemplate& dialogTemplate, QWidget* parent)
    : QDialog(parent)
    , m_template(dialogTemplate)
{
}

CDialogBase::~CDialogBase() = default;

void CDialogBase::SetControlFactory(int id, DialogControlFactory factory)
{
    m_factories[id] = std::move(factory);
}

void CDialogBase::Initialize()
{
    if (m_initialized)
        return;
    // Set first: OnInitDialog may show the dialog or a child, which must not start a second run.
    m_initialized = true;
    DialogBuilder::Create(this, m_template, m_factories);
    OnInitDialog();
    // Resize events from before initialisation were not passed to OnSize, so the current size is
    // reported here, once the controls exist.
    OnSize(SIZE_RESTORED, width(), height());
}

int CDialogBase::DoModal()
{
    // A modal run ends with its window destroyed, so every run starts from
    // the initialisation with controls of its own, as the first one did.
    if (m_modalRunEnded)
        DestroyControls();
    Initialize();
    const int result = exec();
    m_modalRunEnded = true;
    return result;
}

void CDialogBase::DestroyControls()
{
    m_modalRunEnded = false;
    m_initialized = false;
    delete layout();
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        // Children that are windows themselves, such as dialogs parented to this one, are not
        // controls and stay.
        if (!child->isWindow())
            delete child;
    }
}

bool CDialogBase::Create(QWidget* parent, bool child)
{
    if (child && !parent)
        return false;
    if (parent != parentWidget())
        setParent(parent, child ? Qt::Widget : Qt::Dialog);
    else if (child)
        setWindowFlags(Qt::Widget);
    Initialize();
    return true;
}

void CDialogBase::EndDialog(int result)
{
    // Not accept or reject: those lead to OnOK and OnCancel, which come back here and would
    // recurse without end.
    done(result);
}

void CDialogBase::OnSize(int, int, int)
{
}

void CDialogBase::OnTimer(int)
{
}

bool CDialogBase::OnMessage(UINT, WPARAM, LPARAM, LRESULT&)
{
    return false;
}

bool CDialogBase::event(QEvent* event)
{
    if (event->type() == WindowMessageEvent::EventType()) {
        auto* message = static_cast<WindowMessageEvent*>(event);
        // Marked before OnMessage runs, so the message counts as taken even when the hook returns
        // false.
        message->MarkTaken();
        LRESULT result = 0;
        if (OnMessage(message->Message(), message->WParam(), message->LParam(), result)) {
            message->SetResult(result);
            return true;
        }
        return false;
    }
    return QDialog::event(event);
}

void CDialogBase::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (!m_initialized)
        return;
    const int type = isMinimized() ? SIZE_MINIMIZED : (isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED);
    OnSize(type, event->size().width(), event->size().height());
}

void CDialogBase::showEvent(QShowEvent* event)
{
    Initialize();
    QDialog::showEvent(event);
}
