// Patient histories and the patient purge.
//
// The complete, medical and vaccination histories list the patient's invoice lines of processed
// invoices (a Journal row "I"), grouped by invoice in alternating shades, each group followed by
// the invoice's Rx label texts; the lines are read from InvoiceItem through InvoiceLines. The
// weight history lists WeightHistory. Every text from the database enters the document as plain
// text (Utility::escapeText), so "A & B <i>" shows as typed in preview, print and mail.
//
// A history is shown whole or not at all: when one of its statements fails, the error is shown
// and no preview opens.
#include "utility.h"

#include <QApplication>
#include <QCursor>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTextStream>

#include <cmath>

#include "clientfields.h"
#include "clinicalrecords.h"
#include "clock.h"
#include "dialogseam.h"
#include "docprint.h"
#include "invoicelines.h"
#include "quantitytext.h"

namespace {
// One attribute line of the document XML: four blanks, name="value", a line feed.
void attribute(QTextStream& out, const char* name, const QString& value)
{
    out << "    " << name << "=\"" << value << "\"\n";
}

// The wait cursor over a whole history. An error report takes one level of the override
// cursor away; when no other cursor was set before, every level left is ours.
class HistoryCursor {
public:
    HistoryCursor()
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        outer = QApplication::overrideCursor() != nullptr;
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        on = true;
    }
    ~HistoryCursor() { restore(); }
    void restore()
    {
        if (!on)
            return;
        on = false;
        if (outer) {
            QApplication::restoreOverrideCursor();
            return;
        }
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

private:
    bool on = false;
    bool outer = false;
};

// One listed invoice line, as the document writes it.
struct HistoryLine {
    QString date, vet, category, description, descriptionAlt, quantity, uom, uomAlt;
    double price = 0;
    int invoice = 0;
};

// Which invoice lines a history takes; false for a history of no invoice lines.
bool historyKind(const QString& type, InvoiceLines::Kind* kind)
{
    if (type == QLatin1String("History"))
        *kind = InvoiceLines::Kind::All;
    else if (type == QLatin1String("MedHistory"))
        *kind = InvoiceLines::Kind::Medical;
    else if (type == QLatin1String("VacHistory"))
        *kind = InvoiceLines::Kind::Vaccination;
    else
        return false;
    return true;
}

bool reverseHistory()
{
    return ClientFields::setting(QStringLiteral("/Global/ReverseHistory"), false).toBool();
}

void showHistory(Utility* u, const QString& type, const QString& title)
{
    if (u->getAccountNumber() == -1) {
        DialogSeam::warning(Utility::mainWidget(), title, Utility::tr("You have not selected a valid patient."));
        return;
    }
    HistoryCursor cursor;
    QString xml = u->buildHistory(type);
    if (xml.isEmpty() || !u->docPrint)
        return;
    u->docPrint->parseXml(xml, false);
    cursor.restore();
    u->docPrint->exec();
}
} // namespace

void Utility::processFullHistory()
{
    showHistory(this, QStringLiteral("History"), tr("Complete History"));
}

void Utility::processMedHistory()
{
    showHistory(this, QStringLiteral("MedHistory"), tr("Medical History"));
}

void Utility::processVaccHistory()
{
    showHistory(this, QStringLiteral("VacHistory"), tr("Vaccination History"));
}

void Utility::processWeightHistory()
{
    showHistory(this, QStringLiteral("WeightHistory"), tr("Weight History"));
}

QString Utility::buildHistory(const QString& type)
{
    const int pet = getPatientNumber();
    InvoiceLines::Kind kind = InvoiceLines::Kind::All;
    const bool weights = type == QLatin1String("WeightHistory");
    if (!historyKind(type, &kind) && !weights)
        return QString();

    const QString head = buildHeader(
        type, QStringLiteral("Mail"), pet, Clock::today().toString(QStringLiteral("yyyy-MM-dd")), false, false);
    if (head.isEmpty())
        return QString();
    QString text;
    QTextStream out(&text);
    out << head << "  />\n";

    if (!weights) {
        if (!processHistory(out, type))
            return QString();
        out.flush();
        return text;
    }

    QSqlQuery query;
    if (!ClinicalRecords::weights(query, pet, reverseHistory())) {
        showDBError(query);
        return QString();
    }
    while (query.next()) {
        out << "  <item\n";
        attribute(out, "date", ClientFields::dateText(query.value(0)));
        attribute(out, "weight", numStr(query.value(1).toDouble(), 2));
        out << "  />\n";
    }
    out << "</orlenda>\n";
    out.flush();
    return text;
}

