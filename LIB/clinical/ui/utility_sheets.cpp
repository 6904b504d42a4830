// Utility operations of the clinical sheets: the hospital (with or without indemnity),
// anaesthetic, euthanasia, post-care and custom sheets, and the specimen form.
//
// Every sheet has one shape: a client and a patient must be selected; the sheet asks its
// questions and writes a document (the head of buildHeader, the sheet's item, no tail); the
// engine shows it; only a printed, processed or mailed sheet is filed among the patient's
// documents. Values from the database or typed by the operator enter the document as text
// (escapeText), so they show as typed; only the fixed "YES" and "NO" are written as they are.
#include "utility.h"

#include <QFile>
#include <QSettings>
#include <QTextStream>

#include "clock.h"
#include "customsheet.h"
#include "dialogseam.h"
#include "docprint.h"
#include "doctemplate.h"
#include "postop.h"
#include "specimen.h"
#include "utilityrecords.h"

namespace {
const char* const patientCategory = "Patient";

// One attribute line: four blanks, name="value", a line feed.
QString attributeLine(const QString& name, const QString& value)
{
    return QStringLiteral("    ") + name + QStringLiteral("=\"") + value + QStringLiteral("\"\n");
}

QString today()
{
    return Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
}

// The head of a sheet, still open: the document head of the current client and patient.
QString sheetHead(Utility* u, const QString& type)
{
    return u->buildHeader(type, QStringLiteral("Mail"), 0, today(), false, false);
}

// False (after the warning) when no client or no patient is selected.
bool patientSelected(Utility* u, const QString& caption)
{
    if (u->getAccountNumber() != -1 && u->getPatientNumber() != -1)
        return true;
    DialogSeam::warning(Utility::mainWidget(), caption, Utility::tr("You have not selected a valid patient."));
    return false;
}

// A question with "&Yes" and "&No", "&No" the default: true only for "&Yes".
bool askYes(const QString& caption, const QString& text)
{
    return DialogSeam::question(Utility::mainWidget(), caption, text, QStringList{Utility::tr("&Yes"), Utility::tr("&No")},
                                1, 1, QMessageBox::Information)
        == 0;
}

// Shows the document in the engine's preview; files it when it was printed, processed or
// mailed. True when it was filed.
bool showAndFile(Utility* u, QString& xml, bool customForm, const QString& title)
{
    if (!u->docPrint)
        return false;
    u->docPrint->parseXml(xml, customForm);
    if (u->docPrint->exec() != 1)
        return false;
    u->addDocumentRecord(title, QLatin1String(patientCategory));
    return true;
}

// The hospital sheet (hospital true) or the anaesthetic sheet.
void admissionSheet(Utility* u, bool hospital)
{
    const QString caption = hospital ? Utility::tr("Print Hospital Sheet") : Utility::tr("Print Anaesthetic Sheet");
    if (!patientSelected(u, caption))
        return;
    QString type = hospital ? QStringLiteral("Hosptial") : QStringLiteral("Anaesthetic");
    if (hospital && askYes(caption, Utility::tr("Do you wish to include an indemnity form ?")))
        type += QStringLiteral("Indemnity");
    QString xml = sheetHead(u, type) + QStringLiteral("  />\n");

    // The newest admission of the pet, when it has more than one.
    QString complaint;
    StoreError failed;
    if (!UtilityRecords::admissionComplaint(u->getPatientNumber(), &complaint, &failed)
        && u->showDBError(failed.error, failed.statement))
        return;
    xml += QStringLiteral("  <item\n") + attributeLine(QStringLiteral("complaint"), Utility::escapeText(complaint));
    const bool eaten = askYes(caption, Utility::tr("Has this animal eaten ?"));
    xml += attributeLine(QStringLiteral("eaten"), eaten ? QStringLiteral("YES") : QStringLiteral("NO"));
    xml += QStringLiteral("  />\n</orlenda>\n");
    showAndFile(u, xml, false, hospital ? Utility::tr("Hospital") : Utility::tr("Anaesthetic"));
}

// Writes the attribute lines of one prompt file; names holds the names the element has.
QString promptedAttributes(Utility* u, const QString& path, QStringList* names)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QString lines;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        CustomSheet::Prompt prompt;
        if (CustomSheet::readPrompt(line, names, &prompt) != CustomSheet::Taken)
            continue;
        bool ok = false;
        const QString typed = DialogSeam::getText(Utility::mainWidget(), QStringLiteral("Clinova"), prompt.question,
                                                  QLineEdit::Normal, u->specialCustomValue(prompt.answer), &ok);
        const QString answer = ok ? typed : prompt.answer;
        lines += prompt.lead + QLatin1Char('"') + Utility::escapeText(answer) + QStringLiteral("\"\n");
    }
    return lines;
}
} // namespace

void Utility::printHospitalSheet()
{
    admissionSheet(this, true);
}

void Utility::printAnaestheticSheet()
{
    admissionSheet(this, false);
}

