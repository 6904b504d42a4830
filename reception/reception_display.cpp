// The reception window's display of a search result: the client loader (surname list, client
// frame, marks, discounts, the pole greeting and the pages of the chosen client), the patient
// list and the pet selection.
#include "reception.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTreeWidget>

#include "beeper.h"
#include "client.h"
#include "dbreconnect.h"
#include "dialogseam.h"
#include "dispense.h"
#include "image.h"
#include "invoice.h"
#include "ovedit.h"
#include "ovlistitem.h"
#include "patient.h"
#include "patientgui.h"
#include "receipt.h"
#include "receptionpictures.h"
#include "utility.h"
#include "vaccination.h"

namespace {

// Runs the statement and reads every row, so that nothing of it is open while the pages load
// (they run statements of their own on the same connection). Through the layer: after a lost
// connection the search runs again on the connection opened again; when it fails all the same,
// the user is told (Reception::searchFailure).
bool readRows(const ClientSearch::Statement& statement, QList<QVariantList>* rows)
{
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!Db::select(query, statement.sql, statement.values)) {
        Reception::searchFailure(query);
        return false;
    }
    const int columns = query.record().count();
    while (query.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << query.value(c);
        rows->append(row);
    }
    return true;
}

QString text(const QVariantList& row, int column)
{
    return Utility::storedText(row.value(column));
}
} // namespace

bool Reception::loadClient(const ClientSearch::Statement& statement, bool listing)
{
    WaitCursor wait;
    QList<QVariantList> rows;
    searchFailed = false;
    if (!statement.nothing && !readRows(statement, &rows)) {
        searchFailed = true; // the error was shown: no "no match" after it, the list and client stay
        return false;
    }
    patient_list->clear(); // the search ran: the list shows its result

    // Judged by the rows that came back (SQLite reports no result size).
    if (listing && !rows.isEmpty()) {
        surname_combo->clear();
        accountList.clear();
    }

    // The rows to show: a hand-over value (else no client row), and within the age while
    // "Ignore Aged" is on.
    QList<const QVariantList*> shown;
    for (const QVariantList& row : rows) {
        if (row.value(14).isNull())
            continue;
        if (checkBox2->isChecked() && row.value(15).toLongLong() > ageThreshold)
            continue;
        shown << &row;
    }
    if (shown.isEmpty())
        return false;

    if (listing) {
        // Every surname at once, with its account; the first client is then loaded in full.
        QStringList names;
        names.reserve(shown.size());
        for (const QVariantList* row : shown) {
            names << utils->rot13(text(*row, 0));
            accountList << QString::number(row->value(8).toInt());
        }
        surname_combo->addItems(names);
        lastLoadedAccount = shown.first()->value(8).toInt();
        clientLoaded = true;
        publishSelection(); // the selection as it then stands
    }

    {
        const QVariantList& row = *shown.first();
        const int account = row.value(8).toInt();
        initials_tf->setText(text(row, 1));
        title_tf->setText(text(row, 2));
        physical_tf->setPlainText(text(row, 3));
        postal_tf->setPlainText(text(row, 4));
        telh_tf->setText(text(row, 5));
        telw_tf->setText(text(row, 6));
        notes_tf->setPlainText(text(row, 7));
        accNo_tf->setText(QString::number(account));
        cell_tf->setText(text(row, 13));

        // Hand-over.
        const bool handedOver = !text(row, 14).startsWith(QLatin1Char('N'));
        for (QWidget* field : frameFields())
            paint(field, handedOver ? highlightColour : normalColour);
        if (handedOver)
            Beeper::beep();

        // Bad debt: anything but empty or a first character of code 32 or less.
        const QString badDebt = text(row, 9);
        const bool badDebtor = !badDebt.isEmpty() && badDebt.at(0).unicode() > 32;
        paint(accNo_tf, badDebtor ? highlightColour : normalColour);
        bad_lab->setPixmap(badDebtor ? ReceptionPictures::warning() : ReceptionPictures::blank());
        if (badDebtor)
            Beeper::beep();
        bad_lab->adjustSize();

        // The discount rates, without the page's lock signal reaching the window.
        const bool blocked = dispensePage->blockSignals(true);
        dispensePage->setDiscount(text(row, 10), text(row, 11), text(row, 12));
        dispensePage->blockSignals(blocked);

        markOwing(account);

        if (lastLoadedAccount == account && clientLoaded) {
            QString pole;
            if (!title_tf->text().isEmpty())
                pole += title_tf->text() + QLatin1Char(' ');
            if (!initials_tf->text().isEmpty())
                pole += initials_tf->text() + QLatin1Char(' ');
            pole += surname_combo->currentText();
            if (pole.contains(QLatin1String("Cash"), Qt::CaseInsensitive))
                pole.clear();
            if (utils->getLogin() != QLatin1String("Admin"))
                utils->poleDisplay(tr("Welcome"), pole);

            QCoreApplication::processEvents();
            const bool movedOn = lastLoadedAccount != account; // a load ran meanwhile
            if (movedOn)
                statusBar()->showMessage(tr("Checking for outstanding Invoices, please wait ..."));
            receiptPage->loadInvoices(account);
            clientPage->fillInDetails(account);
            invoicePage->fillInDetails(account);
            loadPatients();
            if (movedOn)
                statusBar()->clearMessage();
        }
    }
    lastLoadedAccount = shown.last()->value(8).toInt();
    return true;
}

