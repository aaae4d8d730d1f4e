#pragma once
// The host's optional web login before it joins: the program's shared web
// client logs in as the login dialog does, so the window's media connection
// carries that web session and meetingd counts the account as verified.

#include <QString>

// Reads TESSALY_TESTHOST_LOGIN ("<web base> <user> <password>", the base
// "http://127.0.0.1:PORT"). True when it is unset or the login took; false
// with *error set when it is malformed, refused or never answered.
bool LogInFromEnvironment(QString* error);
