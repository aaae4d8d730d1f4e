#pragma once
// The base of the program's C<Role>Dlg classes: a QDialog made from a dialog
// template, with the framework's hooks. Controls are created and
// OnInitDialog runs when the dialog is first run (DoModal), created (Create)
// or shown. A modal run ends as a Windows dialog's does, with its controls
// gone: the next DoModal builds them anew and runs OnInitDialog again, so a
// reused dialog object never shows the last run's state. Controls therefore
// belong to the dialog's children (made by the template, the factories or
// OnInitDialog), never to member objects. Timers by id call OnTimer; window messages call OnMessage.

#include "DialogBuilder.h"
#include "MessageBox.h"
#include "TimerHost.h"
#include "WindowMessage.h"

#include <QDialog>

#include <map>

// OnSize types (Windows values).
constexpr int SIZE_RESTORED = 0;
constexpr int SIZE_MINIMIZED = 1;
constexpr int SIZE_MAXIMIZED = 2;

class CDialogBase : public QDialog, public TimerHost
{
    Q_OBJECT
public:
    // The template must outlive the dialog (templates are static tables).
    explicit CDialogBase(const DialogTemplate& dialogTemplate, QWidget* parent = nullptr);
    ~CDialogBase() override;

    int TemplateId() const { return m_template.id; }

    // Runs the dialog modally; returns what EndDialog was given (IDOK or
    // IDCANCEL for the default buttons and for closing the window).
    int DoModal();
    // Creates the dialog without running it: as a child page of parent when
    // child is true (no frame, placed in the parent), else as a modeless window.
    bool Create(QWidget* parent, bool child = true);
    void EndDialog(int result);

    QWidget* GetDlgItem(int id) const { return ::GetDlgItem(this, id); }
    template <class Control>
    Control* GetControl(int id) const
    {
        return qobject_cast<Control*>(GetDlgItem(id));
    }
    bool IsInitialized() const { return m_initialized; }

    // Re-reads every text from the language table (after a language switch).
    virtual void ApplyLanguage() {}

protected:
    // Before the dialog is created: make control id with a class of the program's own.
    void SetControlFactory(int id, DialogControlFactory factory);

    virtual bool OnInitDialog() { return true; }
    virtual void OnSize(int type, int cx, int cy);
    void OnTimer(int id) override;
    // A window message reached the dialog; true when handled (result goes back to SendMessage).
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }

    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

public Q_SLOTS:
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

private:
    void Initialize();
    // Deletes the child controls (and the layout) of an ended modal run.
    void DestroyControls();

    const DialogTemplate& m_template;
    std::map<int, DialogControlFactory> m_factories;
    bool m_initialized = false;
    bool m_modalRunEnded = false;
};
