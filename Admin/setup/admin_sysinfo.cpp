// The "&SysInfo" page: the practice details of the one SysInfo row, in the main or the second
// language ("Alt Lang"); the two tax rates are shared by both. The middle column of footers has
// twice the share of the page's width of the others (the form's column stretch), so that a
// footer of a line shows whole.
#include "admin.h"

#include <QSqlQuery>

#include "dialogseam.h"
#include "sysinfostore.h"
#include "utility.h"

namespace {
// The field of each column of the page.
struct SysInfoField {
    const char* column;
    QLineEdit* Ui_Admin::*field;
};

const SysInfoField fields[] = {
    {"ALINE1", &Ui_Admin::ALINE1},
    {"ALINE2", &Ui_Admin::ALINE2},
    {"ALINE3", &Ui_Admin::ALINE3},
    {"ALINE4", &Ui_Admin::ALINE4},
    {"ALINE5", &Ui_Admin::ALINE5},
    {"ALINE6", &Ui_Admin::ALINE6},
    {"ALINE7", &Ui_Admin::ALINE7},
    {"InvFooter", &Ui_Admin::InvFooter},
    {"InvFooter1", &Ui_Admin::InvFooter1},
    {"RecFooter", &Ui_Admin::RecFooter},
    {"StatementFooter1", &Ui_Admin::StatementFooter1},
    {"StatementFooter2", &Ui_Admin::StatementFooter2},
    {"StatementFooter3", &Ui_Admin::StatementFooter3},
    {"Tax1", &Ui_Admin::Tax1},
    {"Tax1Name", &Ui_Admin::Tax1Name},
    {"Tax2", &Ui_Admin::Tax2},
    {"Tax2Name", &Ui_Admin::Tax2Name},
    {"HandOverFooter", &Ui_Admin::HandOver},
    {"LABEL2", &Ui_Admin::label2LineEdit},
    {"LABEL3", &Ui_Admin::label3LineEdit},
};

// A tax rate as typed: a fraction from 0 to 1 (an empty field is no tax). False when it is not.
bool readRate(const QString& typed, double* rate)
{
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        *rate = 0;
        return true;
    }
    bool ok = false;
    double value = utils->strNum(text, &ok);
    if (!ok)
        value = text.toDouble(&ok); // the stored form ("0.1500") reads in any locale
    if (!ok || !SysInfoStore::validRate(value))
        return false;
    *rate = value;
    return true;
}
} // namespace

void Admin::alt_lang_tb_clicked()
{
    const bool alt = alt_lang_tb->isChecked();
    QHash<QString, QString> texts;
    bool found = false;
    QSqlQuery failed;
    if (!SysInfoStore::read(alt, &texts, &found, &failed)) {
        utils->showDBError(failed);
        return;
    }
    if (!found)
        return;
    // Each text from its start: a footer longer than its field shows its first words (a line
    // edit set to a text scrolls to its end).
    for (const SysInfoField& f : fields) {
        QLineEdit* field = this->*(f.field);
        field->setText(texts.value(QLatin1String(f.column)));
        field->setCursorPosition(0);
    }
}

void Admin::PushButton4_clicked()
{
    const QString cancelled = tr("Update System Information");
    double rate1 = 0;
    double rate2 = 0;
    if (!readRate(Tax1->text(), &rate1) || !readRate(Tax2->text(), &rate2)) {
        DialogSeam::warning(this, cancelled,
            tr("The Tax Levy must be a number from 0 to 1, such as 0.15 for 15 per cent.\nNothing has been stored."));
        return;
    }
    if (DialogSeam::message(QMessageBox::Information, this, tr("Clinova Admin"),
            tr("Confirm that you wish to update the system information as shown ?"),
            {tr("&Yes"), tr("&No")}, 1)
        != 0) {
        DialogSeam::information(this, cancelled, tr("Operation cancelled"));
        return;
    }

    const bool alt = alt_lang_tb->isChecked();
    SysInfoStore::Details details;
    for (const SysInfoField& f : fields)
        details.texts.insert(QLatin1String(f.column), (this->*(f.field))->text());
    details.tax1 = rate1;
    details.tax2 = rate2;

    if (!alt) {
        Tax1_checkBox->setText(Tax1Name->text());
        Tax2_checkBox->setText(Tax2Name->text());
        Tax1_checkBox->setEnabled(!Tax1Name->text().isEmpty());
        Tax2_checkBox->setEnabled(!Tax2Name->text().isEmpty());
    }

    QSqlQuery failed;
    if (!SysInfoStore::write(alt, details, &failed)) {
        utils->showDBError(failed);
        return;
    }
    utils->initClass(true);
}
