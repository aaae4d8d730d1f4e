#pragma once
// The one event filter of a hooked window (the counterpart of a replaced
// window procedure) and the process-wide map from window to the newest
// CWindowSubclass on it.

#include "WindowMessage.h"

#include <QObject>

class CWindowSubclass;

class WindowSubclassFilter : public QObject
{
    Q_OBJECT
public:
    // The newest object on the window, or null.
    static CWindowSubclass* Newest(HWND window);
    // Links a new object as the newest on its window; installs the filter for the first.
    static void Link(CWindowSubclass* subclass);
    // Unlinks an object from its window's chain; removes the filter after the last.
    static void Unlink(CWindowSubclass* subclass);
    // The event being handled on this thread (for Default), or null.
    static QEvent* CurrentEvent(HWND* window);

    explicit WindowSubclassFilter(HWND window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnWindowDestroyed();

    HWND m_window;
    bool m_inDestroyed = false;
};
