// The reception window's client searches: by the focused field of the client frame or of the
// patient page, by an entry of the surname list, by an invoice number, from a queue entry or an
// appointment, and the reloads after another page changed the database. The statements are
// ClientSearch's; every search ends in the client loader (reception_display.cpp).
#include "reception.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>

#include "client.h"
#include "clock.h"
#include "complaint.h"
#include "database.h"
#include "dbreconnect.h"
#include "dialogseam.h"
#include "diary.h"
#include "dispense.h"
#include "invoice.h"
#include "ovedit.h"
#include "patient.h"
#include "patientgui.h"
#include "receipt.h"
#include "receptionpictures.h"
#include "utility.h"
#include "vaccination.h"

namespace {
// True when the keyboard focus is in the widget (or in a part of it, as the edit field of an
// editable combo box).
bool focusIn(QWidget* widget)
{
    QWidget* focus = QApplication::focusWidget();
    return widget && focus && (focus == widget || widget->isAncestorOf(focus));
}

// Runs the statement through the layer (again after a lost connection); false (after the error
// was shown) when it failed all the same.
bool run(QSqlQuery& query, const ClientSearch::Statement& statement)
{
    query.setForwardOnly(true);
    if (Db::select(query, statement.sql, statement.values))
        return true;
    Reception::searchFailure(query);
    return false;
}

} // namespace

ClientSearch::Options Reception::searchOptions() const
{
    ClientSearch::Options o;
    o.driver = Db::currentDriver(Utility::store());
    o.aged = checkBox2->isChecked();
    o.threshold = ageThreshold;
    o.today = Clock::today();
    o.showDeceased = checkBox1->isChecked();
    return o;
}

void Reception::searchFailure(const QSqlQuery& query)
{
    // The database's own error; a query that failed without one (the connection could not be
    // opened) gets a message of its own: a failed search never reads as an empty result.
    if (!utils->showDBError(query))
        DialogSeam::warning(
            Utility::mainWidget(), QStringLiteral("Clinova"),
            tr("The database did not answer, so nothing was searched.\nThe client on screen stays as it "
               "was; please try again."));
}

void Reception::searchDone(bool loaded, QWidget* searchedField)
{
    if (loaded) {
        clientLoaded = true;
        publishSelection();
        return;
    }
    if (searchFailed)
        return; // the error was shown; the client, its pages and the typed text stay for another try
    clientLoaded = false;
    utils->setDetails(-1, -1);
    clearSearchFields(searchedField);
}

void Reception::patientSearch()
{
    const struct {
        QWidget* widget;
        ClientSearch::Field field;
    } fields[] = {{surname_combo, ClientSearch::Surname}, {accNo_tf, ClientSearch::Account},
                  {initials_tf, ClientSearch::Initials},  {title_tf, ClientSearch::Title},
                  {telh_tf, ClientSearch::TelHome},       {telw_tf, ClientSearch::TelWork},
                  {cell_tf, ClientSearch::Cell},          {physical_tf, ClientSearch::Physical},
                  {postal_tf, ClientSearch::Postal}};
    for (const auto& f : fields) {
        if (focusIn(f.widget)) {
            searchField(f.field);
            return;
        }
    }
    if (patientPage->hasSearchFocus(Patient::NameField)) {
        searchMode = 1;
        searchByPatient(patientPage->searchText(Patient::NameField));
        return;
    }
    if (patientPage->hasSearchFocus(Patient::IdField)) {
        searchMode = 2;
        searchByIdScanner(patientPage->searchText(Patient::IdField));
        return;
    }
    if (patientPage->hasSearchFocus(Patient::BreedField)) {
        searchMode = 3;
        searchByBreed(patientPage->searchText(Patient::BreedField));
        return;
    }
    if (patientPage->hasSearchFocus(Patient::ColourField)) {
        searchMode = 4;
        searchByColour(patientPage->searchText(Patient::ColourField));
        return;
    }
    searchMode = 0;
    patient_list->clear();
    DialogSeam::warning(this, tr("Error"),
                        tr("You must fill in at least part of one of the following fields\n\nSurname, Initials, Title, "
                           "Tel (H), Tel (W), Cell,\nPostal or Physical Address\n\nYou may also search by Patients Name "
                           "by filling in part of the Patients Name field,\nOr by using the Identity scanner number\nin "
                           "the Patient Tab Frame"));
}

