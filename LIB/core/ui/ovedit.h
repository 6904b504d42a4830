// The multi-line plain-text field of the client and dispensing forms: Tab moves on to the next
// field, and with "/Global/AutoCase" "Yes" (and autoCase on) every word and every line starts
// with a capital as it is typed. Modifier keys (Shift, Ctrl, Alt ...) change nothing, a
// selection stays whole until the next key replaces or deletes it, and the text is rewritten
// only where the capital pass changes it. Enter inserts a line break and emits returnPressed().
#ifndef OVEDIT_H
#define OVEDIT_H

#include <QTextEdit>

class OvEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit OvEdit(QWidget* parent = nullptr, const char* name = nullptr);
    ~OvEdit() override;

    bool autoCase = true;

    // The capital pass on a whole text; spaceTyped keeps a blank just typed at the end.
    static QString capitalised(const QString& text, bool spaceTyped);

signals:
    void returnPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void capitalise(bool spaceTyped);
};

#endif
