#pragma once

// The lock keys' state as the display server reports it.
struct KeyboardLocks {
    bool known = false; // false where the platform does not tell (offscreen, Wayland)
    bool capsLock = false;
    bool numLock = false;
};

KeyboardLocks keyboardLocks();
