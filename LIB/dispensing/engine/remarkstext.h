// The remarks of a price-list item with their parameters, as the administration program's
// remarks editor writes them:
//   - plain text, used unchanged;
//   - "??" prompt "??" default "??": a parameter with a default;
//   - "??" prompt "??": a parameter without one.
// A marker is two question marks. The parameters with three markers are taken first, then those
// with two; each time the leftmost one, each field as short as possible, so two parameters
// without defaults read as one with a default (the text between them).
#ifndef REMARKSTEXT_H
#define REMARKSTEXT_H

#include <QString>
#include <functional>

class RemarksText {
public:
    // The dispenser's answer to one parameter: prompt and offered value in; false on Cancel.
    using Ask = std::function<bool(const QString& prompt, const QString& offered, QString* answer)>;

    // Asks for every parameter and fills in the answers: every occurrence of a parameter's whole
    // text gets the answer, and the text is scanned again from its start (an answer holding a
    // parameter is asked too). Cancel on a parameter with a default empties the text and returns
    // false; Cancel on one without gives notApplicable in its place.
    static bool expand(QString* remarks, const Ask& ask, const QString& notApplicable);

    // The leftmost parameter with a default / without one: its whole text, prompt and default.
    static bool findWithDefault(const QString& text, QString* whole, QString* prompt, QString* offered);
    static bool findWithoutDefault(const QString& text, QString* whole, QString* prompt);
};

#endif
