#pragma once

class PasswordKeeper;
class QWidget;

// Tells the user, once per run, that no keyring could keep a password they
// asked to remember (it is then simply not remembered).
void TellWhenNoKeyring(QWidget* owner, PasswordKeeper& keeper);
