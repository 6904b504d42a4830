// The administration window's own pictures, drawn for the program: the stock-trace icon and
// the remarks button's three states (the item has remarks, it has none, the code field does not
// name the selected item).
#ifndef ADMINPICTURES_H
#define ADMINPICTURES_H

#include <QPixmap>

namespace AdminPictures {
QPixmap stockTrace();   // a magnifier over a stack of boxes (the window's image0)
QPixmap remarksButton(); // a note pad (the window's image1)
QPixmap notes();        // 22 x 22: a written note pad in colour
QPixmap noNotes();      // 22 x 22: fully transparent
QPixmap noEntry();      // 22 x 22: a red disc with a white bar
}

#endif
