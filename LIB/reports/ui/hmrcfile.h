// The tax-authority (HMRC) files of the period reports: "hmrc_invoice_", "hmrc_receipt_" and
// "hmrc_vat_" files, named by month, in the folder "Documents" under the user's home folder
// (QDir::homePath(); the folder is not created).
//
// A file is opened write-only and truncating when its report starts it, the report collects the
// lines in memory, and the whole text is written in one go as UTF-8. The file holds client names
// and amounts: a new file is made readable by its owner only. A file that cannot be opened gets
// the warning "File Create Error" with its full name over the main window and the debug message
// "UK TAX EXPORT Failed"; the report goes on without it.
#ifndef HMRCFILE_H
#define HMRCFILE_H

#include <QDate>
#include <QFile>
#include <QString>

class HmrcFile
{
public:
    // "/Global/HMRC" (default false): whether the reports write the files.
    static bool enabled();
    // Home folder + "/Documents/" + prefix + the month as "yyyy_MM_" + its number of days + ".csv".
    static QString path(const QString& prefix, const QDate& day);

    // Opens (truncates) the file; on failure shows the error and returns false.
    bool open(const QString& prefix, const QDate& day);
    bool isOpen() const { return m_file.isOpen(); }
    // Writes the text (when the file is open) and closes the file.
    void write(const QString& text);

private:
    QFile m_file;
};

#endif
