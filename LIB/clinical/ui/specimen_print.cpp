// The specimen sheet: the installed template "specimen.xml" filled with the wizard's entries,
// the laboratory, practice, client and patient, and the body map as the operator left it,
// printed on the printer the operator chooses. No preview, no printer group, nothing filed.
#include "specimen.h"

#include <QFile>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QSqlQuery>

#include "clientfields.h"
#include "clinicalrecords.h"
#include "dialogseam.h"
#include "docpictures.h"
#include "specimenindicator.h"
#include "specimensheet.h"
#include "ui_specimen.h"
#include "utility.h"

namespace {
// After a read of one row (ran: its outcome): false when it failed and the error was shown; else
// on the row when there is one.
bool readRow(QSqlQuery& query, bool ran)
{
    // Only an error that showDBError reports as shown stops the print. Without utils, or when it
    // returns false, a failed read goes on like a read without a row, and column() then gives
    // empty text.
    if (!ran && utils && utils->showDBError(query))
        return false;
    // A query that has just run stands before its first row, so next() is what makes the record
    // valid for column(). A failed query is inactive and is left alone.
    if (query.isActive())
        query.next();
    return true;
}

// A column of the current row as text; empty without a row.
QString column(const QSqlQuery& query, int index)
{
    return query.isValid() ? Utility::storedText(query.value(index)) : QString();
}
} // namespace

