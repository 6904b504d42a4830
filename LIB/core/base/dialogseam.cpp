/*
 * Routes a request for a dialog down one of two paths: the real Qt dialog, or a script that stands
 * in for the user. The message helpers funnel into message(), and the functions that can open a
 * dialog test isScripted() first. On the scripted path they describe the request in a Record and
 * pass it to scripted(), which logs it and fetches an answer, then convert that QVariant to their
 * own return type. Mode, responder, queued answers and history live in one shared state, so a
 * script must be set up before the code that asks runs, and it carries over until reset().
 */
#include "dialogseam.h"

#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QQueue>
#include <QTextDocument>

namespace {
// The history holds copies of the records, with object and printer as plain pointers that it does
// not own; they may outlive what they point to.
struct SeamState {
    bool scripted = false;
    DialogSeam::Responder responder;
    QQueue<QVariant> answers;
    QList<DialogSeam::Record> history;
};

SeamState& state()
{
    // Built on the first call, so the state is ready even when another static's constructor uses
    // it.
    static SeamState s;
    return s;
}

QString withoutAccelerator(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// Turns a scripted answer into a button index; an invalid answer or an unknown label gives the
// fallback. For example, "yes" against {"&Yes", "&No"} gives 0, since case and "&" are ignored.
int buttonIndex(const QVariant& answer, const QStringList& buttons, int fallback)
{
    if (!answer.isValid())
        return fallback;
    // Text is matched only as a label: the string "1" is not read as index 1.
    if (answer.typeId() == QMetaType::QString) {
        const QString wanted = withoutAccelerator(answer.toString());
        for (int i = 0; i < buttons.size(); ++i)
            if (withoutAccelerator(buttons.at(i)).compare(wanted, Qt::CaseInsensitive) == 0)
                return i;
        return fallback;
    }
    bool ok = false;
    // A bool converts as well: true becomes 1, which is the second button, not a yes.
    const int index = answer.toInt(&ok);
    return ok ? index : fallback;
}
} // namespace

// Queued answers go first, in order, and the responder is asked only when the queue is empty. A
// queued invalid QVariant still uses up its turn and does not fall through to the responder.
QVariant DialogSeam::scripted(Record& record)
{
    SeamState& s = state();
    // Logged before the responder runs, so the responder can already see this request through
    // last(), but its changes to the record do not reach the history.
    s.history.append(record);
    QVariant answer;
    if (!s.answers.isEmpty())
        answer = s.answers.dequeue();
    else if (s.responder)
        answer = s.responder(record);
    return answer;
}

int DialogSeam::message(QMessageBox::Icon icon, QWidget* parent, const QString& caption, const QString& text,
                        const QStringList& buttonsIn, int defaultButton, int escapeButton)
{
    // At least one button must exist, because the escape index below falls back to size - 1.
    const QStringList buttons = buttonsIn.isEmpty() ? QStringList{QStringLiteral("OK")} : buttonsIn;
    // With {"&Yes", "&No"} and the default of -1 this gives 1, so closing the box counts as No.
    const int escape = (escapeButton >= 0 && escapeButton < buttons.size()) ? escapeButton : buttons.size() - 1;
    if (isScripted()) {
        Record r;
        r.kind = QStringLiteral("message");
        r.icon = icon;
        r.caption = caption;
        r.text = text;
        r.buttons = buttons;
        return buttonIndex(scripted(r), buttons, escape);
    }
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, parent);
    QList<QPushButton*> pushButtons;
    // The list keeps the caller's order, so the result is an index into it however the platform
    // arranges the buttons.
    for (const QString& label : buttons)
        pushButtons.append(box.addButton(label, QMessageBox::ActionRole));
    if (defaultButton >= 0 && defaultButton < pushButtons.size())
        box.setDefaultButton(pushButtons.at(defaultButton));
    // Qt cannot work out an escape button among several with ActionRole; without this, Esc and the
    // close button would do nothing.
    box.setEscapeButton(pushButtons.at(escape));
    box.exec();
    const int chosen = pushButtons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    return chosen < 0 ? escape : chosen;
}