void Reception::searchField(ClientSearch::Field field)
{
    // The patient list is emptied once the search has run (loadClient), not before: a search
    // that fails keeps the client on screen.
    QString text;
    QWidget* widget = nullptr;
    switch (field) {
    case ClientSearch::Surname:
        text = utils->rot13(surname_combo->currentText());
        widget = surname_combo;
        break;
    case ClientSearch::Account:
        text = accNo_tf->text();
        widget = accNo_tf;
        break;
    case ClientSearch::Initials:
        text = initials_tf->text();
        widget = initials_tf;
        break;
    case ClientSearch::Title:
        text = title_tf->text();
        widget = title_tf;
        break;
    case ClientSearch::TelHome:
        text = telh_tf->text();
        widget = telh_tf;
        break;
    case ClientSearch::TelWork:
        text = telw_tf->text();
        widget = telw_tf;
        break;
    case ClientSearch::Cell:
        text = cell_tf->text();
        widget = cell_tf;
        break;
    case ClientSearch::Physical:
        text = physical_tf->toPlainText();
        widget = physical_tf;
        break;
    case ClientSearch::Postal:
        text = postal_tf->toPlainText();
        widget = postal_tf;
        break;
    }
    if (field != ClientSearch::Surname)
        searchMode = 0; // a surname search keeps the pet choice of the search before
    searchDone(loadClient(ClientSearch::byField(field, text, searchOptions()), true), widget);
}

// ---- the patient-attribute searches ----

void Reception::searchByPatient(const QString& text)
{
    const ClientSearch::Options o = searchOptions();
    listPatientClients(ClientSearch::byPatient(utils->rot13(text), o), tr("Search By Patient"),
                       ClientSearch::isDigits(text.trimmed()));
}

void Reception::searchByIdScanner(const QString& text)
{
    listPatientClients(ClientSearch::byIdScanner(text, searchOptions()), tr("Search By ID Scanner"), false);
}

void Reception::searchByBreed(const QString& text)
{
    const QString colour = patientPage->searchText(Patient::ColourField);
    if (!colour.isEmpty())
        searchMode = 5;
    listPatientClients(ClientSearch::byBreed(text, colour, searchOptions()), tr("Search By Breed"), false);
}

void Reception::searchByColour(const QString& text)
{
    listPatientClients(ClientSearch::byColour(text, searchOptions()), tr("Search By Colour"), false);
}

void Reception::listPatientClients(const ClientSearch::Statement& first, const QString& title, bool writeNames)
{
    const ClientSearch::Options o = searchOptions();
    QList<QPair<int, QString>> rows; // account, name
    if (!first.nothing) {
        QSqlQuery query;
        if (!run(query, first))
            return; // the error was shown; the list and the client stay
        while (query.next())
            rows.append({query.value(0).toInt(), writeNames ? Utility::storedText(query.value(1)) : QString()});
    }

    surname_combo->clear();
    accountList.clear();
    // The clients of the rows, a batch of accounts at a time, in the order they first appear.
    QList<int> accounts;
    QHash<int, int> position; // account -> its index in accounts
    for (const auto& row : rows)
        if (!position.contains(row.first)) {
            position.insert(row.first, int(accounts.size()));
            accounts << row.first;
        }
    struct Found {
        QString surname;
        QVariant days;
    };
    QHash<int, Found> clients;
    qsizetype checked = 0; // accounts whose check ran; a failed check ends the listing there
    while (checked < accounts.size()) {
        const QList<int> batch = accounts.mid(checked, ClientSearch::clientCheckBatch());
        QSqlQuery check;
        if (!run(check, ClientSearch::clientCheck(batch, o)))
            break; // the clients gathered so far stay listed
        while (check.next())
            clients.insert(check.value(1).toInt(), {Utility::storedText(check.value(0)), check.value(2)});
        checked += batch.size();
    }
    QStringList names;
    for (const auto& row : rows) {
        if (position.value(row.first) >= checked)
            break;
        if (writeNames)
            patientPage->showName(utils->rot13(row.second)); // the last row's name stays
        const auto found = clients.constFind(row.first);
        if (found == clients.constEnd())
            continue; // no such client
        const QVariant& days = found->days;
        if (!days.isNull() && days.toLongLong() <= ageThreshold) {
            names << utils->rot13(found->surname);
            accountList << QString::number(row.first);
        }
    }
    surname_combo->addItems(names);

    if (surname_combo->count() > 0) {
        for (QLineEdit* field : {initials_tf, title_tf, telh_tf, telw_tf})
            field->clear();
        postal_tf->clear();
        physical_tf->clear();
        cell_tf->clear();
        surname_combo->setFocus();
        // Making the first entry current previews that client (its highlight), then the
        // entry is loaded in full.
        surname_combo->setCurrentIndex(0);
        patientDetails(0);
        patientDetails();
        return;
    }
    patient_list->clear();
    DialogSeam::warning(this, title, tr("Could not locate a match"));
}

