// The installer wizard: driver, server and the application's account; the database
// administrator; the tasks; progress; done.
#ifndef GUIINSTALL_H
#define GUIINSTALL_H

#include <QWizard>
#include <memory>

#include "dbinstaller.h"
#include "ui_guiinstall.h"

class QSettings;

class GUIInstall : public QWizard
{
    Q_OBJECT

public:
    GUIInstall(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
               Qt::WindowFlags fl = Qt::WindowFlags());
    ~GUIInstall() override;

    Ui::GUIInstall ui;
    // The tasks and fields as the install will run them.
    DbInstaller::Options options() const;
    // The driver name of the checked button (tested in the order MySQL, PostgreSQL, ODBC,
    // SQLite); empty when none is checked.
    QString checkedDriver() const;
    int failures() const { return m_failures; }
    // The SQLite file offered when the SQLite driver is chosen.
    static QString proposedSqliteFile();

public slots:
    virtual void init();
    virtual bool doInstall();
    virtual void checkSettings(const QString& title);
    virtual void dbDriverChange();
    virtual void sqliteBrowse();
    virtual void languageChange();
    // The Finish page's upgrade button: upgrades the database the fields name and shows what
    // was added.
    virtual void upgradeDatabase();

private slots:
    void pageChanged(int id);

private:
    void styleTitles();
    bool askOperatorCode(QString* code);

    QSettings* m_store;
    std::unique_ptr<QSettings> m_ownStore;
    QString m_backup;
    int m_failures = 0;
};

#endif
