// Writes the document XML of the accounts documents (statements, letters, reports, trails)
// line by line, in the engine's form: the head that Utility::buildHeader opened, then
// elements of one attribute a line ("    name=\"value\"\n"), then the root's end tag. Values
// are written as given: the caller escapes them.
//
// hand() gives a finished document to the one engine (parseXml, then exec); tests may watch
// every document that is handed over.
#ifndef ACCOUNTXML_H
#define ACCOUNTXML_H

#include <QString>
#include <functional>

class RunCursor;

class AccountXml
{
public:
    // head: the open head from Utility::buildHeader; it is closed here.
    explicit AccountXml(const QString& head);

    void item() { open("item"); }
    void tail() { open("tail"); }
    void attr(const char* name, const QString& value);
    void close() { m_text += QStringLiteral("  />\n"); }
    // The whole document with the root's end tag.
    QString finish() const { return m_text + QStringLiteral("</orlenda>\n"); }

    // parseXml on the engine, the cursor (when given) off, then exec; exec's result.
    static int hand(QString xml, RunCursor* cursor = nullptr);
    // Called with each document just before the engine reads it (tests).
    using Observer = std::function<void(const QString& xml)>;
    static void setObserver(Observer observer);

private:
    void open(const char* element);
    QString m_text;
};

#endif
