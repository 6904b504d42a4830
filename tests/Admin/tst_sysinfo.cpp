// The clinic-details page on each dialect: both languages round-trip accents, apostrophes and
// backslashes; "&No" writes nothing; a tax rate outside 0 to 1 is refused before the question;
// the application object follows the stored details.
#include <QLineEdit>
#include <QStyle>
#include <QtTest>

#include "adminfixture.h"

using namespace AdminFixture;

// Edits the clinic details through the page and follows them to the SysInfo table, to the
// application object and to a second window opened afterwards. The texts exist once per language,
// the second in columns ending in _A, while the tax rates are shared by both. Saving runs through
// PushButton4_clicked, which checks the tax rate, asks for confirmation and then writes, so the
// tests queue an answer before calling it. The refusal tests compare with values read before the
// save.
class TestSysInfo : public QObject {
    Q_OBJECT

    static QList<QLineEdit*> textFields(Admin& w)
    {
        // The order matters: the round trip numbers the texts by position and later expects 0 in
        // ALINE1, 13 in Tax1Name and 15 in HandOver. A field added anywhere but at the end shifts
        // those numbers.
        return {w.ALINE1, w.ALINE2, w.ALINE3, w.ALINE4, w.ALINE5, w.ALINE6, w.ALINE7, w.InvFooter, w.InvFooter1, w.RecFooter,
            w.StatementFooter1, w.StatementFooter2, w.StatementFooter3, w.Tax1Name, w.Tax2Name, w.HandOver, w.label2LineEdit,
            w.label3LineEdit};
    }

private slots:
    void initTestCase_data() { addDialectRows(); }

    void roundTripBothLanguages_data()
    {
        QTest::addColumn<bool>("alternative");
        QTest::newRow("main") << false;
        QTest::newRow("second") << true;
    }
    void roundTripBothLanguages()
    {
        ADMIN_START(db);
        QFETCH(bool, alternative);
        const QString text = QStringLiteral("O'Brien & Söhne \\ €");
        auto w = window();
        if (alternative) {
            // setChecked does not emit clicked, so the handler is called by hand to switch the
            // page to the second language. This comes before the fields are filled, as the switch
            // loads that language's texts into them.
            w->alt_lang_tb->setChecked(true);
            w->alt_lang_tb_clicked();
        }
        const QList<QLineEdit*> fields = textFields(*w);
        // A different number on each text shows up a field saved to, or loaded from, another
        // field's column. ALINE1, for example, ends in 0 and ALINE2 in 1.
        for (int i = 0; i < fields.size(); ++i)
            fields.at(i)->setText(text + QString::number(i));
        w->Tax1->setText(QStringLiteral("0.125"));
        w->Tax2->setText(QStringLiteral("0.05"));
        script().answers = {QStringLiteral("&Yes")};
        w->PushButton4_clicked();
        // Comparing the whole list also proves that no error box came up besides the question.
        QCOMPARE(messages(), QStringList{QStringLiteral("Clinova Admin|Confirm that you wish to update the system information as shown ?")});

        const QString suffix = alternative ? QStringLiteral("_A") : QString();
        // The suffix picks the edited language's column: ALINE1 for main, ALINE1_A for second.
        QCOMPARE(Utility::storedText(value(QStringLiteral("SELECT ALINE1%1 FROM SysInfo").arg(suffix))), text + QStringLiteral("0"));
        // HandOver is field 15. Comparing UTF-8 bytes checks the encoding of the umlaut and the
        // euro sign, not just how the text looks.
        QCOMPARE(Utility::storedBytes(Utility::storedText(value(QStringLiteral("SELECT HandOverFooter%1 FROM SysInfo").arg(suffix)))),
            (text + QStringLiteral("15")).toUtf8());
        // The rates have no _A column, so the same two are checked whichever language was edited.
        QCOMPARE(value(QStringLiteral("SELECT Tax1 FROM SysInfo")).toDouble(), 0.125);
        QCOMPARE(value(QStringLiteral("SELECT Tax2 FROM SysInfo")).toDouble(), 0.05);
        // The other language's columns keep their texts.
        QVERIFY(Utility::storedText(value(QStringLiteral("SELECT ALINE1%1 FROM SysInfo").arg(alternative ? QString() : QStringLiteral("_A"))))
                != text + QStringLiteral("0"));

        // The application object read the details again.
        QCOMPARE(alternative ? utils->tax1NameAlt : utils->tax1Name, text + QStringLiteral("13"));
        QCOMPARE(utils->getTax1(), 0.125);
        // These are checked for the main language only, where the tax box on the page takes its
        // label from the tax name just saved.
        if (!alternative) {
            QCOMPARE(utils->aline1, text + QStringLiteral("0"));
            QCOMPARE(w->Tax1_checkBox->text(), text + QStringLiteral("13"));
            QVERIFY(w->Tax2_checkBox->isEnabled());
        }

        // A new window loads exactly what was stored.
        auto again = window();
        if (alternative) {
            again->alt_lang_tb->setChecked(true);
            again->alt_lang_tb_clicked();
        }
        const QList<QLineEdit*> loaded = textFields(*again);
        for (int i = 0; i < loaded.size(); ++i)
            QCOMPARE(loaded.at(i)->text(), text + QString::number(i));
        QCOMPARE(again->Tax1->text().toDouble(), 0.125);
    }

