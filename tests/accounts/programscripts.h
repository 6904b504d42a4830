// Outside programs for the tests of the SMS sender and the e-mail command: small shell
// scripts in a temporary folder. "record" appends its working folder, its argument count and
// each argument (one a line) to the file named by $CLINOVA_RECORD and exits with
// $CLINOVA_EXIT (default 0), or 1 when its first argument is $CLINOVA_FAIL_FOR; "hang"
// sleeps far past any test's limit; "crash" kills itself; "missing" names no file.
#ifndef PROGRAMSCRIPTS_H
#define PROGRAMSCRIPTS_H

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class ProgramScripts
{
public:
    ProgramScripts()
    {
        write(QStringLiteral("record"),
              "#!/bin/sh\n"
              "{ echo \"cwd=$(pwd)\"; echo \"argc=$#\"; for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done; echo end; }"
              " >> \"$CLINOVA_RECORD\"\n"
              "[ -n \"$CLINOVA_FAIL_FOR\" ] && [ \"$1\" = \"$CLINOVA_FAIL_FOR\" ] && exit 1\n"
              "exit \"${CLINOVA_EXIT:-0}\"\n");
        write(QStringLiteral("hang"), "#!/bin/sh\nexec sleep 60\n");
        write(QStringLiteral("crash"), "#!/bin/sh\nkill -9 $$\n");
        setExit(0);
        failFor(QString());
        qputenv("CLINOVA_RECORD", recordFile().toLocal8Bit());
        QFile::remove(recordFile());
    }

    QString path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    QString folder() const { return m_dir.path(); }
    QString recordFile() const { return path(QStringLiteral("calls.txt")); }
    static void setExit(int status) { qputenv("CLINOVA_EXIT", QByteArray::number(status)); }
    static void failFor(const QString& firstArgument) { qputenv("CLINOVA_FAIL_FOR", firstArgument.toUtf8()); }

    // Every recorded call: the working folder first, then the arguments.
    struct Call {
        QString folder;
        QStringList arguments;
    };
    QList<Call> calls() const
    {
        QList<Call> list;
        QFile file(recordFile());
        if (!file.open(QIODevice::ReadOnly))
            return list;
        Call call;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("cwd=")))
                call = Call{line.mid(4), {}};
            else if (line.startsWith(QLatin1String("arg=")))
                call.arguments << line.mid(4);
            else if (line == QLatin1String("end"))
                list << call;
        }
        return list;
    }
    void clear() const { QFile::remove(recordFile()); }

private:
    void write(const QString& name, const QByteArray& text)
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    QTemporaryDir m_dir;
};

#endif
