/*
 * Asks the X server for the keyboard indicator bits through Qt's own X11 connection; any step that
 * fails returns the defaults, with known false.
 */
#include "keyboardlocks.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <X11/XKBlib.h>

KeyboardLocks keyboardLocks()
{
    KeyboardLocks locks;
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
    if (!display)
        return locks;
    unsigned int state = 0;
    if (XkbGetIndicatorState(display, XkbUseCoreKbd, &state) != Success)
        return locks;
    locks.known = true;
    // State 2 gives capsLock false, numLock true.
    locks.capsLock = (state & 0x01) != 0;
    locks.numLock = (state & 0x02) != 0;
    return locks;
}
