// Client and patient attachments: real files copied into a temporary attachment folder and
// compared byte for byte, the rows on each dialect, the viewer as a real program that records
// its arguments, and the tools panel's checks.
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "attachmentmanager.h"
#include "beeper.h"
#include "clock.h"
#include "diaryfixture.h"
#include "filefaults.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace ClientDocFixture;
using namespace DiaryFixture;

namespace {
// A file that cannot be opened gives a marker text and not an empty array, so that the comparison
// for empty.bin cannot pass when the copy is missing.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// An existing file is truncated first, so tests may reuse a name in the shared source folder.
// Writing no bytes to a file that opens counts as success (0 == 0), which the empty attachment
// needs.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Random contents have no repeating pattern, so a copy with a block lost, repeated or out of place
// differs from its source.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// The list is found by its object name in the form. Renaming the widget there makes this return
// null, and the tests use the result without a check.
QTreeWidget* clientList(AttachmentManager& d)
{
    return d.findChild<QTreeWidget*>(QStringLiteral("clientListView"));
}

QTreeWidget* patientList(AttachmentManager& d)
{
    return d.findChild<QTreeWidget*>(QStringLiteral("patientListView"));
}

// Adds an attachment through the dialog: the kind, the file, the brief (invalid: cancelled).
void add(AttachmentManager& d, const QString& kind, const QString& file, const QVariant& brief = QString())
{
    // The answers are queued before the call, because newAttachment() asks its questions while it
    // runs. Their order must be the order of the questions. The default brief is an empty but
    // valid text, which is an answer and not a cancel.
    DialogSeam::queue(QVariantList{kind, file, brief});
    d.newAttachment();
}
} // namespace

// Each test starts its own database, calls prepare() and drives the dialog's slots directly, with
// the answers queued in DialogSeam. What was done is then read back from three places: the message
// history, the Attachments table and the files in the store.
class TestAttachments : public QObject
{
    Q_OBJECT
private:
    // Lives as long as the test object and is not emptied between tests. A test that waits for the
    // viewer's log therefore removes the old one first.
    QTemporaryDir sources;
    // The attachment folder: client files lie in 42/, patient files in 42/420/. It is emptied
    // before every test.
    QTemporaryDir store;

    // Call this after CLIENTDOC_START, since it writes to the database as well as to the settings.
    // It makes client 42 and patient 420 and selects both. The clock is fixed so that the stored
    // date can be compared as 2026-12-20.
    bool prepare()
    {
        Clock::set(QDateTime(QDate(2026, 12, 20), QTime(9, 0)));
        // The slash at the end is deliberate here, while other tests set the folder without one:
        // both forms have to lead to the same paths.
        settings->setValue(QStringLiteral("/Global/attachmentDir"), store.path() + QStringLiteral("/"));
        settings->setValue(QStringLiteral("/Admin/Initials"), QStringLiteral("JV"));
        utils->setDetails(42, 420);
        return addClient(42, QStringLiteral("Mr"), QStringLiteral("J"), QStringLiteral("Botha")) &&
               addPatient(420, 42, QStringLiteral("Rex"));
    }

private slots:
    void init()
    {
        DialogSeam::setScripted(true);
        DialogSeam::reset();
        Beeper::resetCount();
        // Copies left by an earlier test would make the dialog refuse the same name as already
        // existing. The folder itself goes too, so it has to be made again under the same path.
        QDir(store.path()).removeRecursively();
        QDir().mkpath(store.path());
    }
    void cleanup()
    {
        release();
        // Cleanup also runs after a failed or skipped test, so the fixed time cannot reach the
        // next one.
        Clock::reset();
    }

