// The patient page: one animal (a row of Patient) shown, added ("F7 New") or changed
// ("F6 Update"), with its weight of the day in WeightHistory and its name and danger flag in
// its queue entries; the breed look-up and the identity-chip reader. The host hears of every
// write through updateDB().
#ifndef PATIENT_H
#define PATIENT_H

#include "patientgui.h"

class Patient : public PatientGui
{
    Q_OBJECT

public:
    explicit Patient(QWidget* parent = nullptr, const char* name = nullptr);
    ~Patient() override;

    // Shows the Patient row of the pet; nothing changes when there is none.
    void fillInDetails(int pet);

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
    bool readWeight(const QString& caption, QString* weight);
    QString statusLetter() const;

    static int scannerLimit;
};

#endif
