// The date picker form "Date Selection": year buttons, a date field and twelve month buttons.
// The slots are empty here; DateDialog gives them their work.
#ifndef DATEGUI_H
#define DATEGUI_H

#include <QDate>
#include <QDialog>

class QButtonGroup;
namespace Ui {
class DateGui;
}

class DateGui : public QDialog
{
    Q_OBJECT
public:
    explicit DateGui(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                     Qt::WindowFlags fl = Qt::WindowFlags());
    ~DateGui() override;

    Ui::DateGui* ui;
    // Numbers the month buttons 0 (Button1, January) to 11 (Button12, December).
    QButtonGroup* monthButtons;

public slots:
    virtual void languageChange();
    virtual void incYear();
    virtual void decYear();
    virtual void monthSelect(int);
    virtual void dateChanged(const QDate&);
};

#endif
