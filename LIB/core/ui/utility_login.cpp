// Operator log-on and the administrator override: the prompts. The reads of the Operators and
// Permissions tables are OperatorLogOn's (operatorlogon.h).
#include "utility.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QRegularExpression>
#include <QSettings>

#include "codehash.h"
#include "dialogseam.h"
#include "operatorlogon.h"
#include "sqlitebusy.h"

// Asks for an operator's code, matches it through findOperator() and keeps the outcome as session
// state: login, loginKey and the initials in the settings. validateLoginId() sets that state, and
// rights() then looks up permissions for whatever name stands in login. adminOverride() uses the
// same lookup but leaves the session state untouched, so the current operator stays logged on.
bool Utility::findOperator(const QString& code, QString* name, QString* initials)
{
    return OperatorLogOn::findOperator(code, name, initials);
}

// Returns 0 after a log-on, 1 for a blank or unknown code and 2 when the prompt is cancelled.
int Utility::validateLoginId()
{
    poleDisplay(tr("Till Closed"), QStringLiteral("Clinova ") + QStringLiteral("4.20"));
    if (!statusBar) {
        if (QMainWindow* window = qobject_cast<QMainWindow*>(mainWidget()))
            statusBar = window->statusBar();
    }
    // Reset before the prompt, so that a cancelled or failed log-on does not leave the previous
    // operator active.
    login = QStringLiteral("noone");
    loginKey = QStringLiteral("noone");
    SqliteBusy::setOperator(QString());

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
    // The key is a form of the name fit for table and file names: "Mary-Ann Lee" gives
    // "Mary_Ann_Lee", while login keeps the name as stored.
    QString key = escapeXML(login.trimmed(), false);
    for (const QChar c : {QLatin1Char(' '), QLatin1Char('.'), QLatin1Char(';'), QLatin1Char('&'), QLatin1Char('-'),
                          QLatin1Char('+')})
        key.replace(c, QLatin1Char('_'));
    // Table and file names take nothing else.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_]"));
    key.replace(unsafe, QStringLiteral("_"));
    loginKey = key;
    // A station that keeps a shared SQLite file locked is named by its operator in the others'
    // message (sqlitebusy.h).
    SqliteBusy::setOperator(login);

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
    // Without a settings store the initials are empty.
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
    // A valid code is not enough: it must belong to the operator named exactly "admin", in lower
    // case.
    return name == QLatin1String("admin");
}

QStringList Utility::rights(const QString& rightsClass, bool* ok)
{
    return OperatorLogOn::rights(getLogin(), rightsClass, ok);
}
