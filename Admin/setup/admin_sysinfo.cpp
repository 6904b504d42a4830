// The "&SysInfo" page: the practice details of the one SysInfo row, in the main or the second
// language ("Alt Lang"); the two tax rates are shared by both.
#include "admin.h"

#include <QSqlQuery>

#include "dialogseam.h"
#include "dispensestore.h"
#include "utility.h"

namespace {
// The page's columns in the order of the load, with the field of each (the rates have no
// second-language twin).
struct SysInfoField {
    const char* column;
    bool shared;
    QLineEdit* Ui_Admin::*field;
};

const SysInfoField loadOrder[] = {
    {"ALINE1", false, &Ui_Admin::ALINE1},
    {"ALINE2", false, &Ui_Admin::ALINE2},
    {"ALINE3", false, &Ui_Admin::ALINE3},
    {"ALINE4", false, &Ui_Admin::ALINE4},
    {"ALINE5", false, &Ui_Admin::ALINE5},
    {"ALINE6", false, &Ui_Admin::ALINE6},
    {"ALINE7", false, &Ui_Admin::ALINE7},
    {"InvFooter", false, &Ui_Admin::InvFooter},
    {"InvFooter1", false, &Ui_Admin::InvFooter1},
    {"RecFooter", false, &Ui_Admin::RecFooter},
    {"StatementFooter1", false, &Ui_Admin::StatementFooter1},
    {"StatementFooter2", false, &Ui_Admin::StatementFooter2},
    {"StatementFooter3", false, &Ui_Admin::StatementFooter3},
    {"Tax1", true, &Ui_Admin::Tax1},
    {"Tax1Name", false, &Ui_Admin::Tax1Name},
    {"Tax2", true, &Ui_Admin::Tax2},
    {"Tax2Name", false, &Ui_Admin::Tax2Name},
    {"HandOverFooter", false, &Ui_Admin::HandOver},
    {"LABEL2", false, &Ui_Admin::label2LineEdit},
    {"LABEL3", false, &Ui_Admin::label3LineEdit},
};

// The order of the update.
const char* const storeOrder[] = {"ALINE1", "ALINE2", "ALINE3", "ALINE4", "ALINE5", "ALINE6", "ALINE7", "InvFooter",
    "InvFooter1", "RecFooter", "StatementFooter1", "StatementFooter2", "StatementFooter3", "HandOverFooter", "LABEL2",
    "LABEL3", "Tax1", "Tax1Name", "Tax2", "Tax2Name"};

QString columnName(const SysInfoField& f, bool alt)
{
    return QLatin1String(f.column) + (alt && !f.shared ? QStringLiteral("_A") : QString());
}

const SysInfoField& fieldOf(const char* column)
{
    for (const SysInfoField& f : loadOrder)
        if (qstrcmp(f.column, column) == 0)
            return f;
    return loadOrder[0];
}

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
    if (!ok || !(value >= 0 && value <= 1))
        return false;
    *rate = value;
    return true;
}
} // namespace

void Admin::alt_lang_tb_clicked()
{
    const bool alt = alt_lang_tb->isChecked();
    QStringList columns;
    for (const SysInfoField& f : loadOrder)
        columns << columnName(f, alt);
    QSqlQuery query;
    if (!query.exec(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM SysInfo"))) {
        utils->showDBError(query);
        return;
    }
    if (!query.next() || query.value(0).isNull())
        return;
    for (int i = 0; i < int(std::size(loadOrder)); ++i)
        (this->*(loadOrder[i].field))->setText(Utility::storedText(query.value(i)));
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
    QStringList assignments;
    QVariantList values;
    for (const char* column : storeOrder) {
        const SysInfoField& f = fieldOf(column);
        assignments << columnName(f, alt) + QStringLiteral("=?");
        if (f.field == &Ui_Admin::Tax1)
            values << DispenseStore::sqlNumber(rate1);
        else if (f.field == &Ui_Admin::Tax2)
            values << DispenseStore::sqlNumber(rate2);
        else
            values << Utility::notNull((this->*(f.field))->text().trimmed());
    }

    if (!alt) {
        Tax1_checkBox->setText(Tax1Name->text());
        Tax2_checkBox->setText(Tax2Name->text());
        Tax1_checkBox->setEnabled(!Tax1Name->text().isEmpty());
        Tax2_checkBox->setEnabled(!Tax2Name->text().isEmpty());
    }

    QSqlQuery update;
    if (!DispenseStore::select(update, QStringLiteral("UPDATE SysInfo SET ") + assignments.join(QLatin1Char(',')), values)) {
        utils->showDBError(update);
        return;
    }
    utils->initClass(true);
}
