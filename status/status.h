// The product status viewer: one tab for each of the maker's status pages found in the install
// folder ("clinova.html", "brisquel.html", "halvane.html").
#ifndef STATUS_H
#define STATUS_H

#include <QDialog>
#include <QPixmap>

#include "ui_status.h"

class QTextBrowser;

class Status : public QDialog, public Ui::Status
{
    Q_OBJECT

public:
    explicit Status(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                    Qt::WindowFlags fl = Qt::WindowFlags());
    ~Status() override;

    // The folder searched for the status pages. The maker's pages lie beside its programs, so on
    // a system without the fixed program-files folders this is the suite's install folder.
    static QString pageFolder();

public slots:
    virtual void init();
    virtual void languageChange();

private:
    QPixmap icon;
};

#endif
