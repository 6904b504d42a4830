// PostOp: the post-operative instructions dialog. The vet picks or types the procedure and the
// exercise, types the diet, medication and other remarks, and ticks the check-up, stitch
// removal and bandage change with their dates. The post-care sheet reads the entries through
// the getters after an accepted exec(); the dialog stores nothing and keeps its entries from
// one showing to the next.
//
// The form (LIB/ui/postop.ui) is built here and its functions live in this class.
#ifndef POSTOP_H
#define POSTOP_H

#include <QDate>
#include <QDialog>
#include <QString>

class QCheckBox;
class QDateEdit;
namespace Ui {
class PostOp;
}

class PostOp : public QDialog
{
    Q_OBJECT

public:
    explicit PostOp(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                    Qt::WindowFlags fl = Qt::WindowFlags());
    ~PostOp() override;

    virtual QString getProcedure();
    virtual QString getDiet();
    virtual QString getCheckUp();
    virtual QString getStitch();
    virtual QString getBandage();
    virtual QString getMedication();
    virtual QString getInstructions();
    virtual QString getOther();
    virtual QString getExercise();
    virtual void init();

    // A date in the text form of the getters: short weekday, short month, day, year
    // ("Fri Mar 15 2024"), in the user's locale.
    static QString dateText(const QDate& date);

    Ui::PostOp* ui;

public slots:
    virtual void languageChange();

private:
    QString checkedDate(const QCheckBox* box, const QDateEdit* edit) const;
};

#endif