int DialogSeam::information(QWidget* parent, const QString& caption, const QString& text)
{
    return message(QMessageBox::Information, parent, caption, text);
}

int DialogSeam::warning(QWidget* parent, const QString& caption, const QString& text)
{
    return message(QMessageBox::Warning, parent, caption, text);
}

int DialogSeam::critical(QWidget* parent, const QString& caption, const QString& text)
{
    return message(QMessageBox::Critical, parent, caption, text);
}

int DialogSeam::question(QWidget* parent, const QString& caption, const QString& text, const QStringList& buttons,
                         int defaultButton, int escapeButton, QMessageBox::Icon icon)
{
    return message(icon, parent, caption, text, buttons, defaultButton, escapeButton);
}

bool DialogSeam::confirm(QWidget* parent, const QString& caption, const QString& text)
{
    // An unanswered or dismissed question yields the last button, index 1, and therefore false.
    return question(parent, caption, text) == 0;
}

QString DialogSeam::plainText(const QString& text)
{
    // Text that looks like markup is escaped into rich text that displays the original characters;
    // other text is returned unchanged.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

QString DialogSeam::getText(QWidget* parent, const QString& caption, const QString& label, QLineEdit::EchoMode mode,
                            const QString& text, bool* ok)
{
    if (isScripted()) {
        Record r;
        r.kind = QStringLiteral("getText");
        r.caption = caption;
        r.text = label;
        // The preset text is recorded only in Normal echo mode, which keeps masked input out of
        // the history.
        r.value = mode == QLineEdit::Normal ? text : QString();
        const QVariant answer = scripted(r);
        // An empty answer and a cancel both return an empty string; only ok tells them apart.
        if (ok)
            *ok = answer.isValid();
        return answer.isValid() ? answer.toString() : QString();
    }
    return QInputDialog::getText(parent, caption, label, mode, text, ok);
}

int DialogSeam::getInt(QWidget* parent, const QString& caption, const QString& label, int value, int min, int max,
                       int step, bool* ok)
{
    if (isScripted()) {
        Record r;
        r.kind = QStringLiteral("getInt");
        r.caption = caption;
        r.text = label;
        r.value = QString::number(value);
        const QVariant answer = scripted(r);
        if (ok)
            *ok = answer.isValid();
        // Answers are clamped as the real dialog's range would do: 50 with a range of 1 to 10
        // gives 10. A cancel returns the starting value as passed.
        return answer.isValid() ? qBound(min, answer.toInt(), max) : value;
    }
    return QInputDialog::getInt(parent, caption, label, value, min, max, step, ok);
}

double DialogSeam::getDouble(QWidget* parent, const QString& caption, const QString& label, double value, double min,
                             double max, int decimals, bool* ok)
{
    if (isScripted()) {
        Record r;
        r.kind = QStringLiteral("getDouble");
        r.caption = caption;
        r.text = label;
        // Recorded with fixed decimals, so 2.5 with two decimals appears as "2.50"; the answer
        // itself is clamped but not rounded.
        r.value = QString::number(value, 'f', decimals);
        const QVariant answer = scripted(r);
        if (ok)
            *ok = answer.isValid();
        return answer.isValid() ? qBound(min, answer.toDouble(), max) : value;
    }
    return QInputDialog::getDouble(parent, caption, label, value, min, max, decimals, ok);
}

QString DialogSeam::getItem(QWidget* parent, const QString& caption, const QString& label, const QStringList& items,
                            int current, bool editable, bool* ok)
{
    if (isScripted()) {
        Record r;
        r.kind = QStringLiteral("getItem");
        r.caption = caption;
        r.text = label;
        r.buttons = items;
        r.value = (current >= 0 && current < items.size()) ? items.at(current) : QString();
        const QVariant answer = scripted(r);
        if (ok)
            *ok = answer.isValid();
        if (!answer.isValid())
            return QString();
        // An int selects by position, and value() gives an empty string when it is out of range.
        // Other types are taken as text, which need not be among the items.
        if (answer.typeId() == QMetaType::Int)
            return items.value(answer.toInt());
        return answer.toString();
    }
    return QInputDialog::getItem(parent, caption, label, items, current, editable, ok);
}

QString DialogSeam::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    if (isScripted()) {
        // Filled by position, so the order must follow the fields of Record: the filter lands in
        // text and the directory in value.
        Record r{QStringLiteral("open"), QMessageBox::NoIcon, caption, filter, {}, dir, nullptr, nullptr};
        return scripted(r).toString();
    }
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QStringList DialogSeam::getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                         const QString& filter)
{
    if (isScripted()) {
        Record r{QStringLiteral("openMany"), QMessageBox::NoIcon, caption, filter, {}, dir, nullptr, nullptr};
        // A single QString answer converts to a list of one name.
        return scripted(r).toStringList();
    }
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
}

