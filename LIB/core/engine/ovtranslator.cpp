/*
 * Looks a text up in up to three contexts, the caller's, the library's and none, and returns the
 * first result that is not null. find() takes the same path through translate().
 */
#include "ovtranslator.h"

OvTranslator::OvTranslator(QObject* parent, const char* name)
    : QTranslator(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

OvTranslator::~OvTranslator() = default;

QString OvTranslator::translate(const char* context, const char* sourceText,
                                const char* disambiguation, int n) const
{
    // Each step asks the base lookup for one context only, so the search cannot recurse.
    QString found = QTranslator::translate(context, sourceText, disambiguation, n);
    // A null string is the base lookup's sign for "not found", hence isNull() and not isEmpty().
    if (!found.isNull())
        return found;
    found = QTranslator::translate(libraryContext, sourceText, disambiguation, n);
    if (!found.isNull())
        return found;
    return QTranslator::translate(nullptr, sourceText, disambiguation, n);
}

QString OvTranslator::find(const char* context, const char* sourceText, const char* comment) const
{
    // With n at -1 no plural form is chosen.
    return translate(context, sourceText, comment, -1);
}
