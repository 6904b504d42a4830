// The remarks editor: a plain multi-line editor of a price-list item's remarks with "&Help" (F1),
// "&OK" and "&Cancel". It neither checks nor changes the text; "&Help" explains the remarks
// parameters ("prelude??prompt??default??") that dispensing asks for.
#ifndef NOTEED_H
#define NOTEED_H

#include <QDialog>
#include <QString>

#include "ui_noteed.h"

class NoteEd : public QDialog, public Ui::NoteEd
{
    Q_OBJECT

public:
    NoteEd(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false, Qt::WindowFlags fl = Qt::WindowFlags());
    ~NoteEd() override;

    virtual void setText(QString s);
    virtual QString getText();
    // The help's rich text (915 characters untranslated).
    static QString helpText();

public slots:
    virtual void languageChange();
    virtual void showHelp();
};

#endif
