#include "ovedit.h"
#include "utility.h"

#include <QKeyEvent>
#include <QSettings>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>

OvEdit::OvEdit(QWidget* parent, const char* name)
    : QTextEdit(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::NoWrap);
    setMinimumHeight(72);
    setMinimumWidth(124);
}

OvEdit::~OvEdit() = default;

QString OvEdit::capitalised(const QString& text, bool spaceTyped)
{
    QStringList pieces = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& p : pieces)
        p[0] = p.at(0).toUpper();
    QString out = pieces.join(QLatin1Char(' '));
    if (spaceTyped && !out.endsWith(QLatin1Char(' ')))
        out.append(QLatin1Char(' '));
    for (int i = 0; i + 1 < out.size(); ++i) {
        if (out.at(i) == QLatin1Char('\n'))
            out[i + 1] = out.at(i + 1).toUpper();
    }
    return out;
}

namespace {
// Keys that only change what the next key means: they type nothing and tidy nothing.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}
} // namespace

void OvEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Tab)
        QWidget::focusNextPrevChild(true);
    else
        QTextEdit::keyPressEvent(event);
    // A modifier key changes nothing, and a selection the key made (Ctrl+A, Shift and an
    // arrow) stays whole, so that the next key replaces or deletes all of it.
    if (!isModifierKey(event->key()) && !textCursor().hasSelection())
        capitalise(event->key() == Qt::Key_Space);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        emit returnPressed();
}

void OvEdit::capitalise(bool spaceTyped)
{
    QSettings* store = Utility::store();
    const QString mode = store ? store->value(QStringLiteral("/Global/AutoCase"), QStringLiteral("Yes")).toString()
                               : QStringLiteral("Yes");
    if (mode != QLatin1String("Yes") || !autoCase)
        return;

    QTextCursor cursor = textCursor();
    const int paragraph = cursor.blockNumber();
    const int index = cursor.positionInBlock();
    if (paragraph == 0 && index == 0)
        return;

    const QString current = toPlainText();
    const QString result = capitalised(current, spaceTyped);
    if (result == current)
        return; // nothing to tidy: the text, its cursor and the undo steps stay as they are

    // The whole text is replaced as one edit step (Ctrl+Z takes the key back with it).
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(result);
    cursor.endEditBlock();

    // The cursor goes back to its paragraph and index (within what is left of them).
    QTextCursor back(document());
    QTextBlock block = document()->findBlockByNumber(paragraph);
    if (!block.isValid())
        block = document()->lastBlock();
    const int at = qMin(index, block.length() - 1);
    back.setPosition(block.position() + qMax(0, at));
    setTextCursor(back);
}