QString DialogSeam::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    if (isScripted()) {
        Record r{QStringLiteral("save"), QMessageBox::NoIcon, caption, filter, {}, dir, nullptr, nullptr};
        return scripted(r).toString();
    }
    // The dialog does not ask before returning an existing file's name, so confirming an overwrite
    // is left to the caller.
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

QString DialogSeam::getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    if (isScripted()) {
        Record r{QStringLiteral("directory"), QMessageBox::NoIcon, caption, QString(), {}, dir, nullptr, nullptr};
        return scripted(r).toString();
    }
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

bool DialogSeam::printDialog(QPrinter* printer, QWidget* parent, const QString& caption)
{
    if (isScripted()) {
        Record r{QStringLiteral("print"), QMessageBox::NoIcon, caption, QString(), {}, QString(), nullptr, printer};
        return scripted(r).toBool();
    }
    QPrintDialog dialog(printer, parent);
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    return dialog.exec() == QDialog::Accepted;
}

// In scripted mode exec() is not called, so the dialog's own accept or reject code runs only if
// the responder triggers it.
int DialogSeam::execDialog(QDialog* dialog)
{
    if (isScripted()) {
        // The class name goes into value, which lets a script tell dialogs apart when their titles
        // are the same or empty.
        Record r{QStringLiteral("dialog"), QMessageBox::NoIcon, dialog->windowTitle(), QString(), {},
                 dialog->metaObject()->className(), dialog, nullptr};
        const QVariant answer = scripted(r);
        return answer.isValid() ? answer.toInt() : int(QDialog::Rejected);
    }
    return dialog->exec();
}

bool DialogSeam::isScripted()
{
    return state().scripted;
}

void DialogSeam::setResponder(Responder responder)
{
    state().scripted = true;
    state().responder = std::move(responder);
}

void DialogSeam::queue(const QVariant& answer)
{
    state().scripted = true;
    state().answers.enqueue(answer);
}

// Spreads the list into separate answers, one per dialog; an empty list does not switch scripted
// mode on.
void DialogSeam::queue(const QVariantList& answers)
{
    for (const QVariant& a : answers)
        queue(a);
}

void DialogSeam::setScripted(bool on)
{
    // Switching off keeps the queue and responder, which apply again once the mode is back on.
    state().scripted = on;
}

void DialogSeam::reset()
{
    // Saved first because assigning a fresh state also clears the mode.
    const bool scripted = state().scripted;
    state() = SeamState();
    state().scripted = scripted;
}

QList<DialogSeam::Record> DialogSeam::history()
{
    return state().history;
}

void DialogSeam::clearHistory()
{
    state().history.clear();
}

DialogSeam::Record DialogSeam::last()
{
    // QList::last() must not be called on an empty list, hence the check.
    return state().history.isEmpty() ? Record() : state().history.last();
}

int DialogSeam::pending()
{
    return state().answers.size();
}
