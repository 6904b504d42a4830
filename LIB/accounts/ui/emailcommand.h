// The e-mail command of "E-mail to all clients": a template of words ("/Global/EmailCmd") in
// which %1 is the chosen file's path, %2 its name, %3 the subject and %4 the address. The
// template is split at blanks (a part in double quotes keeps its blanks and loses its quotes),
// then the placeholders are filled inside each word in one pass: a value never splits a word,
// adds one or changes the program, and a placeholder inside a value stays as it is.
#ifndef EMAILCOMMAND_H
#define EMAILCOMMAND_H

#include <QString>
#include <QStringList>

class EmailCommand
{
public:
    static QString defaultTemplate(); // uuencode %1 %2 | mail -s "%3" %4

    // The words of the template; an empty quoted part ("") is one empty word.
    static QStringList words(const QString& commandTemplate);
    // The program followed by its arguments, placeholders filled.
    static QStringList commandLine(const QString& commandTemplate, const QString& path, const QString& subject,
                                   const QString& address);
    // An address that may be handed to the command: a plain mailbox that cannot be read as an
    // option.
    static bool isUsableAddress(const QString& address);
};

#endif
