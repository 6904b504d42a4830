// The patient page: one animal (a row of Patient) shown, added ("F7 New") or changed
// ("F6 Update"), with its weight of the day in WeightHistory and its name and danger flag in
// its queue entries; the breed look-up and the identity-chip reader. The host hears of every
// write through updateDB(). A new patient, once stored, is the one the page shows, so that a
// following "F6 Update" changes it and no other row.
#ifndef PATIENT_H
#define PATIENT_H

#include "patientgui.h"
#include "patientstore.h"

class Patient : public PatientGui
{
    Q_OBJECT

public:
    explicit Patient(QWidget* parent = nullptr, const char* name = nullptr);
    ~Patient() override;

    // Shows the Patient row of the pet; nothing changes when there is none.
    void fillInDetails(int pet);
    // The fields as a record of the store (the number from the number label), and a record
    // shown in the fields (a purged one clears all but its number, name and chip number).
    PatientStore::Record record() const;
    void showRecord(const PatientStore::Record& record);

    // What the station's windows ask of the page.
    // A row of the station's patient list shown as it stands, texts as the list shows them:
    // the colour " " shows empty, the status is "Ignored", "Deceased..." or anything else for
    // alive; the species and sex change only when the list holds them.
    struct ListRow {
        QString number, name, idno, species, breed, sex, colour, birthday, status, danger, weight;
    };
    void showRow(const ListRow& row);
    // The search fields: the text of each, and whether the keyboard focus is in it.
    enum SearchField { NameField, IdField, BreedField, ColourField };
    QString searchText(SearchField field) const;
    bool hasSearchFocus(SearchField field) const;
    // The name field set from outside (a search by name shows the name it found).
    void showName(const QString& name);
    // The number of the patient the page shows (the one "F6 Update" writes), -1 for none. After
    // "F7 New" it is the new patient: the host reloads and selects that one.
    int shownPet() const;

    // The stores behind "F7 New" and "F6 Update", after the checks and questions: the weight
    // rule (a refused weight is shown and nothing is written), then one transaction each (the
    // row, the weight of the day, the queue entries). The new pet number, or -1; true when the
    // change was stored. A failure was shown; neither emits a signal.
    int storeNewPatient(int account);
    bool storePatient(int pet);

    // How long the chip reader may run, in milliseconds, before it is stopped (30 s).
    static int idScannerLimit() { return scannerLimit; }
    static void setIdScannerLimit(int ms) { scannerLimit = ms; }

    // "/Global/DBSatellite" is "Y" (read when the page is built).
    bool satellite = false;

public slots:
    void clearAll();
    void breedSelected(const QString& text);
    void newPatient();
    void changePatient();
    void readIDScanner();

signals:
    void updateDB();

private:
    // Name, birthday and colour typed (blanks count); false after the warning.
    bool haveRequiredFields(const QString& caption);
    // The weight field by the weight rule; false after the warning.
    bool checkWeight(const QString& caption);
    void showFailure(const TxResult& result, const QString& caption);

    static int scannerLimit;
};

#endif
