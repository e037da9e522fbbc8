#pragma once

class QPixmap;
class QSplashScreen;

// The start-up picture of the program, 338 by 396 pixels.
QPixmap ImmagineSplash();
// Shows the splash window; it closes and frees itself after 2000 ms.
QSplashScreen *MostraSplash();
