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
#include "dbreconnect.h"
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

namespace {
// Drops the characters an XML document cannot hold (controls other than tab, line feed and
// carriage return, U+FFFE, U+FFFF, lone surrogates): one of them in a stored name would make
// every document that shows the name unreadable.
QString withoutXmlControls(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF)
            continue;
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
            continue;
        out += c;
    }
    return out;
}
} // namespace

QString Utility::escapeXML(QString text, bool upper)
{
    text = withoutXmlControls(text);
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
    text = withoutXmlControls(text);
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
    return showDBError(query.lastError(), query.lastQuery());
}

bool Utility::showDBError(const QSqlError& error, const QString& statement)
{
    if (error.type() == QSqlError::NoError) {
        // Failed without an error (the connection was not open): open it again, quietly.
        const QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
        if (db.isValid() && !db.isOpen())
            Db::reopenDefault();
        return false;
    }
    QApplication::restoreOverrideCursor();
    DialogSeam::warning(mainWidget(), error.driverText(), error.databaseText() + QLatin1Char('\n') + statement);
    if (statusBar)
        statusBar->showMessage(tr("Warning: Error occurred, please complete bug report"));
    // Open the connection again after any lost connection: "MySQL server has gone away" (a
    // restart, an idle connection dropped after wait_timeout) names neither word.
    const QString text = error.databaseText();
    const QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    if (text.contains(QLatin1String("Lost")) || text.contains(QLatin1String("Connection"))
        || (db.isValid() && Db::isConnectionLost(error, Db::driverOf(db))))
        Db::reopenDefault();
    return true;
}

TxResult Utility::transact(const std::function<bool(DbWork&)>& body)
{
    const TxResult result = Db::transact(body);
    showTxError(result);
    return result;
}

void Utility::showTxError(const TxResult& result)
{
    if (result.outcome != TxResult::Failed)
        return;
    if (!result.message.isEmpty() || !result.caption.isEmpty()) {
        QApplication::restoreOverrideCursor();
        DialogSeam::warning(mainWidget(), result.caption.isEmpty() ? QStringLiteral("Clinova") : result.caption,
                            result.message);
        return;
    }
    if (!showDBError(result.error, result.statement)) {
        // No error text at all: still tell the user that nothing was stored.
        QApplication::restoreOverrideCursor();
        DialogSeam::warning(mainWidget(), QStringLiteral("Clinova"), tr("The changes could not be stored."));
    }
}

QString Utility::numStr(double value, int decimals)
{
    return locale.toString(value, 'f', decimals);
}

double Utility::strNum(QString text, bool* ok)
{
    return locale.toDouble(text, ok);
}

QString Utility::rot13(const QString& text)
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