// Choose the printer, draw the body map, read the records, gather the values, then fill and print
// the template. Each early return comes before SpecimenSheet::print() starts painting, so a
// cancelled dialog, a reported error or a missing template leaves no page printed.
void Specimen::printForm()
{
    QPrinter printer(QPrinter::ScreenResolution);
    // Coordinates then start at the corner of the paper, not of the printable area;
    // SpecimenSheet::print() sets the margins itself.
    printer.setFullPage(true);
    if (!DialogSeam::printDialog(&printer, this))
        return;

    // The body map with its markers, drawn into one picture kept for the whole process.
    static QImage picture;
    const QPixmap map = SpecimenIndicator::bodyMap();
    // The size comes from the body map, so the picture can only be made once that is loaded. Later
    // calls find it made and draw into it again.
    if (picture.isNull())
        picture = QImage(map.size(), QImage::Format_RGB32);
    // The picture outlives the call and a new QImage starts with undefined pixels, so it is
    // cleared each time. Without a canvas it stays plain white.
    picture.fill(Qt::white);
    if (QGraphicsScene* canvas = ui->View->canvas()) {
        // The painter lives only in this block: it must have ended before the picture is turned
        // into a pixmap below.
        QPainter painter(&picture);
        const QRectF area(0, 0, picture.width(), picture.height());
        // Source and target are the same rectangle, so the canvas is drawn at its own scale: a
        // marker at (10, 30) lands on pixel (10, 30).
        canvas->render(&painter, area, area, Qt::IgnoreAspectRatio);
    }
    // Both names must be set before printing, as the sheet's document looks its pictures up under
    // exactly these keys.
    DocPictures::set(QStringLiteral("Image"), QPixmap::fromImage(picture));
    DocPictures::set(QStringLiteral("tic"), SpecimenIndicator::tick());

    // The laboratory's name is both the key of the read and the first line of the address printed.
    const QString lab = ui->ComboBox1->currentText();
    QSqlQuery supply;
    if (!readRow(supply, ClinicalRecords::specimenLaboratory(supply, lab)))
        return;

    QSqlQuery practice;
    // Unlike the other reads, this one goes on without a message when it fails; the practice's
    // columns then print empty.
    if (ClinicalRecords::specimenPractice(practice))
        practice.next();

    // Without utils the number is -1, the same value that stands for nothing selected. The reads
    // below still run with it, and one that finds no row leaves its fields blank.
    const int account = utils ? utils->getAccountNumber() : -1;
    const int pet = utils ? utils->getPatientNumber() : -1;
    QSqlQuery owner;
    if (!readRow(owner, ClinicalRecords::specimenClient(owner, account)))
        return;
    QSqlQuery patient;
    if (!readRow(patient, ClinicalRecords::specimenPatient(patient, pet)))
        return;

    auto text = &SpecimenSheet::text;
    auto tick = [](const QCheckBox* box) { return SpecimenSheet::tick(box->isChecked()); };
    // Of the columns read, just the client's and the patient's names pass through rot13; without
    // utils they print as read.
    const QString name = utils ? utils->rot13(column(owner, 0)) : column(owner, 0);
    const QString petName = utils ? utils->rot13(column(patient, 0)) : column(patient, 0);
    // The keys are the names between the template's dollar signs, matched exactly, and the values
    // go in as HTML, so whatever was typed or read passes through text() or address() first. Count
    // and Collect hold only digits and dots and need no escaping. The T numbers do not follow the
    // check box numbers: T4, T5 and T6 take CheckBox5, CheckBox6 and CheckBox4, while T16 and T20
    // are typed text.
    QHash<QString, QString> values{
        {QStringLiteral("SupAddr"), SpecimenSheet::address(lab + QLatin1Char('\n') + column(supply, 0))},
        {QStringLiteral("SupTel"), text(column(supply, 1))},
        {QStringLiteral("SupFax"), text(column(supply, 2))},
        {QStringLiteral("Clinic"), text(column(practice, 0))},
        {QStringLiteral("Vet"), text(ui->LineEdit1->text())},
        {QStringLiteral("Addr"), text(column(practice, 1)) + QStringLiteral("<br>") + text(column(practice, 2))
                                     + QStringLiteral("<br>") + text(column(practice, 3))},
        {QStringLiteral("Tel"), text(ui->LineEdit2->text())},
        {QStringLiteral("Fax"), text(ui->LineEdit3->text())},
        {QStringLiteral("Cell"), text(ui->LineEdit4->text())},
        {QStringLiteral("Ref"), text(ui->LineEdit5->text())},
        {QStringLiteral("Surname"), text(name)},
        {QStringLiteral("Initials"), text(column(owner, 1))},
        {QStringLiteral("Title"), text(column(owner, 2))},
        {QStringLiteral("ClientAddr"), SpecimenSheet::address(column(owner, 3))},
        {QStringLiteral("ClientTel"), text(column(owner, 4))},
        {QStringLiteral("Name"), text(petName)},
        {QStringLiteral("Breed"), text(column(patient, 1))},
        {QStringLiteral("Species"), text(column(patient, 2))},
        {QStringLiteral("Sex"), text(column(patient, 3))},
        {QStringLiteral("Bday"), text(patient.isValid() ? ClientFields::dateText(patient.value(4)) : QString())},
        {QStringLiteral("T1"), tick(ui->CheckBox1)},
        {QStringLiteral("T2"), tick(ui->CheckBox2)},
        {QStringLiteral("T3"), tick(ui->CheckBox3)},
        {QStringLiteral("T4"), tick(ui->CheckBox5)},
        {QStringLiteral("T5"), tick(ui->CheckBox6)},
        {QStringLiteral("T6"), tick(ui->CheckBox4)},
        {QStringLiteral("T7"), tick(ui->CheckBox7)},
        {QStringLiteral("T8"), tick(ui->CheckBox8)},
        {QStringLiteral("T9"), tick(ui->CheckBox9)},
        {QStringLiteral("T10"), tick(ui->CheckBox10)},
        {QStringLiteral("T11"), tick(ui->CheckBox11)},
        {QStringLiteral("T12"), tick(ui->CheckBox12)},
        {QStringLiteral("T13"), tick(ui->CheckBox13)},
        {QStringLiteral("T14"), tick(ui->CheckBox14)},
        {QStringLiteral("T15"), tick(ui->CheckBox15)},
        {QStringLiteral("T16"), text(ui->LineEdit6->text())},
        {QStringLiteral("T17"), tick(ui->CheckBox16)},
        {QStringLiteral("T18"), tick(ui->CheckBox17)},
        {QStringLiteral("T19"), tick(ui->CheckBox18)},
        {QStringLiteral("T20"), text(ui->TextEdit1->toPlainText())},
        {QStringLiteral("Specimens"), text(ui->TextEdit2->toPlainText())},
        {QStringLiteral("Count"), QString::number(ui->SpinBox1->value())},
        {QStringLiteral("Collect"), ui->DateEdit1->date().toString(QStringLiteral("dd.MM.yyyy"))},
        {QStringLiteral("Site"), text(ui->TextEdit3->toPlainText())},
        {QStringLiteral("History"), text(ui->TextEdit4->toPlainText())},
        {QStringLiteral("Excision"), tick(ui->CheckBox19)},
    };

    const QString path = SpecimenSheet::templatePath();
    QFile file(path);
    // The file is read anew on each print, so a changed template takes effect at the next one.
    if (!file.open(QIODevice::ReadOnly)) {
        DialogSeam::warning(nullptr, tr("Print Specimen Sheet"),
                            tr("System specimen file\n%1\nnot located, print aborted").arg(path));
        return;
    }
    const QString templateText = QString::fromUtf8(file.readAll());
    file.close();
    // The wizard's own font and palette set the look of the sheet.
    SpecimenSheet::print(SpecimenSheet::fill(templateText, values), &printer, font(), palette());
}
