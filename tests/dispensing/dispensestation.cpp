// A dispensing station in a child process, for the two-station tests, on the MariaDB database
// named by the arguments (host, port, user, database; the password in CLINOVA_STATION_PASSWORD).
// It prints "ready" once set up and starts when it reads a line, so that both stations run at
// once.
//   save: saves `count` invoices through the dispense page, each with the same six lines in list
//         order, or in the opposite order when `reverse` is 1. With `base` 0 every store goes to
//         pet 777; otherwise every tenth store goes to pet 777's pending invoice and the others
//         to pets base+i (a store every 120 ms with base 0).
//   complete: `count` times, processes pet 777's pending invoice (the preview answered
//         "processed"), as reception's Process does; a document built again because lines
//         came in meanwhile is processed too.
//   void: as the administrator, voids invoice base+i and then receipt base+i for i from 1 to
//         `count` (from `count` down to 1 when `reverse` is 1), the reason and the confirmation
//         given.
// Prints the number of retried transactions; exit 0 when every store was saved without a
// message.
#include <QApplication>
#include <QSettings>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <string>

#include "docprint.h"

#include "dispensefixture.h"

int main(int argc, char** argv)
{
    TestSupport::isolate();
    QApplication app(argc, argv);
    if (argc < 10)
        return 2;
    Db::ConnectionSettings c;
    c.driver = QStringLiteral("QMYSQL3");
    c.host = QString::fromLocal8Bit(argv[1]);
    c.port = QByteArray(argv[2]).toInt();
    c.user = QString::fromLocal8Bit(argv[3]);
    c.database = QString::fromLocal8Bit(argv[4]);
    c.password = QString::fromLocal8Bit(qgetenv("CLINOVA_STATION_PASSWORD"));
    const QString tag = QString::fromLocal8Bit(argv[5]);
    const int count = QByteArray(argv[6]).toInt();
    const bool reverse = QByteArray(argv[7]) == "1";
    const int base = QByteArray(argv[8]).toInt();
    const bool complete = QByteArray(argv[9]) == "complete";
    const bool voids = QByteArray(argv[9]) == "void";

    settings = TestSupport::freshSettings();
    Db::writeSettings(settings, c);
    settings->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString()));
    settings->setValue(QStringLiteral("/InvoicePrinter/Preview"), QStringLiteral("ON"));
    QString error;
    if (!Db::open(c, &error)) {
        fprintf(stderr, "%s: %s\n", qPrintable(tag), qPrintable(error));
        return 3;
    }
    utils = new Utility(QStringLiteral("/Consult"));
    if (!utils->initClass(false))
        return 4;
    utils->setLocale(QStringLiteral("C"));
    utils->login = tag;

    int begins = 0;
    Db::setStatementHook([&](const QString& statement) {
        if (statement == QLatin1String("BEGIN"))
            ++begins;
    });

    struct Line {
        const char* category;
        const char* code;
        const char* description;
        const char* quantity;
        const char* amount;
    };
    QList<Line> lines{{"Goods", "G1", "Dog Food 5kg", "1", "22.50"}, {"Goods", "G2", "Dog Collar", "2", "100.00"},
        {"Notes", "", "Station note", "", "0.00"}, {"Goods", "G3", "Cat Food", "1", "10.00"},
        {"Goods", "G4", "Grooming Brush", "3", "360.00"}, {"Medication", "M2", "Ear Drops", "1", "40.00"}};
    if (reverse)
        std::reverse(lines.begin(), lines.end());

    // Ready; wait for the start.
    printf("ready\n");
    fflush(stdout);
    std::string go;
    std::getline(std::cin, go);

    if (complete) {
        // A completion that finds lines stored since its document was built shows the document
        // again (one more transaction that is no retry).
        int rebuilt = 0;
        DialogSeam::setResponder([&rebuilt](DialogSeam::Record& r) -> QVariant {
            if (r.kind == QLatin1String("message")
                && r.text == QLatin1String("The invoice has changed since it was shown; it has been built again."))
                ++rebuilt;
            return qobject_cast<DocPrint*>(r.object) ? QVariant(1) : QVariant();
        });
        utils->setDetails(42, 777);
        int calls = 0;
        for (int i = 0; i < count; ++i) {
            const int pending = DispenseStore::pendingInvoice(42, 777);
            if (pending > 0) {
                ++calls;
                if (utils->processInvoice(pending, false) != 1) {
                    fprintf(stderr, "%s: invoice %d not completed\n", qPrintable(tag), pending);
                    return 1;
                }
            }
            QThread::msleep(3);
        }
        printf("retries %d\n", begins - calls - rebuilt);
        return 0;
    }

    if (voids) {
        utils->login = QStringLiteral("admin");
        DialogSeam::setResponder([](DialogSeam::Record& r) -> QVariant {
            if (r.kind == QLatin1String("getText"))
                return QStringLiteral("Voided at two stations");
            return r.caption == QLatin1String("Void Receipt") && r.text.startsWith(QLatin1String("Confirm")) ? QVariant(0)
                                                                                                            : QVariant();
        });
        for (int i = 1; i <= count; ++i) {
            const int number = base + (reverse ? count + 1 - i : i);
            utils->voidRight();
            utils->voidInvoice(number);
            utils->voidRight();
            utils->voidReceipt(number);
        }
        for (const DialogSeam::Record& r : DialogSeam::history()) {
            if (r.kind == QLatin1String("message") && !r.text.startsWith(QLatin1String("Confirm"))) {
                fprintf(stderr, "%s: %s: %s\n", qPrintable(tag), qPrintable(r.caption), qPrintable(r.text));
                return 1;
            }
        }
        printf("retries %d\n", begins - 2 * count);
        return 0;
    }

    Dispense page;
    int saved = 0;
    QObject::connect(&page, &Dispense::saved, [&] { ++saved; });
    for (int i = 0; i < count; ++i) {
        utils->setDetails(42, base == 0 || i % 10 == 9 ? 777 : base + i);
        for (const Line& l : lines)
            DispenseFixture::line(page, QLatin1String(l.category), QLatin1String(l.code), QString::fromUtf8(l.description),
                QLatin1String(l.quantity), QLatin1String(l.amount));
        page.saveInvoice();
        // Leave reception time to build, show and complete the invoice between the stores (a
        // store landing while its document is shown makes reception build it again).
        if (base == 0)
            QThread::msleep(120); // room for a build and a completion on a busy machine
        if (saved != i + 1 || !DialogSeam::history().isEmpty()) {
            for (const DialogSeam::Record& r : DialogSeam::history())
                fprintf(stderr, "%s: %s: %s\n", qPrintable(tag), qPrintable(r.caption), qPrintable(r.text));
            return 1;
        }
    }
    printf("retries %d\n", begins - count);
    return 0;
}
