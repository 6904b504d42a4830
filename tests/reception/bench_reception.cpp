// The reception window's searches on the cached ten-year practice of each engine, through the
// window itself (listed and the first client loaded with its pages), each beside its bare-SQL
// floor, with "Ignore Aged" off and on: a 3-letter surname, the surname statement alone, a pet
// name, an account number, a telephone number, each from the cleared window; and the payment
// page's load of a client's open items. Prints one table and writes it as CSV (see benchsupport.h).
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <cstdio>

#include "benchsupport.h"
#include "clientdocfixture.h"
#include "clientsearch.h"
#include "money.h"
#include "patient.h"
#include "patientgui.h"
#include "receipt.h"
#include "reception.h"

namespace {
bool readStatement(const ClientSearch::Statement& s)
{
    return Bench::readAll(s.sql, s.values);
}
} // namespace

class BenchReception : public QObject
{
    Q_OBJECT

    Bench::Table table;

private slots:
    void searches_data()
    {
        Bench::addEngineRows();
    }

    void searches()
    {
        QFETCH(int, dialect);
        const TestDb::Dialect d = TestDb::Dialect(dialect);
        const QString engine = Bench::engineName(d);
        Bench::Session session;
        BENCH_SESSION_START(session, d);
        const int runs = Bench::runs();

        // A client of the middle of the book with an animal and an open invoice: its surname's first
        // three letters, a pet's name, its home number.
        const int middle = ClientDocFixture::value(QStringLiteral("SELECT MAX(AccountNumber) FROM Owner")).toInt() / 2;
        const int account = ClientDocFixture::value(
                                QStringLiteral("SELECT MIN(Journal.AccountNumber) FROM Journal,Patient WHERE "
                                               "Journal.AccountNumber>=? AND Journal.Description='I' AND Journal.CrossRef=0 "
                                               "AND Patient.AccountNumber=Journal.AccountNumber AND Patient.Name<>'Merchandise'"),
                                {middle})
                                .toInt();
        QVERIFY(account > 0);
        const QString surname = Utility::storedText(
            ClientDocFixture::value(QStringLiteral("SELECT Surname FROM Owner WHERE AccountNumber=?"), {account}));
        const QString prefix = surname.left(3);
        const QString pet = Utility::storedText(ClientDocFixture::value(
            QStringLiteral("SELECT Name FROM Patient WHERE AccountNumber=? AND Name<>'Merchandise' ORDER BY PetNumber"),
            {account}));
        const QString phone = Utility::storedText(
            ClientDocFixture::value(QStringLiteral("SELECT TelHome FROM Owner WHERE AccountNumber=?"), {account}));
        QVERIFY(!prefix.isEmpty() && !pet.isEmpty());

        Reception::firstTick = false; // no log-on in the middle of the runs
        Reception window;
        window.timer->stop();
        receptionWindow = &window;
        // Each search starts from the cleared window, as for the next customer (not timed).
        const auto nextCustomer = [&] {
            window.clearAll();
            return true;
        };
        for (const bool aged : {false, true}) {
            window.checkBox2->setChecked(aged);
            const QString form = aged ? QStringLiteral(", aged") : QStringLiteral(", plain");
            const ClientSearch::Options o = window.searchOptions();

            table.add(Bench::measure(
                QStringLiteral("surname \"%1\" listed, first client loaded").arg(prefix) + form, engine, runs,
                [&] {
                    window.surname_combo->setEditText(prefix);
                    window.searchField(ClientSearch::Surname);
                    return window.clientLoaded;
                },
                [&] { return readStatement(ClientSearch::byField(ClientSearch::Surname, prefix, o)); }, nextCustomer));
            table.add(Bench::measure(QStringLiteral("surname statement alone") + form, engine, runs,
                                     [&] { return readStatement(ClientSearch::byField(ClientSearch::Surname, prefix, o)); },
                                     [&] {
                                         return Bench::readAll(QStringLiteral("SELECT AccountNumber FROM Owner WHERE Surname LIKE ?"),
                                                               {prefix + QLatin1Char('%')});
                                     }));
            table.add(Bench::measure(
                QStringLiteral("pet name \"%1\" listed, first client loaded").arg(pet) + form, engine, runs,
                [&] {
                    window.searchMode = 1;
                    window.patientPage->name_tf->setText(pet);
                    window.searchByPatient(pet);
                    return window.clientLoaded;
                },
                [&] { return readStatement(ClientSearch::byPatient(pet, o)); }, nextCustomer));
            table.add(Bench::measure(
                QStringLiteral("account number, client loaded") + form, engine, runs,
                [&] {
                    window.accNo_tf->setText(QString::number(account));
                    window.searchField(ClientSearch::Account);
                    return window.clientLoaded;
                },
                [&] { return readStatement(ClientSearch::byField(ClientSearch::Account, QString::number(account), o)); },
                nextCustomer));
            if (!phone.isEmpty())
                table.add(Bench::measure(
                    QStringLiteral("home number, client loaded") + form, engine, runs,
                    [&] {
                        window.telh_tf->setText(phone);
                        window.searchField(ClientSearch::TelHome);
                        return window.clientLoaded;
                    },
                    [&] { return readStatement(ClientSearch::byField(ClientSearch::TelHome, phone, o)); }, nextCustomer));
        }

        utils->setDetails(account, 0);
        table.add(Bench::measure(
            QStringLiteral("payment page load"), engine, runs,
            [&] {
                window.receiptPage->loadInvoices(account);
                return true;
            },
            [&] {
                return Bench::readAll(Money::balanceStatement(true), {account})
                    && Bench::readAll(QStringLiteral("SELECT MyNumber, (Amount-Rounding), Description FROM Journal WHERE "
                                                     "AccountNumber=? AND (Description='I' OR Description='IA') AND CrossRef=0"),
                                      {account});
            }));
        receptionWindow = nullptr;
    }

    void cleanupTestCase()
    {
        table.report(QStringLiteral("bench_reception"));
    }
};

CLINOVA_TEST_MAIN(BenchReception)
#include "bench_reception.moc"