    void copies()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QVERIFY(prepare());
        // The sizes are the edge cases of copying in blocks: nothing at all, exactly 8192 bytes,
        // one byte more, and 1048576 bytes. The last name also holds a space.
        const QList<QPair<QString, QByteArray>> files{{"empty.bin", QByteArray()},
                                                      {"block.bin", randomBytes(8192)},
                                                      {"x.pdf", randomBytes(8193)},
                                                      {"big scan.jpg", randomBytes(1 << 20)}};
        AttachmentManager dialog;
        QCOMPARE(clientList(dialog)->topLevelItemCount(), 0); // the form's placeholder row is gone
        for (const auto& f : files) {
            const QString source = sources.filePath(f.first);
            QVERIFY(writeFile(source, f.second));
            add(dialog, QStringLiteral("&Client"), source, QStringLiteral("brief ") + f.first);
            // Three entries are the three questions (kind, file, brief). A fourth would be an
            // error message, and its text is then printed.
            QVERIFY2(DialogSeam::history().size() == 3, qPrintable(DialogSeam::last().text));
            QCOMPARE(fileBytes(store.filePath(QStringLiteral("42/") + f.first)), f.second);
            // Without this the count of three would hold for the first file only.
            DialogSeam::clearHistory();
        }
        // A client attachment is stored with patient number 0, which is what tells it from a
        // patient's row of the same account.
        QCOMPARE(count(QStringLiteral("Attachments"), QStringLiteral("AccountNumber = 42 AND PetNumber = 0")), 4);
        QCOMPARE(clientList(dialog)->topLevelItemCount(), 4);
        // Adding rows selects none of them; 0 stands for no list chosen.
        QCOMPARE(dialog.selectedList, 0);
        QCOMPARE(value(QStringLiteral("SELECT MyDate FROM Attachments WHERE Attachment = 'x.pdf'")).toString(),
                 QStringLiteral("2026-12-20"));
        QCOMPARE(value(QStringLiteral("SELECT Vet FROM Attachments WHERE Attachment = 'x.pdf'")).toString(), QStringLiteral("JV"));

