// The one place where the suite shows message boxes, questions, input dialogs, file dialogs,
// print dialogs and its own modal dialogs.
//
// Programs show the real dialog. A test switches the seam to scripted mode (queue() or
// setResponder()); every dialog is then recorded in history() with its caption, text and
// buttons, and answered from the script instead of being shown.
//
// Answers in scripted mode:
//   message/question  an int (button index) or a QString (button text, with or without "&")
//   getText/getItem   a QString; an invalid QVariant means Cancel
//   getInt/getDouble  a number; an invalid QVariant means Cancel
//   file dialogs      a QString (empty means Cancel)
//   printDialog       a bool (the responder may set up the QPrinter in Record::printer first)
//   execDialog        an int result (the responder may fill in the dialog in Record::object)
// With nothing queued and no responder, a question takes its escape button (or the last
// one), inputs and file dialogs are cancelled, print and custom dialogs are rejected.
#ifndef DIALOGSEAM_H
#define DIALOGSEAM_H

#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QDialog;
class QPrinter;
class QWidget;

class DialogSeam
{
public:
    struct Record {
        QString kind;          // "message", "getText", "getInt", "getDouble", "getItem",
                               // "open", "openMany", "save", "directory", "print", "dialog"
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString caption;
        QString text;          // body of a message, label of an input
        QStringList buttons;   // message buttons, or the items of getItem
        QString value;         // default text / value / directory / filter shown
        QObject* object = nullptr; // the QDialog concerned
        QPrinter* printer = nullptr; // the printer of a print dialog
    };
    using Responder = std::function<QVariant(Record&)>;

    // Message boxes. Returns the index of the chosen button.
    static int message(QMessageBox::Icon icon, QWidget* parent, const QString& caption,
                       const QString& text, const QStringList& buttons = QStringList(),
                       int defaultButton = 0, int escapeButton = -1);
    static int information(QWidget* parent, const QString& caption, const QString& text);
    static int warning(QWidget* parent, const QString& caption, const QString& text);
    static int critical(QWidget* parent, const QString& caption, const QString& text);
    // A question with the given buttons ("&Yes", "&No" by default); returns the button index.
    static int question(QWidget* parent, const QString& caption, const QString& text,
                        const QStringList& buttons = QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")},
                        int defaultButton = 0, int escapeButton = -1,
                        QMessageBox::Icon icon = QMessageBox::Question);
    // True when the first button ("&Yes") was chosen.
    static bool confirm(QWidget* parent, const QString& caption, const QString& text);
    // A message text that shows exactly as written, even when names or other data in it look
    // like markup (a message box would otherwise show such text as rich text).
    static QString plainText(const QString& text);

    // Input dialogs.
    static QString getText(QWidget* parent, const QString& caption, const QString& label,
                           QLineEdit::EchoMode mode = QLineEdit::Normal,
                           const QString& text = QString(), bool* ok = nullptr);
    static int getInt(QWidget* parent, const QString& caption, const QString& label, int value = 0,
                      int min = -2147483647, int max = 2147483647, int step = 1, bool* ok = nullptr);
    static double getDouble(QWidget* parent, const QString& caption, const QString& label,
                            double value = 0, double min = -2147483647, double max = 2147483647,
                            int decimals = 2, bool* ok = nullptr);
    static QString getItem(QWidget* parent, const QString& caption, const QString& label,
                           const QStringList& items, int current = 0, bool editable = true,
                           bool* ok = nullptr);

    // File dialogs. An empty result means cancelled.
    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir = QString(),
                                   const QString& filter = QString());
    static QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir = QString(),
                                        const QString& filter = QString());
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir = QString(),
                                   const QString& filter = QString());
    static QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir = QString());

    // The print dialog over a printer. True when accepted.
    static bool printDialog(QPrinter* printer, QWidget* parent, const QString& caption = QString());
    // Any other modal dialog of the suite; returns QDialog::exec()'s result.
    static int execDialog(QDialog* dialog);

    // --- test side ---
    static bool isScripted();
    static void setScripted(bool on);    // tests: record and answer every dialog, show none
    static void setResponder(Responder responder);
    static void queue(const QVariant& answer);
    static void queue(const QVariantList& answers);
    static void reset();                 // empties responder, queue and history; keeps the mode
    static QList<Record> history();
    static void clearHistory();
    static Record last();                // the newest record (empty when none)
    static int pending();                // answers still queued

private:
    static QVariant scripted(Record& record);
};

#endif