void Utility::printEuthanasiaSheet()
{
    if (!patientSelected(this, tr("Print Euthanasia Sheet")))
        return;
    QString xml = sheetHead(this, QStringLiteral("Euthanasia")) + QStringLiteral("  />\n</orlenda>\n");
    showAndFile(this, xml, false, tr("Euthanasia"));
}

void Utility::printPostCareSheet()
{
    if (!patientSelected(this, tr("Print Post Operative Care  Sheet")))
        return;
    QString name;
    QString sex;
    StoreError failed;
    if (!UtilityRecords::patientNameSex(getPatientNumber(), &name, &sex, nullptr, &failed)
        && showDBError(failed.error, failed.statement))
        return;
    name = rot13(name).toLower();
    if (!name.isEmpty())
        name[0] = name.at(0).toUpper();
    const bool male = sex == tr("Male") || sex == tr("Neutered") || sex == QLatin1String("?");
    const QString him = male ? tr("him") : tr("her");
    const QString he = male ? tr("he") : tr("she");
    const QString his = male ? tr("his") : tr("her");

    PostOp dialog(nullptr, nullptr, false, Qt::WindowFlags());
    for (;;) {
        QString xml = sheetHead(this, QStringLiteral("Postcare")) + QStringLiteral("  />\n");
        if (DialogSeam::execDialog(&dialog) == 0)
            return; // cancelled: nothing shown, nothing filed
        const QString values[][2] = {
            {QStringLiteral("patient"), name},
            {QStringLiteral("gender"), him},
            {QStringLiteral("genderp"), he},
            {QStringLiteral("genderpp"), his},
            {QStringLiteral("procedure"), dialog.getProcedure()},
            {QStringLiteral("exercise"), dialog.getExercise()},
            {QStringLiteral("diet"), dialog.getDiet()},
            {QStringLiteral("checkup"), dialog.getCheckUp()},
            {QStringLiteral("suture"), dialog.getStitch()},
            {QStringLiteral("bandage"), dialog.getBandage()},
            {QStringLiteral("other"), dialog.getOther()},
            {QStringLiteral("medication"), dialog.getMedication()},
            {QStringLiteral("instructions"), dialog.getInstructions()},
        };
        xml += QStringLiteral("  <item\n");
        for (const auto& value : values)
            xml += attributeLine(value[0], escapeText(value[1]));
        xml += QStringLiteral("  />\n</orlenda>\n");
        // A closed preview goes back to the dialog with the entries made.
        if (showAndFile(this, xml, false, tr("PostCare")) || !docPrint)
            return;
    }
}

void Utility::printCustomSheet()
{
    const QString caption = tr("Print Custom Sheet");
    if (!patientSelected(this, caption))
        return;
    const QString product = docPrint ? docPrint->productFolder : QStringLiteral("Clinova");
    const QString folder = DocTemplate::customFormsFolder(product);
    QSettings* s = store();
    const QString mode = s ? s->value(QStringLiteral("/MailPrinter/Mode"), QString()).toString() : QString();
    const QStringList names = CustomSheet::sheetNames(folder, CustomSheet::listingPattern(mode));
    if (names.isEmpty()) {
        DialogSeam::warning(mainWidget(), caption, tr("No custom sheets are defined."));
        return;
    }
    bool ok = false;
    const QString name = DialogSeam::getItem(mainWidget(), tr("Select Custom Sheet"), tr("Sheet Name:"), names, 0, false, &ok);
    if (!ok || !names.contains(name))
        return;

    QString xml = sheetHead(this, name);
    QStringList headNames = CustomSheet::attributeNames(xml);
    xml += promptedAttributes(this, folder + name + QStringLiteral(".hprm"), &headNames);
    xml += QStringLiteral("  />\n  <item\n");
    QStringList itemNames;
    xml += promptedAttributes(this, folder + name + QStringLiteral(".prm"), &itemNames);
    xml += QStringLiteral("  />\n</orlenda>\n");
    showAndFile(this, xml, true, name);
}

QString Utility::specialCustomValue(QString text)
{
    if (!text.startsWith(QLatin1String("<!--$")) || !text.endsWith(QLatin1String("-->")))
        return text;
    UtilityRecords::Phones phones;
    bool found = false;
    StoreError failed;
    if (!UtilityRecords::sheetPhones(getAccountNumber(), &phones, &found, &failed)) {
        if (showDBError(failed.error, failed.statement))
            return text;
        return QStringLiteral("");
    }
    if (!found)
        return QStringLiteral("");
    if (text == QLatin1String("<!--$cell-->"))
        return phones.cell;
    if (text == QLatin1String("<!--$telh-->"))
        return phones.home;
    if (text == QLatin1String("<!--$telw-->"))
        return phones.work;
    return QStringLiteral("");
}

void Utility::printSpecimenForm()
{
    Specimen wizard(nullptr, nullptr, false, Qt::WindowFlags());
    if (DialogSeam::execDialog(&wizard) == QDialog::Accepted)
        wizard.printForm();
}