bool Utility::processHistory(QTextStream& out, const QString& type)
{
    if (statusBar)
        statusBar->showMessage(tr("Building history"));
    InvoiceLines::Kind kind = InvoiceLines::Kind::All;
    if (!historyKind(type, &kind))
        return false;
    const int pet = getPatientNumber();

    // The lines of processed invoices (a Journal row "I"; quotes, returns, pending and voided
    // invoices have none), newest first unless "/Global/ReverseHistory"; within one date the
    // newest invoice first, its lines in the order they were entered.
    QList<HistoryLine> lines;
    QHash<int, QStringList> labels; // label texts by invoice, in the order returned
    QSqlError failure;
    QString failedStatement;
    {
        QSqlQuery query;
        QList<InvoiceLines::Line> rows;
        if (!InvoiceLines::ofPatientProcessed(query, pet, kind, reverseHistory(), &rows)) {
            failure = query.lastError();
            failedStatement = query.lastQuery();
        }
        for (const InvoiceLines::Line& row : rows) {
            HistoryLine line;
            line.date = ClientFields::dateText(row.date);
            line.vet = row.vet;
            line.category = row.category;
            line.description = row.description;
            line.quantity = row.quantity.isNull() ? QString() : QuantityText::plain(row.quantity.toDouble());
            line.uom = row.uom;
            line.descriptionAlt = row.descriptionAlt;
            line.uomAlt = row.uomAlt;
            line.invoice = row.invoice;
            line.price = row.price.toDouble();
            lines << line;
        }
    }
    if (failure.type() == QSqlError::NoError) {
        QSqlQuery query;
        if (!ClinicalRecords::historyLabels(query, pet, kind)) {
            failure = query.lastError();
            failedStatement = query.lastQuery();
        }
        while (failure.type() == QSqlError::NoError && query.next())
            labels[query.value(0).toInt()] << storedText(query.value(1));
    }
    if (failure.type() != QSqlError::NoError) {
        showDBError(failure, failedStatement);
        return false;
    }

    // Groups of adjacent lines of one invoice, shaded alternately from darkBlueBg; each group
    // is followed by its invoice's labels, with the date and vet of the group's last line.
    const QString shades[2] = { Utility::escapeText(darkBlueBg), Utility::escapeText(blueBg) };
    const QString rxLabel = Utility::escapeText(tr("Rx Label"));
    int previous = -1;
    int shade = 1;
    QString lastDate, lastVet;
    auto writeLabels = [&](int invoice) {
        for (const QString& label : labels.value(invoice)) {
            qDebug("Rx Label %s", qPrintable(label));
            out << "  <item\n";
            attribute(out, "bgcolor", shades[shade]);
            attribute(out, "date", Utility::escapeText(lastDate));
            attribute(out, "vet", Utility::escapeText(lastVet));
            attribute(out, "category", rxLabel);
            attribute(out, "description", Utility::escapeText(label));
            attribute(out, "description_a", Utility::escapeText(label));
            attribute(out, "quantity", QString());
            attribute(out, "amount", QString());
            attribute(out, "uom", QString());
            attribute(out, "invoice", QString::number(invoice));
            out << "  />\n";
        }
    };
    for (const HistoryLine& line : lines) {
        if (previous != -1 && previous != line.invoice)
            writeLabels(previous);
        if (line.invoice != previous) {
            shade = 1 - shade;
            previous = line.invoice;
        }
        const bool alt = !line.descriptionAlt.isEmpty();
        // A price of a cent or less (a free or credited line) shows as nothing owed.
        const double amount = std::llround(line.price * 100.0) <= 1 ? 0.0 : line.price;
        out << "  <item\n";
        attribute(out, "bgcolor", shades[shade]);
        attribute(out, "date", Utility::escapeText(line.date));
        attribute(out, "vet", Utility::escapeText(line.vet));
        attribute(out, "category", Utility::escapeText(line.category));
        attribute(out, "description", Utility::escapeText(line.description));
        attribute(out, "description_a", Utility::escapeText(alt ? line.descriptionAlt : line.description));
        attribute(out, "amount", numStr(amount, 2));
        attribute(out, "quantity", line.quantity);
        attribute(out, "uom", Utility::escapeText(line.uom));
        attribute(out, "uom_a", Utility::escapeText(alt ? line.uomAlt : line.uom));
        attribute(out, "invoice", QString::number(line.invoice));
        out << "  />\n";
        lastDate = line.date;
        lastVet = line.vet;
    }
    if (previous != -1)
        writeLabels(previous);
    out << "</orlenda>\n";
    if (statusBar)
        statusBar->clearMessage();
    return true;
}

void Utility::purgePatient()
{
    const QString caption = tr("Purge Patient");
    if (getAccountNumber() == -1) {
        DialogSeam::warning(
            mainWidget(), tr("Clinova - Purge Patient"), tr("There is no Patient selected, purge impossible !"));
        return;
    }
    const int pet = getPatientNumber();
    const QStringList yesNo { tr("&Yes"), tr("&No") };
    if (DialogSeam::question(mainWidget(), caption,
            tr("<font color=\"red\">Confirm that you will purge Patient number %1</font>").arg(pet), yesNo, 1, 1,
            QMessageBox::Warning)
        != 0) {
        DialogSeam::information(mainWidget(), caption, tr("Operation cancelled"));
        return;
    }
    if (DialogSeam::question(
            mainWidget(), caption, tr("Do you wish to print a history first ?"), yesNo, 1, 1, QMessageBox::Information)
        == 0)
        processFullHistory();
    showTxError(ClinicalRecords::markPurged(getAccountNumber(), pet));
}
