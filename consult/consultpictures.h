// The consultation window's three built-in pictures, drawn rather than read from files: the
// window picture (also shown on the patient-state button while no entry is loaded), a patient
// marked dangerous, and every other patient.
#ifndef CONSULTPICTURES_H
#define CONSULTPICTURES_H

#include <QPixmap>

namespace ConsultPictures {
QPixmap window(int size = 32);
QPixmap dangerous(int size = 32);
QPixmap ordinary(int size = 32);
}

#endif
