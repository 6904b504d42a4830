// Text, number and SQL helpers: SQL string literals, document XML attribute values, the report
// of failed statements, money text and the marked-name decoding.
#include "utility.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTextDocument>

#include "database.h"
#include "dialogseam.h"

bool Utility::backslashEscapes(const QString& driver)
{
    // MySQL sessions read backslash escapes (Db::fixStringModes makes sure); SQLite and
    // PostgreSQL (standard_conforming_strings on) do not. Behind ODBC the server is unknown: a
    // MySQL server there would let a backslash before an apostrophe end the literal, so the
    // backslashes are doubled as for MySQL.
    return Db::isMySql(driver) || Db::qtDriver(driver) == QLatin1String("QODBC");
}

bool Utility::backslashEscapes()
{
    return backslashEscapes(Db::currentDriver(store()));
}

QString Utility::storedText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

QByteArray Utility::storedBytes(const QString& text)
{
    return text.toUtf8();
}

QString Utility::escapeSQL(QString text, bool upper)
{
    if (upper)
        text = text.toUpper();
    text = text.trimmed();
    const bool backslash = backslashEscapes();
    if (backslash)
        text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    if (backslash)
        text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    // The text stays Unicode: the driver sends it as UTF-8 (see utility.h).
    return text;
}

QString Utility::escapeXML(QString text, bool upper)
{
    if (upper)
        text = text.toUpper();
    if (!Qt::mightBeRichText(text))
        return escapeText(text);
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text.simplified();
}

QString Utility::escapeText(QString text, bool upper)
{
    if (upper)
        text = text.toUpper();
    // "<" and ">" first, so that "&amp;lt;" survives the XML reading as "&lt;" and the
    // templates show the character instead of taking it for markup.
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text.simplified();
}

bool Utility::showDBError(const QSqlQuery& query)
{
    const QSqlError error = query.lastError();
    if (error.type() == QSqlError::NoError) {
        // Failed without an error (the connection was not open): open it again, quietly.
        const QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
        if (db.isValid() && !db.isOpen())
            Db::reopenDefault();
        return false;
    }
    QApplication::restoreOverrideCursor();
    DialogSeam::warning(mainWidget(), error.driverText(), error.databaseText() + QLatin1Char('\n') + query.lastQuery());
    if (statusBar)
        statusBar->showMessage(tr("Warning: Error occurred, please complete bug report"));
    const QString text = error.databaseText();
    if (text.contains(QLatin1String("Lost")) || text.contains(QLatin1String("Connection")))
        Db::reopenDefault();
    return true;
}

QString Utility::numStr(double value, int decimals)
{
    return locale.toString(value, 'f', decimals);
}

double Utility::strNum(QString text, bool* ok)
{
    return locale.toDouble(text, ok);
}

QString Utility::rot13(const QString& text) const
{
    if (!text.startsWith(QLatin1String("#@#")))
        return text;
    QString result;
    result.reserve(text.size() / 2);
    for (int i = 3; i < text.size(); i += 2) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if ((u >= 'A' && u <= 'M') || (u >= 'a' && u <= 'm'))
            result += QChar(u + 13);
        else if ((u >= 'N' && u <= 'Z') || (u >= 'n' && u <= 'z'))
            result += QChar(u - 13);
        else
            result += c;
    }
    return result;
}
