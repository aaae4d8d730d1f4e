#include "ModalDialogRun.h"

#include <QDialog>
#include <QEventLoop>

#include <optional>

int ModalDialogRun::RunToItsEnd(QDialog& dialog, const std::function<int()>& doModal)
{
    std::optional<int> ended;
    QEventLoop rest;
    const QMetaObject::Connection watch = QObject::connect(&dialog, &QDialog::finished, &dialog, [&](int result) {
        ended = result;
        rest.quit();
    });
    const int returned = doModal();
    // A loop that ended while the dialog still shows was ended on purpose (a
    // signal quits the program); only a hidden dialog's loop ends too early.
    if (!ended && dialog.isHidden())
        rest.exec();
    QObject::disconnect(watch);
    return ended.value_or(returned);
}
