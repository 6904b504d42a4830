#include "hmrcfile.h"

#include <QDebug>
#include <QDir>
#include <QSettings>

#include "dialogseam.h"
#include "utility.h"

bool HmrcFile::enabled()
{
    QSettings* store = Utility::store();
    return store && store->value(QStringLiteral("/Global/HMRC"), false).toBool();
}

QString HmrcFile::path(const QString& prefix, const QDate& day)
{
    return QDir::homePath() + QStringLiteral("/Documents/") + prefix + day.toString(QStringLiteral("yyyy_MM_"))
        + QString::number(day.daysInMonth()) + QStringLiteral(".csv");
}

bool HmrcFile::open(const QString& prefix, const QDate& day)
{
    m_file.setFileName(path(prefix, day));
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return true;
    DialogSeam::warning(Utility::mainWidget(), QStringLiteral("File Create Error"), m_file.fileName());
    qDebug("UK TAX EXPORT Failed");
    return false;
}

void HmrcFile::write(const QString& text)
{
    if (!m_file.isOpen())
        return;
    const QByteArray bytes = text.toUtf8();
    const bool written = m_file.write(bytes) == bytes.size();
    m_file.close();
    if (!written) {
        // A short write (a full disk) leaves a cut file: said as a failed open is.
        DialogSeam::warning(Utility::mainWidget(), QStringLiteral("File Create Error"), m_file.fileName());
        qDebug("UK TAX EXPORT Failed");
    }
}