// ---- the surname list ----

void Reception::patientDetailsFromSurname()
{
    patientDetails();
    surname_combo->setFocus();
}

void Reception::patientDetails()
{
    patientDetails(surname_combo->currentIndex());
}

void Reception::patientDetails(int index)
{
    if (surname_combo->itemText(index) != surname_combo->currentText()) {
        searchMode = 0;
        qDebug("Reset searchMode...");
    }
    // The patient list is emptied once the search has run (loadClient).

    const ClientSearch::Options o = searchOptions();
    const bool untouched = surname_combo->itemText(surname_combo->currentIndex()) == surname_combo->currentText();
    bool loaded;
    if (index >= 0 && index < accountList.size() && untouched)
        loaded = loadClient(ClientSearch::byAccount(accountList.at(index).toInt(), o), false);
    else
        loaded = loadClient(ClientSearch::bySurname(utils->rot13(surname_combo->currentText()), o), true);

    if (loaded) {
        qDebug("We have details...");
        clientLoaded = true;
        publishSelection();
        return;
    }
    if (searchFailed)
        return; // the error was shown; the client and its pages stay
    clientLoaded = false;
    utils->setDetails(-1, -1);
    clearSearchFields();
}

// ---- searches asked for by other pages ----

void Reception::searchForInvoice()
{
    int account = -1;
    int pet = -1;
    int invoice = -1;
    utils->invSearch(&account, &pet, &invoice);
    if (invoice < 0)
        return;
    {
        WaitCursor wait;
        patient_list->clear();
        if (!loadClient(ClientSearch::forInvoice(account), true))
            return;
        clientLoaded = true;
        publishSelection();
        selectPet(pet);
        utils->setReturnMode(false);
    }
    utils->processInvoice(invoice, true);
}

void Reception::selectPet(int pet)
{
    for (int i = 0; i < patient_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = patient_list->topLevelItem(i);
        if (row->text(0).toInt() == pet && !row->text(0).isEmpty()) {
            patient_list->setCurrentItem(row);
            row->setSelected(true);
            return;
        }
    }
}

void Reception::searchFromQueue(int account, int pet)
{
    qDebug("SFQ %d %d", account, pet);
    accNo_tf->setText(QString::number(account));
    accNo_tf->setFocus();
    // The account field is searched directly: the focus may not have moved yet.
    searchField(ClientSearch::Account);
    selectPet(pet);
}

void Reception::searchFromDiary(int account, int pet, QString vet)
{
    searchFromQueue(account, pet);
    complaintPage->setSymtomsText(diaryPage->complaintText());
    complaintPage->setDr(vet);
}

void Reception::reloadAll()
{
    const QTreeWidgetItem* current = patient_list->currentItem();
    reloadSelecting(current ? current->text(0).toInt() : 0);
}

void Reception::reloadSelecting(int pet)
{
    // The account field is searched directly, so there is no waiting for the window to become
    // the active one (it may never be while another program or a box has the focus).
    icon_pb->setIcon(QIcon(ReceptionPictures::window()));
    bad_lab->setPixmap(ReceptionPictures::blank());
    owe_lab->setPixmap(ReceptionPictures::blank());

    dispensePage->clearAll(false);
    clearPages();

    clientLoaded = false;
    utils->setDetails(utils->getAccountNumber(), selectedPetNumber());

    patient_list->clear();
    accNo_tf->setFocus();
    searchField(ClientSearch::Account);
    QCoreApplication::processEvents();

    if (pet != 0) {
        for (int i = 0; i < patient_list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = patient_list->topLevelItem(i);
            if (row->text(0).toInt() == pet) {
                qDebug("Selection patient %d", pet);
                searchMode = 1;
                patient_list->setCurrentItem(row);
                row->setSelected(true);
                break;
            }
        }
    }
    invoicePage->fillInDetails(utils->getAccountNumber());
}

void Reception::loadNewClient(int account)
{
    if (account != -1) {
        accNo_tf->setText(QString::number(account));
        accNo_tf->setFocus();
        reloadAll();
        return;
    }
    // The newest account of this connection.
    QSqlQuery query;
    query.setForwardOnly(true);
    const QString driver = Db::currentDriver(Utility::store());
    if (!Db::select(query, Db::lastIdStatement(driver, QStringLiteral("owner_accountnumber_seq")))
        && utils->showDBError(query))
        return;
    if (query.isActive() && query.next()) {
        accNo_tf->setText(QString::number(query.value(0).toLongLong()));
        accNo_tf->setFocus();
    }
    query.finish();
    reloadAll();
}
