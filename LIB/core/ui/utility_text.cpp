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
#include "storedtext.h"
#include "xmltext.h"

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


QString Utility::escapeXML(QString text, bool upper)
{
    text = XmlText::withoutControls(text);
    if (upper)
        text = text.toUpper();
    if (!Qt::mightBeRichText(text))
        return escapeText(text);
    return XmlText::escapeMarkup(std::move(text));
}

QString Utility::escapeText(QString text, bool upper)
{
    return XmlText::escapeText(std::move(text), upper);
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
    return Db::rot13(text);
}
