// The reception window's built-in pictures, drawn in code: the window picture (29 x 32), the
// blank and the warning 16 x 16 indicators, and the three pet-state pictures (an ordinary
// patient, a dangerous one, a deceased one).
#ifndef RECEPTIONPICTURES_H
#define RECEPTIONPICTURES_H

#include <QPixmap>

namespace ReceptionPictures {
QPixmap window();   // 29 x 32: a reception bell
QPixmap blank();    // 16 x 16, fully transparent
QPixmap warning();  // 16 x 16: a red exclamation mark, two pixels wide, on a transparent ground
QPixmap dog();      // 32 x 32: a white dog
QPixmap snarling(); // 32 x 32: a snarling animal
QPixmap ghost();    // 30 x 32: a white ghost
}

#endif