    // The installer's footers on the page as the window opens: each shows whole, from its first
    // letter (the longest showed "LEASE NOTE OUR NEW EMERGENCY..." cut at the left).
    void footersShowWhole()
    {
        ADMIN_START(db);
        // The texts are stored before the window opens, so they arrive through the page's normal
        // loading.
        QVERIFY(run(QStringLiteral("UPDATE SysInfo SET InvFooter1=?, StatementFooter2=?, StatementFooter3=?"),
                    {QStringLiteral("PLEASE NOTE OUR NEW EMERGENCY NUMBER is 000-000-0000"),
                     QStringLiteral("Any account at 60 days will be handed over for legal action."),
                     QStringLiteral("PLEASE NOTE OUR NEW EMERGENCY NUMBER IS 000-000-0000")}));
        auto w = window();
        w->alt_lang_tb_clicked();
        w->show();
        // Field widths are final only once the window is laid out and on screen, so measuring
        // waits for that.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Texts that do not fit are collected, so a failure lists them together instead of
        // stopping at the first.
        QStringList cut;
        for (QLineEdit* field : {w->InvFooter, w->InvFooter1, w->RecFooter, w->StatementFooter1, w->StatementFooter2,
                                 w->StatementFooter3, w->HandOver}) {
            // The room for text: the field less its frame and the line edit's margins of 2.
            const int frame = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field);
            // For example, a field 300 wide with a frame of 2 leaves 300 - 4 - 4 = 292 for the
            // text.
            const int room = field->width() - 2 * frame - 4;
            // Both conditions are needed. A line edit scrolls to keep its cursor in view and
            // setText leaves the cursor at the end, so a long text shows its tail unless the
            // cursor is put back to 0.
            if (field->cursorPosition() != 0 || field->fontMetrics().horizontalAdvance(field->text()) > room)
                cut << field->text();
        }
        QCOMPARE(cut, QStringList());
    }

    void answeredNo()
    {
        ADMIN_START(db);
        auto w = window();
        const QString before = Utility::storedText(value(QStringLiteral("SELECT ALINE1 FROM SysInfo")));
        w->ALINE1->setText(QStringLiteral("Changed"));
        script().answers = {QStringLiteral("&No")};
        w->PushButton4_clicked();
        QCOMPARE(messages().last(), QStringLiteral("Update System Information|Operation cancelled"));
        // After "&No" neither the table nor the application object may have taken the typed text.
        QCOMPARE(Utility::storedText(value(QStringLiteral("SELECT ALINE1 FROM SysInfo"))), before);
        QCOMPARE(utils->aline1, before);
    }

    void taxLevyRefused_data()
    {
        QTest::addColumn<QString>("levy");
        // One row for each way to fail: not a number, above 1 (a percentage typed in place of a
        // fraction) and below 0.
        QTest::newRow("words") << "fifteen";
        QTest::newRow("per cent") << "15";
        QTest::newRow("negative") << "-0.1";
    }
    void taxLevyRefused()
    {
        ADMIN_START(db);
        QFETCH(QString, levy);
        auto w = window();
        const double before = value(QStringLiteral("SELECT Tax1 FROM SysInfo")).toDouble();
        // A valid change goes along with the bad rate, to show that the refusal stops the whole
        // save and not just the tax column.
        w->ALINE1->setText(QStringLiteral("Changed"));
        w->Tax1->setText(levy);
        // "&Yes" is queued so that a save which did reach the question would go through and be
        // caught by the checks below.
        script().answers = {QStringLiteral("&Yes")};
        w->PushButton4_clicked();
        const QStringList shown = messages();
        // A single message means that the refusal came in place of the question, not after it.
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(QStringLiteral("Update System Information|The Tax Levy must be a number from 0 to 1")),
            qPrintable(shown.first()));
        QCOMPARE(value(QStringLiteral("SELECT Tax1 FROM SysInfo")).toDouble(), before);
        QVERIFY(Utility::storedText(value(QStringLiteral("SELECT ALINE1 FROM SysInfo"))) != QLatin1String("Changed"));
    }
};

CLINOVA_TEST_MAIN(TestSysInfo)
#include "tst_sysinfo.moc"
