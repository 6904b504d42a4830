// Specimen: the four-page specimen submission wizard (sender, examinations, specimens with the
// body map, history). It reads the laboratories and the vet's settings and writes nothing;
// on Finish its caller prints the sheet with printForm() (specimen_print.cpp).
//
// The form (LIB/ui/specimen.ui) is built here and its slots live in this class.
#ifndef SPECIMEN_H
#define SPECIMEN_H

#include <QWizard>

namespace Ui {
class Specimen;
}

class Specimen : public QWizard
{
    Q_OBJECT

public:
    explicit Specimen(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                      Qt::WindowFlags fl = Qt::WindowFlags());
    ~Specimen() override;

    Ui::Specimen* ui;

public slots:
    virtual void init();
    // Deletes the body map's canvas with its markers.
    virtual void destroy();
    // Keeps as many markers on the body map as the specimen count: a new one stands at
    // (10, 15 x its number) on the left edge; a lower count removes the newest.
    virtual void indicators(int count);
    // Asks for a printer and prints the specimen sheet from the installed "specimen.xml".
    virtual void printForm();
    virtual void languageChange();

private:
    void setTitleFont();
};

#endif