        // The same file as a patient attachment is accepted; as a client one again it is not.
        add(dialog, QStringLiteral("&Patient"), sources.filePath("x.pdf"), QVariant());
        // A patient's copy goes one folder deeper than the client's, so the same file name can be
        // used once in each without overwriting.
        QCOMPARE(fileBytes(store.filePath("42/420/x.pdf")), files[2].second);
        // Cancelling the brief does not cancel the attachment: the row is made, with an empty
        // brief.
        QCOMPARE(patientList(dialog)->topLevelItemCount(), 1);
        QCOMPARE(patientList(dialog)->topLevelItem(0)->text(1), QString()); // cancelled brief
        QCOMPARE(patientList(dialog)->topLevelItem(0)->text(2), QStringLiteral("420"));
        DialogSeam::clearHistory();
        Beeper::resetCount();
        add(dialog, QStringLiteral("&Client"), sources.filePath("x.pdf"));
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("New Attachment"));
        QCOMPARE(DialogSeam::last().text, QStringLiteral("Aborted, Client attachment x.pdf already exists"));
        QCOMPARE(Beeper::count(), 1);
        // Still the four client rows and the one patient row, so the refused duplicate added
        // nothing.
        QCOMPARE(count(QStringLiteral("Attachments")), 5);

        // No file chosen; a patient attachment without a patient.
        DialogSeam::queue(QVariantList{QStringLiteral("&Client"), QString()});
        // An empty file name is what a cancelled file dialog gives. No brief is queued, as the
        // call ends before that question.
        dialog.newAttachment();
        QCOMPARE(DialogSeam::last().text, QStringLiteral("Aborted, no attachment chosen"));
        // Patient -1 means that none is selected. Only the kind is queued below, because the
        // refusal comes before a file is asked for.
        utils->setDetails(42, -1);
        DialogSeam::queue(QStringLiteral("&Patient"));
        dialog.newAttachment();
        QCOMPARE(DialogSeam::last().text, QStringLiteral("You have not selected a valid client or patient."));
        QCOMPARE(count(QStringLiteral("Attachments")), 5);
    }

    // Checks that an attachment that fails leaves neither a row nor a copy behind, whichever step
    // fails: making the copy, reading the source or storing the row. One dialog is used throughout
    // while the settings and the database change under it.
    void failures()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QVERIFY(prepare());
        const QString source = sources.filePath("note.txt");
        QVERIFY(writeFile(source, "note"));

        // A folder that does not exist: no row, no file, no folder made.
        settings->setValue(QStringLiteral("/Global/attachmentDir"), store.filePath("missing"));
        AttachmentManager dialog;
        add(dialog, QStringLiteral("&Client"), source);
        QCOMPARE(DialogSeam::last().text, QStringLiteral("Aborted, could not create copy, check installation"));
        QVERIFY(!QFileInfo::exists(store.filePath("missing")));
        QCOMPARE(count(QStringLiteral("Attachments")), 0);

        // An unreadable source.
        settings->setValue(QStringLiteral("/Global/attachmentDir"), store.path());
        // This source was never written, and the attachment folder is valid again, so only the
        // source can be the reason for the refusal.
        add(dialog, QStringLiteral("&Client"), sources.filePath("gone.txt"));
        QCOMPARE(DialogSeam::last().text, QStringLiteral("Aborted, attachment not found or readable"));

        // The row cannot be stored: the copy goes too, so a second try is not refused.
        QVERIFY(run(QStringLiteral("DROP TABLE Attachments")));
        add(dialog, QStringLiteral("&Client"), source);
        // Reaching this message means that the copy had been made. It also shows that the dialog
        // uses the folder set after it was created; with the missing one it would have stopped at
        // the copy.
        QCOMPARE(DialogSeam::last().text, QStringLiteral("Failed: Contact support issue #9"));
        QVERIFY(!QFileInfo::exists(store.filePath("42/note.txt")));
    }

    void rows_data() { addDialectRows(); }
    // Runs on each dialect with an apostrophe in the file name and an apostrophe and a backslash
    // in the brief. Text pasted into the SQL without escaping would break the statement or change
    // the value, and the dialects treat a backslash differently.
    void rows()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(prepare());
        const QString source = sources.filePath("O'Neill letter.pdf");
        QVERIFY(writeFile(source, "letter"));
        AttachmentManager dialog;
        add(dialog, QStringLiteral("&Client"), source, QStringLiteral("Referral from Dr O'Neill \\ 2"));
        QCOMPARE(DialogSeam::history().size(), 3);
        // Another client's row of the same date, brief, vet and name.
        QVERIFY(addClient(43, QStringLiteral("Ms"), QStringLiteral("A"), QStringLiteral("Other")));
        // At this point the table holds one row, so the statement makes one twin that differs only
        // in its account. A delete that matched on date, brief, vet and name alone would remove
        // both.
        QVERIFY(run(QStringLiteral("INSERT INTO Attachments (MyDate, AccountNumber, PetNumber, Brief, Vet, Attachment) "
                                   "SELECT MyDate, 43, PetNumber, Brief, Vet, Attachment FROM Attachments")));
        // The twin was inserted behind the dialog's back, so the list is read again. It must still
        // show one row, that of client 42.
        dialog.refresh();
        QTreeWidget* list = clientList(dialog);
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("2026-12-20"));
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("Referral from Dr O'Neill \\ 2"));
        // The client list has the file name in column 3. In the patient list column 2 holds the
        // patient's number, and the name is in column 4.
        QCOMPARE(list->topLevelItem(0)->text(3), QStringLiteral("O'Neill letter.pdf"));

        // Open and Delete need a click first.
        dialog.deleteAttachment();
        QCOMPARE(DialogSeam::last().text, QStringLiteral("No attachment selected to delete"));
        dialog.openAttachment();
        QCOMPARE(DialogSeam::last().text, QStringLiteral("No attachment selected to open"));

        // Making an item current from code does not emit the click signal, so the click's slot is
        // called by hand on the next line.
        list->setCurrentItem(list->topLevelItem(0));
        dialog.clientItemClicked();
        DialogSeam::queue(QStringLiteral("Cancel"));
        dialog.deleteAttachment();
        QCOMPARE(DialogSeam::last().text, QStringLiteral("Operation cancelled"));
        // Both rows are still there, 42's and its twin. The cancel keeps the selection too: the
        // next delete works without another click.
        QCOMPARE(count(QStringLiteral("Attachments")), 2);

        DialogSeam::clearHistory();
        DialogSeam::queue(QStringLiteral("Ok"));
        dialog.deleteAttachment();
        // The only entry is the confirmation itself, so the deletion reported no error.
        QCOMPARE(DialogSeam::history().size(), 1);
        QCOMPARE(DialogSeam::last().text, QStringLiteral("Confirm that you will remove Client attachment O'Neill letter.pdf"));
        QCOMPARE(count(QStringLiteral("Attachments"), QStringLiteral("AccountNumber = 42")), 0);
        QCOMPARE(count(QStringLiteral("Attachments"), QStringLiteral("AccountNumber = 43")), 1);
        QVERIFY(!QFileInfo::exists(store.filePath("42/O'Neill letter.pdf")));
        QCOMPARE(list->topLevelItemCount(), 0);
        // Deleting clears the selection, so another Delete or Open cannot act on a row that is
        // gone.
        QCOMPARE(dialog.selectedList, 0);

        // A patient attachment whose file is already gone: the row goes without a message.
        add(dialog, QStringLiteral("&Patient"), source, QStringLiteral("x"));
        QVERIFY(QFile::remove(store.filePath("42/420/O'Neill letter.pdf")));
        patientList(dialog)->setCurrentItem(patientList(dialog)->topLevelItem(0));
        dialog.patientItemClicked();
        DialogSeam::clearHistory();
        DialogSeam::queue(QStringLiteral("Ok"));
        dialog.deleteAttachment();
        // One entry again: a file that is missing already is no error, otherwise such a row could
        // never be removed from the list.
        QCOMPARE(DialogSeam::history().size(), 1);
        QCOMPARE(DialogSeam::last().text, QStringLiteral("Confirm that you will remove Patient attachment O'Neill letter.pdf"));
        QCOMPARE(count(QStringLiteral("Attachments"), QStringLiteral("AccountNumber = 42")), 0);
    }

    void viewer_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("warned");
        QTest::newRow("ok") << "viewer.sh" << 0 << false;
        // The viewer runs on its own: the station does not wait for its exit status.
        QTest::newRow("exit 1") << "viewer.sh" << 1 << false;
        QTest::newRow("missing") << "no-such-viewer" << 0 << true;
    }
    // Opens an attachment with a real program and checks two things: whether a warning appears,
    // which depends on the program starting and not on its exit status, and that the path arrives
    // as one argument.
    void viewer()
    {
        QFETCH(QString, program);
        QFETCH(int, exitCode);
        QFETCH(bool, warned);
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QVERIFY(prepare());
        const QString log = sources.filePath("viewer.log");
        QFile::remove(log);
        // The viewer inherits the environment of this process, so these variables must be set
        // before the attachment is opened.
        qputenv("VIEWER_LOG", log.toLocal8Bit());
        qputenv("VIEWER_EXIT", QByteArray::number(exitCode));
        settings->setValue(QStringLiteral("/Global/viewApp"), TestSupport::sourcePath(QStringLiteral("tests/diary/") + program));
        // A shell would split this name at the spaces, end the command at the semicolon and run
        // the part in brackets. The log can only match if the name reaches the program without
        // passing through one.
        const QString source = sources.filePath("my scan; $(rm -rf x).pdf");
        QVERIFY(writeFile(source, "scan"));
        AttachmentManager dialog;
        add(dialog, QStringLiteral("&Client"), source);
        clientList(dialog)->setCurrentItem(clientList(dialog)->topLevelItem(0));
        dialog.clientItemClicked();
        DialogSeam::clearHistory();
        dialog.openAttachment();
        QCOMPARE(!DialogSeam::history().isEmpty(), warned);
        if (warned) {
            QCOMPARE(DialogSeam::last().caption, QStringLiteral("Clinova Attachment Viewer"));
            QCOMPARE(DialogSeam::last().text, QStringLiteral("Failed to execute attachment viewer, check installation"));
        }
        if (program == QLatin1String("viewer.sh")) {
            const QString path = store.path() + QStringLiteral("/42/my scan; $(rm -rf x).pdf");
            // The viewer runs on its own and writes its log some time after openAttachment() has
            // returned, so the log is polled for up to 10 seconds.
            QTRY_COMPARE_WITH_TIMEOUT(QString::fromLocal8Bit(fileBytes(log)), QStringLiteral("1\n") + path + QLatin1Char('\n'), 10000);
            // The log equals this path, so the check holds for the viewer's argument: the slash at
            // the end of the folder setting was not doubled.
            QVERIFY(!path.contains(QLatin1String("//")));
        }
    }

    void viewerThatNeverEnds()
    {
        // A viewer that stays open (here: sleeps): opening returns at once, the station never
        // waits on it.
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QVERIFY(prepare());
        const QString log = sources.filePath("viewer.log");
        QFile::remove(log);
        qputenv("VIEWER_LOG", log.toLocal8Bit());
        qputenv("VIEWER_SLEEP", "60");
        settings->setValue(QStringLiteral("/Global/viewApp"), TestSupport::sourcePath(QStringLiteral("tests/diary/sleepingviewer.sh")));
        const QString source = sources.filePath("scan.pdf");
        QVERIFY(writeFile(source, "scan"));
        AttachmentManager dialog;
        add(dialog, QStringLiteral("&Client"), source);
        clientList(dialog)->setCurrentItem(clientList(dialog)->topLevelItem(0));
        dialog.clientItemClicked();
        DialogSeam::clearHistory();
        QElapsedTimer took;
        took.start();
        dialog.openAttachment();
        const qint64 ms = took.elapsed();
        qInfo("open with a viewer that sleeps 60 s: returned after %lld ms", ms);
        // Waiting for the viewer would take its 60 seconds. Half of that tells the two cases apart
        // and leaves room for a slow machine.
        QVERIFY2(ms < 30000, qPrintable(QString::number(ms)));
        QVERIFY(DialogSeam::history().isEmpty());
        // The viewer got the file and is still running; the test ends it by its id.
        QTRY_VERIFY_WITH_TIMEOUT(fileBytes(log).split('\n').size() >= 3, 10000);
        // The log is the process id and the path, each ended by a newline. Splitting gives three
        // parts, the last one empty, so three parts mean that both lines are complete.
        const QList<QByteArray> lines = fileBytes(log).split('\n');
        QCOMPARE(QString::fromLocal8Bit(lines.at(1)), store.path() + QStringLiteral("/42/scan.pdf"));
        const pid_t pid = pid_t(lines.at(0).toLongLong());
        // Must come before the kill calls: text that is no number reads as 0, and kill with 0
        // signals the test's whole process group.
        QVERIFY(pid > 0);
        // Signal 0 sends nothing and only tells whether the process exists.
        QCOMPARE(::kill(pid, 0), 0);
        ::kill(pid, SIGTERM);
        // Viewers started by later tests would inherit the variable.
        qunsetenv("VIEWER_SLEEP");
    }

    void onlyRegularFilesAreAttached_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << "fifo";
        QTest::newRow("/dev/zero") << "zero";
        QTest::newRow("folder") << "folder";
    }
    void onlyRegularFilesAreAttached()
    {
        // A pipe, a device or a folder chosen in the file dialog: refused with the limit stated,
        // before anything is read; no row, no copy. The attachment folder lies on a small file
        // system where one can be mounted, so that a copy of /dev/zero could not fill a disk.
        QFETCH(QString, kind);
        FileFaults::SmallFileSystem disk(1024);
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QVERIFY(prepare());
        // Without the small file system only the /dev/zero case is skipped, since only that source
        // never ends. The pipe and the folder are tested in the ordinary store.
        if (disk.valid())
            settings->setValue(QStringLiteral("/Global/attachmentDir"), disk.path());
        else if (kind == QLatin1String("zero"))
            QSKIP("a tmpfs cannot be mounted here (needs root)");
        const QString base = disk.valid() ? disk.path() : store.path();
        QString source;
        QThread* unblock = nullptr;
        QSemaphore added;
        if (kind == QLatin1String("fifo")) {
            source = sources.filePath(QStringLiteral("pipe.pdf"));
            QFile::remove(source);
            QVERIFY(FileFaults::makeFifo(source));
            // Should the copy open the pipe and wait, a writer comes after a minute so that
            // the test ends (and fails) instead of hanging; otherwise it is let go at once.
            unblock = QThread::create([source, &added] {
                // Waits until the semaphore is released after add(), or for a minute at most.
                added.tryAcquire(1, 60000);
                // Opening without blocking fails at once when nobody reads the pipe, so this
                // thread cannot hang. If the copy is waiting, the open succeeds, and the close
                // that follows gives it the end of the file.
                const int fd = ::open(QFile::encodeName(source).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            });
            unblock->start();
        } else if (kind == QLatin1String("zero")) {
            source = QStringLiteral("/dev/zero");
        } else {
            // A folder with the ending of a document: the refusal has to come from what the file
            // is, not from its name.
            source = sources.filePath(QStringLiteral("folder.pdf"));
            QVERIFY(QDir().mkpath(source));
        }
        AttachmentManager dialog;
        QElapsedTimer took;
        took.start();
        add(dialog, QStringLiteral("&Client"), source);
        const qint64 ms = took.elapsed();
        // Releasing before the wait below lets the thread finish now; without it every run of the
        // pipe case would take the full minute.
        added.release();
        if (unblock) {
            // A QThread must not be deleted while it runs, and the thread uses the semaphore of
            // this function, so it has to end first.
            unblock->wait();
            delete unblock;
        }
        qInfo("attach %s: %lld ms", qPrintable(kind), ms);
        // The limit lies below the minute after which a waiting copy is set free, so such a copy
        // fails here.
        QVERIFY2(ms < 30000, qPrintable(QString::number(ms)));
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("New Attachment"));
        QCOMPARE(DialogSeam::last().text, QStringLiteral("Aborted, only a regular file of at most 256 MB can be attached"));
        QCOMPARE(count(QStringLiteral("Attachments")), 0);
        // Hidden and system entries are included so that a partial copy under a dotted name, or a
        // copied pipe, would be counted as well. A folder that was never made gives an empty list
        // and passes.
        QCOMPARE(QDir(base + QStringLiteral("/42")).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 0);
        QFile::remove(sources.filePath(QStringLiteral("pipe.pdf")));
    }

    void noClientAndUnusableNames()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QVERIFY(prepare());
        const QString source = sources.filePath("note.txt");
        QVERIFY(writeFile(source, "note"));
        AttachmentManager dialog;

        // A client attachment without a current client (or the cash-sale client): warned as
        // for a patient, no folder "-1", no row.
        for (int account : {-1, 1}) {
            utils->setDetails(account, -1);
            DialogSeam::reset(); // the answers not asked for are dropped
            add(dialog, QStringLiteral("&Client"), source);
            QCOMPARE(DialogSeam::last().caption, QStringLiteral("New Attachment"));
            QCOMPARE(DialogSeam::last().text, QStringLiteral("You have not selected a valid client or patient."));
            // The folder would be named after the account, so -1 or 1 must not appear in the
            // store.
            QVERIFY(!QFileInfo::exists(store.filePath(QString::number(account))));
        }
        QCOMPARE(count(QStringLiteral("Attachments")), 0);

        // A file whose name holds a backslash (legal here) would be listed but could never be
        // opened or deleted: refused before anything is copied.
        utils->setDetails(42, 420);
        // The doubled backslash is one character in the real name, lab\result.pdf. On Linux that
        // is a single file, not a folder and a file.
        const QString odd = sources.filePath(QStringLiteral("lab\\result.pdf"));
        QVERIFY(writeFile(odd, "lab"));
        DialogSeam::reset();
        Beeper::resetCount();
        add(dialog, QStringLiteral("&Patient"), odd);
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("New Attachment"));
        QCOMPARE(DialogSeam::last().text,
                 QStringLiteral("Aborted, the name lab\\result.pdf cannot be used in the attachment folder; rename the file first"));
        QCOMPARE(Beeper::count(), 1);
        QCOMPARE(count(QStringLiteral("Attachments")), 0);
        QVERIFY(!QFileInfo::exists(store.filePath(QStringLiteral("42/420/lab\\result.pdf"))));
        // Every name the dialog lists can be opened and deleted.
        add(dialog, QStringLiteral("&Patient"), source);
        QCOMPARE(patientList(dialog)->topLevelItemCount(), 1);
        // Column 4 of the patient list is the stored file name, the value that opening and
        // deleting start from.
        QVERIFY(AttachmentManager::safeName(patientList(dialog)->topLevelItem(0)->text(4)));
    }

    // Covers a row whose name leads out of its client's folder: neither the viewer nor the
    // deletion may follow it. The rule for names itself is checked at the end.
    void unsafeNames()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QVERIFY(prepare());
        const QString log = sources.filePath("viewer.log");
        QFile::remove(log);
        qputenv("VIEWER_LOG", log.toLocal8Bit());
        settings->setValue(QStringLiteral("/Global/viewApp"), TestSupport::sourcePath(QStringLiteral("tests/diary/viewer.sh")));
        // Seen from the client's folder 42/, the name ../x is this file. It really exists, so a
        // refusal cannot be mistaken for a file not found.
        QVERIFY(writeFile(store.filePath("x"), "outside"));
        // The row is written with SQL because a file picked in the dialog is stored under its bare
        // name. It must be there before the dialog is made, which lists it at once.
        QVERIFY(run(QStringLiteral("INSERT INTO Attachments (MyDate, AccountNumber, PetNumber, Brief, Vet, Attachment) "
                                   "VALUES ('2026-12-20', 42, 0, '', '', '../x')")));
        AttachmentManager dialog;
        clientList(dialog)->setCurrentItem(clientList(dialog)->topLevelItem(0));
        dialog.clientItemClicked();
        dialog.openAttachment();
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("Open Attachment"));
        QVERIFY(DialogSeam::last().text.contains(QLatin1String("../x")));
        QVERIFY(!QFileInfo::exists(log));
        // The answer is ready in case the deletion asks for confirmation, so that the file is not
        // spared merely by a missing Ok.
        DialogSeam::queue(QStringLiteral("Ok"));
        dialog.deleteAttachment();
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("Delete Attachment"));
        QVERIFY(QFileInfo::exists(store.filePath("x")));
        settings->remove(QStringLiteral("/Global/viewApp"));
        QCOMPARE(AttachmentManager::viewer(), QStringLiteral("xdg-open")); // the desktop's opener
        // Refused are the names of the folder itself and its parent, an empty name, and names with
        // either kind of slash.
        for (const char* name : {"../x", "..", ".", "a/b", "a\\b", ""})
            QVERIFY2(!AttachmentManager::safeName(QString::fromLatin1(name)), name);
        // Two dots inside a longer name are harmless, so a plain search for them would refuse too
        // much.
        QVERIFY(AttachmentManager::safeName(QStringLiteral("a..b.pdf")));
    }

    void toolsPanel()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QVERIFY(prepare());
        settings->remove(QStringLiteral("/Global/attachmentDir"));
        // Client 42 is selected at this point, so the message can only come from the missing
        // folder setting.
        utils->attachments();
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("Clinova Error"));
        QCOMPARE(DialogSeam::last().text, QStringLiteral("Attachment folder not configured."));
        settings->setValue(QStringLiteral("/Global/attachmentDir"), store.path());
        for (int account : {-1, 1}) {
            utils->setDetails(account, -1);
            utils->attachments();
            QCOMPARE(DialogSeam::last().text, QStringLiteral("You have not selected a valid client or patient."));
        }
        utils->setDetails(42, 420);
        DialogSeam::clearHistory();
        utils->attachments();
        // A single entry of the kind dialog means that the attachment window opened and that no
        // warning came before it.
        QCOMPARE(DialogSeam::history().size(), 1);
        QCOMPARE(DialogSeam::last().kind, QStringLiteral("dialog"));
    }
};

CLINOVA_TEST_MAIN(TestAttachments)
#include "tst_attachments.moc"
