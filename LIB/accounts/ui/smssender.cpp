/*
 * Sends one text message by running the configured program and waiting for its exit. Callers clean
 * the number first and skip an empty result; send() then encodes the text and builds the message
 * id. The settings are read again on each call, while the beeper is the only state kept between
 * calls.
 */
#include "smssender.h"

#include <QApplication>
#include <QSettings>
#include <QUrl>

#include "clock.h"
#include "database.h"
#include "outsideprogram.h"
#include "paths.h"
#include "setting.h"
#include "smsnumber.h"
#include "utility.h"

namespace {
std::function<void()>& beeper()
{
    static std::function<void()> b;
    return b;
}

} // namespace

QString SmsSender::numberColumn(const QString& driver)
{
    return SmsNumber::column(driver);
}

QString SmsSender::numberColumn()
{
    return SmsNumber::column();
}

QString SmsSender::cleanNumber(const QString& fromDatabase, const QString& prefix)
{
    QString number = fromDatabase;
    if (number.size() < shortestNumber)
        return QString();
    // The prefix goes in before blanks and dashes are removed: with "+27", "082 123-4567" becomes
    // "+2782 123-4567" and then "+27821234567".
    if (number.startsWith(QLatin1Char('0')))
        number = prefix + number.mid(1);
    number.remove(QLatin1Char(' '));
    number.remove(QLatin1Char('-'));
    return number;
}

QString SmsSender::cleanNumber(const QString& fromDatabase)
{
    return cleanNumber(fromDatabase, Setting::text(QStringLiteral("/Global/smsPrefix"), QStringLiteral("+27")));
}

QByteArray SmsSender::encode(const QString& text)
{
    return QUrl::toPercentEncoding(text);
}

QString SmsSender::messageId(const QDateTime& when, int key)
{
    // The two numbers are joined as text, not added: second 1700000000 with key 42 gives
    // "170000000042".
    return QString::number(when.toSecsSinceEpoch()) + QString::number(key);
}

QString SmsSender::program()
{
    const QString install = Paths::installDir(Utility::store());
    return Setting::text(QStringLiteral("/Global/smsApp"), Paths::join(install, QStringLiteral("android_pelmo.bat")));
}

bool SmsSender::send(const QString& number, const QString& text, int key)
{
    const QString install = Paths::installDir(Utility::store());
    const QString sender = program();
    const QStringList arguments{number, QString::fromLatin1(encode(text)), messageId(Clock::now(), key)};
    return OutsideProgram::run(sender, arguments, install, OutsideProgram::timeLimit()).ok();
}

void SmsSender::beep()
{
    // An empty std::function tests false, so the system beep is the default until setBeeper() is
    // called.
    if (beeper())
        beeper()();
    else
        QApplication::beep();
}

void SmsSender::setBeeper(std::function<void()> b)
{
    beeper() = std::move(b);
}
