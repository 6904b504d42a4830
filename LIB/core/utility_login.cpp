// Operator log-on and the administrator override.
//
// Operators.id holds each operator's code as a salted hash (codehash.h); the typed code is
// verified against the stored hashes and never written into a statement. A clear code left in
// an old database is accepted once and replaced by its hash.
#include "utility.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>

#include "codehash.h"
#include "dialogseam.h"

bool Utility::findOperator(const QString& code, QString* name, QString* initials)
{
    // A database not yet upgraded has no CodeTag: every hash is verified then.
    QSqlQuery query;
    bool tags = query.exec(QStringLiteral("SELECT Operator, Initials, id, CodeTag FROM Operators"));
    if (!tags && !query.exec(QStringLiteral("SELECT Operator, Initials, id FROM Operators")))
        return false;
    QStringList names;
    QStringList initialsOf;
    QList<CodeHash::Operator> operators;
    while (query.next()) {
        names << storedText(query.value(0));
        initialsOf << storedText(query.value(1));
        operators << CodeHash::Operator{storedText(query.value(2)), tags ? storedText(query.value(3)) : QString()};
    }
    const int match = CodeHash::findOperator(code, operators);
    if (match < 0)
        return false;
    if (name)
        *name = names.at(match);
    if (initials)
        *initials = initialsOf.at(match);
    const CodeHash::Operator& found = operators.at(match);
    // A clear code of an old database becomes a hash; an operator without a tag gets one, so
    // later log-ons need not verify every operator.
    const bool clear = !CodeHash::isHash(found.stored);
    if (clear || (tags && !CodeHash::tagBelongsTo(found.tag, found.stored))) {
        const QString hash = clear ? CodeHash::hash(code) : found.stored;
        const QString tag = tags ? CodeHash::tag(code, hash, CodeHash::databaseTagSalt(operators)) : QString();
        QSqlQuery upgrade;
        upgrade.prepare(tags ? QStringLiteral("UPDATE Operators SET id=?, CodeTag=? WHERE id=?")
                             : QStringLiteral("UPDATE Operators SET id=? WHERE id=?"));
        upgrade.addBindValue(hash);
        if (tags)
            upgrade.addBindValue(tag);
        upgrade.addBindValue(found.stored);
        if (!upgrade.exec())
            qWarning("Operator code of %s could not be stored as a hash: %s", qPrintable(names.at(match)),
                     qPrintable(upgrade.lastError().databaseText()));
    }
    return true;
}

int Utility::validateLoginId()
{
    poleDisplay(tr("Till Closed"), QStringLiteral("Clinova ") + QStringLiteral("4.20"));
    if (!statusBar) {
        if (QMainWindow* window = qobject_cast<QMainWindow*>(mainWidget()))
            statusBar = window->statusBar();
    }
    login = QStringLiteral("noone");
    loginKey = QStringLiteral("noone");

    bool ok = false;
    const QString code = DialogSeam::getText(nullptr, QStringLiteral("Clinova Login"), tr("Enter your user code"),
                                             QLineEdit::Password, QString(), &ok);
    if (!ok)
        return 2;
    if (CodeHash::isBlank(code))
        return 1;

    QString name;
    QString initials;
    if (!findOperator(code, &name, &initials))
        return 1;

    login = name;
    QString key = escapeXML(login.trimmed(), false);
    for (const QChar c : {QLatin1Char(' '), QLatin1Char('.'), QLatin1Char(';'), QLatin1Char('&'), QLatin1Char('-'),
                          QLatin1Char('+')})
        key.replace(c, QLatin1Char('_'));
    // Table and file names take nothing else.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_]"));
    key.replace(unsafe, QStringLiteral("_"));
    loginKey = key;

    if (QSettings* s = store())
        s->setValue(appGroup + QStringLiteral("Initials"), initials);
    return 0;
}

QString Utility::getLogin()
{
    return login;
}

QString Utility::getInitials()
{
    QSettings* s = store();
    return s ? s->value(appGroup + QStringLiteral("Initials"), QString()).toString() : QString();
}

bool Utility::adminOverride()
{
    bool ok = false;
    const QString code = DialogSeam::getText(nullptr, tr("Clinova Admin Override"), tr("Enter admin code"),
                                             QLineEdit::Password, QString(), &ok);
    if (!ok || CodeHash::isBlank(code))
        return false;
    QString name;
    if (!findOperator(code, &name, nullptr))
        return false;
    return name == QLatin1String("admin");
}

QStringList Utility::rights(const QString& rightsClass, bool* ok)
{
    const QString name = getLogin();
    QStringList found;
    QSqlQuery rows;
    rows.prepare(QStringLiteral("SELECT Operator, Class, Description FROM Permissions WHERE Class=? AND Operator=? ORDER BY keynum"));
    rows.addBindValue(notNull(rightsClass));
    rows.addBindValue(notNull(name));
    const bool ran = rows.exec();
    if (ok)
        *ok = ran;
    if (!ran)
        return found;
    while (rows.next()) {
        if (storedText(rows.value(0)) == name && storedText(rows.value(1)) == rightsClass)
            found << storedText(rows.value(2));
    }
    return found;
}