void Reception::loadPatients()
{
    const bool blocked = surname_combo->blockSignals(true);
    const ClientSearch::Statement statement = ClientSearch::patients(currentAccountNumber(), searchOptions());
    QList<QVariantList> rows;
    if (!readRows(statement, &rows)) {
        qDebug("%s", qPrintable(statement.sql));
        surname_combo->blockSignals(blocked);
        return;
    }

    patient_list->clear();
    QTreeWidgetItem* choice = nullptr;
    QTreeWidgetItem* last = nullptr;
    for (const QVariantList& row : rows) {
        const QString status = text(row, 8);
        if (!checkBox1->isChecked() && status != QLatin1String("A"))
            continue;
        auto* item = new OvListItem(patient_list, last);
        last = item;
        if (!choice)
            choice = item;
        item->setText(1, utils->rot13(text(row, 0)));
        item->setText(0, text(row, 1));
        for (int c = 2; c <= 7; ++c)
            item->setText(c, text(row, c));
        if (item->text(1) == QLatin1String("Merchandise") && searchMode == 0)
            choice = item;
        const bool match = (searchMode == 1 && item->text(1) == patientPage->searchText(Patient::NameField))
            || (searchMode == 2 && item->text(2) == patientPage->searchText(Patient::IdField))
            || (searchMode == 3 && item->text(4) == patientPage->searchText(Patient::BreedField))
            || (searchMode == 4 && item->text(6) == patientPage->searchText(Patient::ColourField))
            || (searchMode == 5 && item->text(4) == patientPage->searchText(Patient::BreedField)
                && item->text(6) == patientPage->searchText(Patient::ColourField));
        if (match)
            choice = item;

        if (!row.value(8).isNull()) {
            if (status.startsWith(QLatin1Char('Y'))) {
                item->setText(9, tr("Deceased"));
                item->setAltVisual(1);
            } else if (status.startsWith(QLatin1Char('I'))) {
                item->setText(9, tr("Ignored"));
                item->setAltVisual(1);
            } else {
                item->setText(9, tr("Alive"));
            }
        }
        item->setText(10, text(row, 9));
        item->setText(11, text(row, 10));

        if (!row.value(11).isNull()) {
            const QString state = text(row, 11);
            item->setText(8, state == QLatin1String("O")   ? tr("Overdue")
                                 : state == QLatin1String("U") ? tr("Up to date")
                                                               : tr("Ignored"));
        }
        if (row.value(12).toInt() != 0)
            item->setAltVisual(2);
        if (row.value(13).toInt() != 0)
            item->setAltVisual(3);
    }

    if (choice) {
        patient_list->setCurrentItem(choice);
        patient_list->scrollToItem(choice);
        choice->setSelected(true);
    }
    surname_combo->blockSignals(blocked);
}

void Reception::patientSelected(QTreeWidgetItem* item)
{
    if (!item || !item->isSelected())
        return;
    if (item->text(1) == tr("Merchandise"))
        searchMode = 0;
    Patient::ListRow row;
    row.number = item->text(0);
    row.name = item->text(1);
    row.idno = item->text(2);
    row.species = item->text(3);
    row.breed = item->text(4);
    row.sex = item->text(5);
    row.colour = item->text(6);
    row.birthday = item->text(7);
    row.status = item->text(9);
    row.danger = item->text(10);
    row.weight = item->text(11);
    patientPage->showRow(row);
    publishSelection();

    const QString status = row.status;
    if (status.startsWith(QLatin1Char('D'))) {
        icon_pb->setIcon(QIcon(ReceptionPictures::ghost()));
    } else if (item->text(10).startsWith(QLatin1Char('Y'))) {
        icon_pb->setIcon(QIcon(ReceptionPictures::snarling()));
        Beeper::beep();
    } else {
        icon_pb->setIcon(QIcon(ReceptionPictures::dog()));
    }

    vaccinationPage->fillInDetails(item->text(0).toInt());
    dispensePage->checkPending();
    imagePage->update();
}
