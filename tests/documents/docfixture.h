// A small install folder with document templates for the CSV and mail tests of the engine:
// share/Clinova (the installed templates), the custom forms folder under an attachment
// folder, and a print logo. Settings point the engine at it.
#ifndef DOCFIXTURE_H
#define DOCFIXTURE_H

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>

class DocFixture
{
public:
    QTemporaryDir install;
    QTemporaryDir attachments;

    QString share() const { return install.path() + QStringLiteral("/share/Clinova/"); }
    QString forms() const { return attachments.path() + QStringLiteral("/Forms/"); }
    QString logoPath() const { return install.path() + QStringLiteral("/logo.png"); }

    // Writes a file (folders made as needed), bytes as given.
    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }

    // Settings for the engine: install folder, forms folder, logo, sender.
    void configure(QSettings* store) const
    {
        store->setValue(QStringLiteral("/Global/InstallDir"), install.path());
        store->setValue(QStringLiteral("/Global/attachmentDir"), attachments.path());
        store->setValue(QStringLiteral("/Global/PrintLogo"), logoPath());
        store->setValue(QStringLiteral("/Global/FromEmail"), QStringLiteral("desk@clinic.example"));
        store->sync();
    }

    // The page templates of "Statement" and "Invoice", the CSV templates of "Statement", a
    // 40 x 20 logo.
    void writeStandard() const
    {
        QDir().mkpath(forms());
        QImage logo(40, 20, QImage::Format_ARGB32);
        logo.fill(QColor(200, 30, 30));
        logo.save(logoPath(), "PNG");
        for (const QString& type : {QStringLiteral("Statement"), QStringLiteral("Invoice")}) {
            write(share() + type + QStringLiteral("Head.html"),
                  "# page head\n<img src=PrintLogo><img src=PrintCenterLogo>\n"
                  "<h1><!--$type--> for <!--$client--></h1>\n<table>\n");
            write(share() + type + QStringLiteral("Item.html"), "<tr><td><!--$desc--></td><td><!--$amount--></td></tr>\n");
            write(share() + type + QStringLiteral("Tail.html"), "</table>\n<p>Total <!--$total--></p>\n<!--$snapscan-->\n");
        }
        write(share() + QStringLiteral("StatementHead.csv"),
              "# statement export\nAccount,<!--$acc-->\nClient,\"<!--$client-->\"\nDescription,Amount\n");
        write(share() + QStringLiteral("StatementItem.csv"), "<!--$desc-->,<!--$amount-->\n");
        write(share() + QStringLiteral("StatementTail.csv"), "Total,<!--$total-->\n");
    }

    // A statement document; extraHead is added to the head's attributes.
    static QString statement(const QString& extraHead = QString(), const QString& client = QStringLiteral("Jane Smith"))
    {
        return QStringLiteral("<orlenda>\n  <head\n    type=\"statement\"\n    acc=\"1042\"\n    number=\"7\"\n"
                              "    aline1=\"Riverside Vets\"\n    client=\"%1\"\n%2  />\n"
                              "  <item\n    desc=\"Consultation\"\n    amount=\"350.00\"\n  />\n"
                              "  <item\n    desc=\"Vaccine, rabies\"\n    amount=\"120.50\"\n  />\n"
                              "  <item\n    desc=\"Note &quot;B&quot;\\nsecond line\"\n    amount=\"-20.00\"\n  />\n"
                              "  <tail\n    total=\"450.50\"\n  />\n</orlenda>\n")
            .arg(client, extraHead);
    }
};

#endif
