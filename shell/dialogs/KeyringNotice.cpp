/*
 * Shows a message over the owner window when the keeper has a missing keyring to report.
 */
#include "KeyringNotice.h"

#include "MessageBox.h"
#include "PasswordKeeper.h"

void TellWhenNoKeyring(QWidget* owner, PasswordKeeper& keeper)
{
    if (keeper.TakeNoKeyringNotice())
        MessageBox(owner, QStringLiteral("No desktop keyring is available, so the password is not remembered."), QString(), MB_OK);
}
