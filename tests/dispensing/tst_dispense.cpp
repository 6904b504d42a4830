// The dispense page on real widgets (offscreen) over each dialect: the new page, permissions,
// item lookup, the editor line, adding and removing lines, automatic procedures and remarks,
// and the stores (save, process, return, quote, cash sale), the pending invoice, Edit and
// pulling quotes. Dialogs are answered through the seam; the document engine and the label
// dialog are the real ones.
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSplitter>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>
#include <memory>

#include "clock.h"
#include "dbtransaction.h"
#include "dispensefixture.h"
#include "docprint.h"
#include "label.h"
#include "ovedit.h"
#include "ptypair.h"
#include "recordingserialport.h"
#include "serialport.h"

using ClientDocFixture::count;
using ClientDocFixture::run;
using ClientDocFixture::value;
using namespace DispenseFixture;

// Each test builds a fresh practice through start(), queues its dialog replies in the members
// below and then drives a real page. The seam takes the replies in order and counts what was
// shown, so a test can check both the outcome and which dialogs led to it. QtTest uses one object
// for all the tests, which is why init() has to reset these members.
class TestDispense : public QObject {
    Q_OBJECT

    QVariantList answers; // message boxes, in order (button text or index); then the escape button
    QVariantList texts; // input dialogs, in order; an invalid value is Cancel
    int preview = 1; // the invoice preview: 1 processed, 0 closed
    QString labelText; // typed into the Rx label (null: keep the proposed text)
    int labelAnswer = 1; // the label dialog: 1 Print, 0 Cancel
    int previews = 0;
    int labels = 0;
    // Starts at -1, so a test can tell "no preview was shown" from "the preview showed with no
    // remarks stored".
    int remarksAtPreview = -1; // stored remarks rows when the preview showed
    // Only ever set to true during a test. cleanup() checks it, so each test also proves that its
    // dialogs opened outside a transaction without having to say so.
    bool dialogInTransaction = false;
    // Holds the label printer's PDF output and is removed with the test object.
    QTemporaryDir out;

    // Installs one responder for every kind of dialog. It captures this, so replies queued after
    // start() are still seen, and a test may change preview or labelAnswer between two steps.
    void useSeam()
    {
        DialogSeam::setResponder([this](DialogSeam::Record& r) -> QVariant {
            // No dialog ever waits for the user while a write transaction holds its locks.
            if (Db::inTransaction(QSqlDatabase::database()))
                dialogInTransaction = true;
            if (r.kind == QLatin1String("dialog")) {
                // The object's real class decides the reply, not its caption. The stored remarks
                // are counted at this very moment because rxLabels has to know what was in the
                // database while the preview was open, which can't be found out afterwards.
                if (qobject_cast<DocPrint*>(r.object)) {
                    ++previews;
                    remarksAtPreview = count(QStringLiteral("InvoiceItem"), QStringLiteral("Category='Remarks'"));
                    return preview;
                }
                if (auto* label = qobject_cast<Label*>(r.object)) {
                    ++labels;
                    // Tests for null and not for empty, so a test could also type an empty label
                    // text; the null string set by init() leaves the proposed text alone.
                    if (!labelText.isNull())
                        label->TextEdit1->setPlainText(labelText);
                    return labelAnswer;
                }
                // Any other dialog is closed with 0, so an unexpected one neither blocks the run
                // nor confirms anything.
                return 0;
            }
            // An empty queue yields an invalid value, which stands for Escape. A test that forgets
            // an answer therefore gets the cautious outcome of a question and usually fails on its
            // next comparison instead of hanging.
            if (r.kind == QLatin1String("message"))
                return answers.isEmpty() ? QVariant() : answers.takeFirst();
            if (r.kind == QLatin1String("getText"))
                return texts.isEmpty() ? QVariant() : texts.takeFirst();
            return QVariant();
        });
    }

    // The hook that PRACTICE_ON calls. It returns false after printing the reason, so the macro's
    // check ends the test. The order matters: the database and utils come first, then the practice
    // rows, then the settings and login that the page works with.
    bool start(TestDb& db)
    {
        QString why;
        if (!ClientDocFixture::start(db, &why) || !practice()) {
            qWarning("%s", qPrintable(why));
            return false;
        }
        settings->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString()));
        settings->setValue(QStringLiteral("/InvoicePrinter/Preview"), QStringLiteral("ON"));
        // Gives each data row its own file name, so label output of one row does not overwrite
        // that of another.
        settings->setValue(QStringLiteral("/LabelPrinter/PrinterName"),
            out.filePath(QStringLiteral("label-%1.pdf").arg(QTest::currentDataTag())));
        // Set last, after the fixture has granted this login its rights. The clock is then fixed
        // at 12 June 2024, the date the tests expect on new lines.
        utils->login = vet();
        Clock::set(QDateTime(QDate(2024, 6, 12), QTime(10, 0)));
        useSeam();
        return true;
    }

    // Builds a page that is ready for use: checkPermissions() fills the category box and the
    // schedule filters from the current login. A test that grants more rights must do so before
    // this call, or call checkPermissions() again.
    std::unique_ptr<Dispense> page()
    {
        auto p = std::make_unique<Dispense>();
        p->checkPermissions();
        return p;
    }

    static QStringList itemTexts(Dispense& page)
    {
        QStringList texts;
        for (int i = 0; i < page.item_combo->count(); ++i)
            texts << page.item_combo->itemText(i);
        return texts;
    }

    // The stored lines of an invoice, one text per line, in MyNumber order.
    static QStringList storedLines(int invoice)
    {
        // Reads the rows straight from the table, not through the page, so the comparison doesn't
        // depend on the code under test. A failed query returns the database's error as the only
        // line, which then appears in the failed comparison.
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT Category,Code,Quantity,Price,Description,Discount,MyDate,PetNumber FROM InvoiceItem "
                                 "WHERE InvoiceNumber=? ORDER BY MyNumber"));
        q.addBindValue(invoice);
        QStringList lines;
        if (!q.exec())
            return {q.lastError().text()};
        while (q.next()) {
            const QVariant date = q.value(6);
            // Numbers are rendered with two decimals because the engines return them in different
            // forms, and a date may arrive as a QDate or as text of which the first ten characters
            // are the day. The result is one spelling for all dialects, for example "Goods G1 2.00
            // 45.00 DOG FOOD 5KG 0.00 2024-06-12 420".
            lines << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                         .arg(Utility::storedText(q.value(0)), Utility::storedText(q.value(1)),
                             QString::number(q.value(2).toDouble(), 'f', 2), QString::number(q.value(3).toDouble(), 'f', 2),
                             Utility::storedText(q.value(4)), QString::number(q.value(5).toDouble(), 'f', 2),
                             date.typeId() == QMetaType::QDate ? date.toDate().toString(Qt::ISODate) : date.toString().left(10))
                         .arg(q.value(7).toInt());
        }
        return lines;
    }

    // MAX over no rows is NULL, which converts to 0, so 0 means that the pet has nothing pending.
    // The account is not looked at.
    static int pendingOf(int pet)
    {
        return value(QStringLiteral("SELECT MAX(MyNumber) FROM Invoice WHERE PetNumber=? AND Status='P'"), {pet}).toInt();
    }

private slots:
    // Runs before each data row as well as each test. Without it an unused answer or a preview set
    // to 0 would leak into the next row and change its outcome.
    void init()
    {
        answers.clear();
        texts.clear();
        preview = 1;
        labelText = QString();
        labelAnswer = 1;
        previews = 0;
        labels = 0;
        remarksAtPreview = -1;
        dialogInTransaction = false;
    }
    // The transaction check comes here so that it covers the whole test body. The clock is put
    // back to keep the fixed date from reaching the next test.
    void cleanup()
    {
        QVERIFY(!dialogInTransaction);
        Clock::reset();
        // The pole port is owned by the test that installed it. It is deleted and cleared before
        // the fixture is released, so nothing keeps a pointer to a deleted port. The guard covers
        // a start that failed before utils existed.
        if (utils) {
            delete utils->polePort;
            utils->polePort = nullptr;
        }
        ClientDocFixture::release();
    }

    // ---- the page ----

    void newPage_data() { addDialectRows(); }
    // Checks the state of an untouched page, then the three ways of clearing it: clearAll(true)
    // with lines and notes, clearAll(false) for the editor line, and clearTheInvoice() for the
    // lines.
    void newPage()
    {
        PRACTICE_START(db);
        Dispense page;
        QCOMPARE(page.objectName(), QStringLiteral("DispenseGui"));
        QCOMPARE(page.list->columnCount(), 15);
        QList<int> widths;
        // Starts at column 2 because the widths of the first two are only held to a minimum below.
        // A width of 0 marks the columns that carry data for the store but are hidden from the
        // user.
        for (int c = 2; c < 15; ++c)
            widths << page.list->columnWidth(c);
        QCOMPARE(widths, QList<int>({180, 70, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        // The dispenser's initials (three letters) and a quantity with three decimals show whole
        // by default (30 and 35 pixels showed "A..." and "0...."); never narrower than that.
        QVERIFY(page.list->columnWidth(Dispense::VetColumn) >= 30);
        QVERIFY(page.list->columnWidth(Dispense::QtyColumn) >= 35);
        // Item views leave this margin on both sides of a cell's text, so the room for text is the
        // column width less twice the margin. Comparing with the plain width would pass although
        // the end of the text is replaced by dots.
        const int textMargin = page.list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, page.list) + 1;
        // "WWW" stands for the widest initials and "1000.000" for a long quantity. They are
        // measured in the list's own font, so the check holds whatever font the test machine uses.
        for (const auto& [column, text] : {std::pair<int, QString>{Dispense::VetColumn, QStringLiteral("WWW")},
                                           {Dispense::QtyColumn, QStringLiteral("999.875")},
                                           {Dispense::QtyColumn, QStringLiteral("1000.000")}})
            QVERIFY2(page.list->fontMetrics().horizontalAdvance(text)
                         <= page.list->columnWidth(column) - 2 * textMargin,
                     qPrintable(text));
        QCOMPARE(page.list->headerItem()->text(2), QStringLiteral("Description"));
        QCOMPARE(page.quantity_tf->text(), QStringLiteral("1"));
        QCOMPARE(page.total_lab->text(), QStringLiteral("0.00"));
        QCOMPARE(page.itemTotal_lab->text(), QStringLiteral("0.00"));
        QCOMPARE(page.price_tf->text(), QStringLiteral("0.00"));
        QVERIFY(page.sched_label->isHidden());
        QVERIFY(page.editor->isHidden());
        QVERIFY(page.tax1_tb->isChecked()); // VAT 14 %
        QVERIFY(!page.tax2_tb->isChecked()); // no second tax
        QVERIFY(!page.isBusy());
        QVERIFY(page.edit_pb->isHidden()); // nothing pending
        QCOMPARE(page.editedNumber, -1);
        QCOMPARE(page.add_pb->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
        QCOMPARE(page.save_pb->shortcut(), QKeySequence(QStringLiteral("F7")));
        QCOMPARE(page.item_combo->insertPolicy(), QComboBox::NoInsert);

        // "Clear All" answered "&No" changes nothing; "&Yes" clears.
        page.checkPermissions();
        // Lines, notes and a changed quantity are set together, so that a partial clear after the
        // "&No" answer would show in at least one of the comparisons.
        line(page, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Dog Food 5kg"), QStringLiteral("1"),
            QStringLiteral("22.50"));
        page.editor->setPlainText(QStringLiteral("Keep me"));
        page.quantity_tf->setText(QStringLiteral("3"));
        answers << QStringLiteral("&No");
        page.clearAll(true);
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("Clear All"));
        // "&No" is the first button.
        QCOMPARE(DialogSeam::last().buttons, QStringList({QStringLiteral("&No"), QStringLiteral("&Yes")}));
        QCOMPARE(page.list->topLevelItemCount(), 1);
        QCOMPARE(page.editor->toPlainText(), QStringLiteral("Keep me"));
        QCOMPARE(page.quantity_tf->text(), QStringLiteral("3"));
        QVERIFY(page.isBusy());
        // Unanswered (Escape), the question keeps everything too.
        page.clearAll(true);
        QCOMPARE(page.list->topLevelItemCount(), 1);
        // clearAll(false) resets the editor line and keeps the lines, with their total.
        answers << QStringLiteral("&Yes");
        // The total stays at 22.50 here: resetting the editor line must not reset the sum of the
        // lines that remain in the list.
        page.clearAll(false);
        QCOMPARE(page.editor->toPlainText(), QString());
        QCOMPARE(page.quantity_tf->text(), QStringLiteral("1"));
        QCOMPARE(page.list->topLevelItemCount(), 1);
        QCOMPARE(page.total_lab->text(), QStringLiteral("22.50"));
        page.editor->setPlainText(QStringLiteral("Keep me"));
        // clearTheInvoice removes the lines even when the notes stay.
        answers << QStringLiteral("&No");
        // The "&No" concerns the notes only. The lines go whatever the answer, which is the
        // difference from clearAll(true), where a "&No" keeps both.
        page.clearTheInvoice();
        QCOMPARE(page.list->topLevelItemCount(), 0);
        QCOMPARE(page.editor->toPlainText(), QStringLiteral("Keep me"));
        // The spy starts here so that the last recorded signal belongs to the final clear; false
        // means that the rest of the program is unlocked again.
        QSignalSpy lock(&page, &Dispense::guiLock);
        answers << QStringLiteral("&Yes");
        page.clearAll(true);
        QCOMPARE(page.editor->toPlainText(), QString());
        QVERIFY(!page.isBusy());
        QVERIFY(!lock.isEmpty());
        QCOMPARE(lock.last().at(0).toBool(), false);
        // The Clear button on an empty list clears without asking.
        DialogSeam::clearHistory();
        // An empty history proves that the question depends on there being lines, since the same
        // button asks about "Clear Invoice" a few steps further on.
        page.clear_pb->click();
        QCOMPARE(messages(), QStringList());
        // ... and asks with lines.
        line(page, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Dog Food 5kg"), QStringLiteral("1"),
            QStringLiteral("22.50"));
        answers << QStringLiteral("&No");
        page.clear_pb->click();
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("Clear Invoice"));
        QCOMPARE(page.list->topLevelItemCount(), 1);
    }

    // Uses SQLite alone because column widths live in the settings and do not touch the database.
    void widthsAndSplitter()
    {
        PRACTICE_ON(db, TestDb::SQLite);
        const QString group = utils->appGroup;
        {
            // The inner block destroys the first page before the split sizes are read, so they
            // only have to be written by the time the page closes. The second page then has to
            // start from what the first one left.
            Dispense page;
            page.resize(1000, 300);
            page.list->header()->resizeSection(6, 40); // a hidden column: nothing written
            QVERIFY(!settings->contains(group + QStringLiteral("DispenseVetWidth")));
            // Resizing a single visible column writes the widths of all four visible ones, so the
            // vet, quantity and amount keys are expected as well although only the description was
            // moved.
            page.list->header()->resizeSection(2, 222);
            QCOMPARE(settings->value(group + QStringLiteral("DispenseVetWidth")).toInt(), page.list->columnWidth(0));
            QCOMPARE(settings->value(group + QStringLiteral("DispenseQtyWidth")).toInt(), page.list->columnWidth(1));
            QCOMPARE(settings->value(group + QStringLiteral("DispenseDescriptionWidth")).toInt(), 222);
            QCOMPARE(settings->value(group + QStringLiteral("DispenseAmountWidth")).toInt(), 70);
            page.splitter2->setSizes({300, 600});
        }
        QVERIFY(settings->value(group + QStringLiteral("DispenseSplit0")).toInt() > 0);
        QVERIFY(settings->value(group + QStringLiteral("DispenseSplit1")).toInt() > 0);
        settings->setValue(group + QStringLiteral("DispenseSplit0"), 250);
        settings->setValue(group + QStringLiteral("DispenseSplit1"), 500);
        Dispense again;
        QCOMPARE(again.list->columnWidth(2), 222);
        // Only the number of panes is compared. The stored 250 and 500 are shared out over the
        // real window width, so the exact sizes would depend on the machine.
        QCOMPARE(again.splitter2->sizes().size(), 2);
    }

    // ---- permissions ----

    void permissions_data() { addDialectRows(); }
    // Grants rights whose texts are not all plain words or numbers, then checks what each one
    // opens: an entry in the category box, an enabled field or a schedule in a filter. Later it
    // changes the login and the tax rates and repeats checkPermissions(), because the page does
    // not follow such changes alone.
    void permissions()
    {
        PRACTICE_START(db);
        const QString login = QStringLiteral("D'Arcy");
        // "Tax Controls" and "Price Overide" enable fields and must not appear as categories. The
        // last text of each list shows what happens to an entry that is no known word or number:
        // it may be listed, but it must not become part of a statement.
        QVERIFY(rights(login,
            {QStringLiteral("Goods"), QStringLiteral("Tax Controls"), QStringLiteral("Medication"),
                QStringLiteral("Price Overide"), QStringLiteral("Goods; DROP TABLE Goods")},
            {QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1) OR (1=1")}));
        // A single row whose text is not a number. The filter then has to admit nothing, "AND
        // (1=0)", and not fall back to having no restriction at all.
        QVERIFY(right(login, QStringLiteral("Hospital Schedule"), QStringLiteral("x")));
        utils->login = login;
        Dispense page;
        page.checkPermissions();
        QStringList entries;
        for (int i = 0; i < page.category_combo->count(); ++i)
            entries << page.category_combo->itemText(i);
        QCOMPARE(entries,
            QStringList({QStringLiteral("Goods"), QStringLiteral("Medication"), QStringLiteral("Goods; DROP TABLE Goods")}));
        QVERIFY(page.price_tf->isEnabled());
        // The login was given no right to change discounts, while price and first tax are enabled
        // by theirs.
        QVERIFY(!page.discount_tf->isEnabled());
        QVERIFY(page.tax1_tb->isEnabled());
        QCOMPARE(page.tax1_tb->text(), QStringLiteral("VAT"));
        QVERIFY(!page.tax2_tb->isEnabled());
        QVERIFY(page.tax2_tb->isHidden()); // no second tax rate
        // Only 0, 2 and 3 arrive in the filter. The fourth schedule text is dropped whole; if it
        // were copied in, the condition would be true for every medicine.
        QCOMPARE(page.medicationFilter, QStringLiteral(" AND (Schedule=0 OR Schedule=2 OR Schedule=3)"));
        QCOMPARE(page.procFilter, QString());
        QCOMPARE(page.hospitalFilter, QStringLiteral(" AND (1=0)")); // rows, but none a schedule

        // A word naming no table reaches no statement: nothing found, no error.
        choose(page, QStringLiteral("Goods; DROP TABLE Goods"));
        enter(page, QStringLiteral("G1"));
        QCOMPARE(page.item_combo->count(), 0);
        QVERIFY(!page.validated);
        QCOMPARE(messages(), QStringList());
        // The fixture inserts eight rows into Goods, including the inactive and the unpriced one,
        // so the count shows that the table is still there and complete.
        QCOMPARE(count(QStringLiteral("Goods")), 8);
        // The schedules admit 2, not 5.
        choose(page, QStringLiteral("Medication"));
        enter(page, QStringLiteral("M1"));
        // M1 has schedule 2 and M5 schedule 5. With 0, 2 and 3 granted the first loads, while the
        // second is treated as not found and clears the item field.
        QVERIFY(page.validated);
        enter(page, QStringLiteral("M5"));
        QVERIFY(!page.validated);
        QCOMPARE(page.itemEdit->text(), QString());

        // Another log-on without rights: nothing to dispense, boxes and fields disabled.
        utils->login = QStringLiteral("nobody");
        page.checkPermissions();
        // The box must be emptied, not just left without additions, as it still held the three
        // entries of the previous login.
        QCOMPARE(page.category_combo->count(), 0);
        QVERIFY(!page.price_tf->isEnabled());
        QVERIFY(!page.tax1_tb->isEnabled());
        // A tax box is hidden by a zero rate and disabled by a missing right. Here the rate is 14
        // %, so the box stays visible with its name and only loses its use.
        QVERIFY(!page.tax1_tb->isHidden());
        QCOMPARE(page.tax1_tb->text(), QStringLiteral("VAT"));
        page.quantity_tf->setText(QStringLiteral("1"));
        // The quantity is valid, so the refusal comes from the missing rights and not from the
        // editor line.
        page.addItem();
        QCOMPARE(
            messages().last(), QStringLiteral("Dispense|You have no dispense privileges at all\nand may not dispense anything"));

        // Tax Controls with a first rate of 0 and a second of 14.
        QVERIFY(run(QStringLiteral("UPDATE SysInfo SET Tax1=?, Tax2=?, Tax2Name=?"),
            {QStringLiteral("0.0000"), QStringLiteral("0.1400"), QStringLiteral("Levy")}));
        // Loads the changed rates into utils. It has to run before checkPermissions(), which sets
        // up the tax boxes from them.
        QVERIFY(utils->initClass(false));
        utils->login = login;
        page.checkPermissions();
        QVERIFY(page.tax1_tb->isHidden());
        QVERIFY(!page.tax1_tb->isEnabled());
        QVERIFY(page.tax2_tb->isVisibleTo(&page));
        QVERIFY(page.tax2_tb->isEnabled());
        QCOMPARE(page.tax2_tb->text(), QStringLiteral("Levy"));
    }

    // ---- item lookup and the editor line ----

    void lookup_data() { addDialectRows(); }
    // Walks through one editor line after another on the same page. Each lookup replaces the last
    // item, so the order of the steps matters, and the row numbers further down count the lines
    // added along the way.
    void lookup()
    {
        PRACTICE_START(db);
        auto p = page();
        Dispense& page = *p;
        page.show();
        choose(page, QStringLiteral("Goods"));
        QVERIFY(page.batchEdit->isVisibleTo(&page));
        QVERIFY(page.sched_label->isHidden());

        // An exact code with qtyCheck on: loaded, the quantity "1" selected.
        QVERIFY(page.qtyCheck);
        enter(page, QStringLiteral("G1"));
        QVERIFY(page.validated);
        QCOMPARE(page.price_tf->text(), QStringLiteral("22.50"));
        QCOMPARE(page.codeLabel->text(), QStringLiteral("G1"));
        QCOMPARE(page.UOM_label->text(), QStringLiteral("each"));
        QCOMPARE(page.stockLevelLabel->text(), QStringLiteral("10"));
        QVERIFY(page.stockLevelLabel->isVisibleTo(&page));
        // Blue means enough stock: 10 on hand with a re-order level of 2. The level is shown
        // because ToQuantity is 20.
        QCOMPARE(page.stockLevelLabel->palette().color(QPalette::Window), QColor(0, 0, 255)); // 10 above 2
        QCOMPARE(page.quantity_tf->selectedText(), QStringLiteral("1"));
        QCOMPARE(page.list->topLevelItemCount(), 0);
        // Enter in the quantity adds the line.
        QTest::keyClick(page.quantity_tf, Qt::Key_Return);
        QCOMPARE(page.list->topLevelItemCount(), 1);
        QCOMPARE(page.list->topLevelItem(0)->text(2), QStringLiteral("Dog Food 5kg"));

        // Prefix beats substring; the first match is loaded.
        enter(page, QStringLiteral("Dog"));
        // Three descriptions begin with "Dog", so no substring search is needed. They are listed
        // alphabetically, which is why BWL is loaded although G1 was inserted first.
        QCOMPARE(itemTexts(page),
            QStringList({QStringLiteral("Dog Bowl"), QStringLiteral("Dog Collar"), QStringLiteral("Dog Food 5kg")}));
        QCOMPARE(page.codeLabel->text(), QStringLiteral("BWL"));
        QVERIFY(page.stockLevelLabel->isHidden()); // ToQuantity 0
        enter(page, QStringLiteral("Food"));
        // No description begins with "Food", so the search falls back to a match anywhere in the
        // text and finds two.
        QCOMPARE(itemTexts(page), QStringList({QStringLiteral("Cat Food"), QStringLiteral("Dog Food 5kg")}));
        enter(page, QStringLiteral("d%g")); // a typed "%" stays a wildcard
        QCOMPARE(itemTexts(page).size(), 3);

        // Inactive, unpriced and out-of-schedule items reset the line without a word.
        DialogSeam::clearHistory();
        // OLD is inactive and NOP has no price. Both exist in the table, so this differs from an
        // unknown code, yet the page has to treat them the same way and raise no message.
        for (const QString& code : {QStringLiteral("OLD"), QStringLiteral("NOP")}) {
            enter(page, code);
            QVERIFY(!page.validated);
            QCOMPARE(page.itemEdit->text(), QString());
            QCOMPARE(page.price_tf->text(), QStringLiteral("0.00"));
        }
        choose(page, QStringLiteral("Medication"));
        QVERIFY(page.sched_label->isVisibleTo(&page));
        enter(page, QStringLiteral("M5"));
        QVERIFY(!page.validated);
        QCOMPARE(page.itemEdit->text(), QString());
        QCOMPARE(messages(), QStringList());

        // Amounts of the editor line: 10.00 less 10 % times 3; half of 12.34.
        enter(page, QStringLiteral("M1"));
        page.quantity_tf->setText(QStringLiteral("0.5"));
        // 12.34 times 0.5 is 6.17. The total follows each change of the fields at once; no line
        // has been added yet.
        QCOMPARE(page.itemTotal_lab->text(), QStringLiteral("6.17"));
        choose(page, QStringLiteral("Goods"));
        enter(page, QStringLiteral("G3"));
        page.discount_tf->setText(QStringLiteral("10"));
        page.quantity_tf->setText(QStringLiteral("3"));
        // The discount is taken from the price first, 10.00 less 10 % being 9.00, and three of
        // those make 27.00.
        QCOMPARE(page.itemTotal_lab->text(), QStringLiteral("27.00"));
        // Typing into the item field resets the line.
        page.itemEdit->setText(QStringLiteral("G"));
        // A new text means the loaded item no longer matches what is on screen, so the validation,
        // quantity, discount and total all go back to their starting values.
        QVERIFY(!page.validated);
        QCOMPARE(page.quantity_tf->text(), QStringLiteral("1"));
        QCOMPARE(page.itemTotal_lab->text(), QStringLiteral("0.00"));
        QCOMPARE(page.discount_tf->text(), QStringLiteral("0"));

        // Stock level on red at or below the re-order level (ToQuantity 20, ReOrder 5).
        QVERIFY(run(QStringLiteral("UPDATE Goods SET Quantity=5 WHERE Code='G3'")));
        enter(page, QStringLiteral("G3"));
        QCOMPARE(page.stockLevelLabel->text(), QStringLiteral("5"));
        // Stock equal to the re-order level already counts as low: 5 on hand with ReOrder 5 gives
        // red.
        QCOMPARE(page.stockLevelLabel->palette().color(QPalette::Window), QColor(255, 0, 0));

        // The keyboard: a description's first letters and Enter list and load; Enter again
        // confirms and moves to the quantity; Enter there adds the line.
        page.itemEdit->clear();
        page.itemEdit->setFocus();
        QTest::keyClicks(page.itemEdit, QStringLiteral("cat"));
        QCOMPARE(page.itemEdit->text(), QStringLiteral("Cat")); // capitalised as typed
        QTest::keyClick(page.itemEdit, Qt::Key_Return);
        QCOMPARE(page.codeLabel->text(), QStringLiteral("G3"));
        QCOMPARE(page.itemEdit->text(), QStringLiteral("Cat Food"));
        QTest::keyClick(page.itemEdit, Qt::Key_Return);
        QCOMPARE(page.quantity_tf->selectedText(), QStringLiteral("1"));
        // The "1" is selected after the second Enter, so the typed 4 replaces it. If the selection
        // were lost, the quantity would become 14 or 41.
        QTest::keyClicks(page.quantity_tf, QStringLiteral("4"));
        QTest::keyClick(page.quantity_tf, Qt::Key_Return);
        QCOMPARE(page.list->topLevelItemCount(), 2);
        QCOMPARE(page.list->topLevelItem(1)->text(Dispense::QtyColumn), QStringLiteral("4"));
        // Four at 10.00. The discount of the earlier attempt was reset with its editor line and
        // does not carry over.
        QCOMPARE(page.list->topLevelItem(1)->text(Dispense::AmountColumn), QStringLiteral("40.00"));

        // With qtyCheck off an exact code adds the line at once.
        page.qtyCheck = false;
        enter(page, QStringLiteral("G2"));
        QCOMPARE(page.list->topLevelItemCount(), 3);
        QCOMPARE(page.list->topLevelItem(2)->text(2), QStringLiteral("Dog Collar"));
    }

    // The schedule label names the schedule of the item on screen whichever way it was found:
    // its code or part of its name typed with Enter, or a pick from the drop-down list; with no
    // item it names none, and only a medication shows it.
    void scheduleLabel_data() { addDialectRows(); }
    // The items are looked up one after another without leaving the category, so a label that kept
    // the schedule of the previous item would be caught.
    void scheduleLabel()
    {
        PRACTICE_START(db);
        auto p = page();
        Dispense& page = *p;
        page.show();
        // Types the text key by key into an emptied field and presses Enter, so the lookup runs
        // through the same signals as in use.
        const auto type = [&page](const QString& text) {
            page.itemEdit->clear();
            page.itemEdit->setFocus();
            QTest::keyClicks(page.itemEdit, text);
            QTest::keyClick(page.itemEdit, Qt::Key_Return);
        };
        // Any digit in the label counts as a schedule named. The check leaves open what the label
        // says when no item is loaded.
        const QRegularExpression anySchedule(QStringLiteral("\\d"));
        choose(page, QStringLiteral("Medication"));
        QVERIFY(page.sched_label->isVisibleTo(&page));
        QVERIFY(!page.sched_label->text().contains(anySchedule));
        type(QStringLiteral("M1")); // Amoxicillin, schedule 2, by its code
        QCOMPARE(page.codeLabel->text(), QStringLiteral("M1"));
        QCOMPARE(page.sched_label->text(), QStringLiteral("S2"));
        type(QStringLiteral("ear")); // Ear Drops, schedule 3, by part of its name, after it
        QCOMPARE(page.codeLabel->text(), QStringLiteral("M2"));
        QCOMPARE(page.sched_label->text(), QStringLiteral("S3"));
        QVERIFY(page.sched_label->isVisibleTo(&page));
        // From the drop-down list: the medications holding a "p" (Ear Drops loaded first), then
        // Vitamin Paste picked; then Amoxicillin typed again.
        type(QStringLiteral("p"));
        // Morphine holds a "p" too, but its schedule 5 is outside the operator's rights, so Ear
        // Drops is the first of the list and S3 is shown.
        QCOMPARE(page.sched_label->text(), QStringLiteral("S3"));
        const int paste = page.item_combo->findText(QStringLiteral("Vitamin Paste"));
        QVERIFY(paste >= 0);
        // Setting the index from code does not emit textActivated, so the signal is sent by hand
        // to run the slot that a user's pick would run.
        page.item_combo->setCurrentIndex(paste);
        emit page.item_combo->textActivated(page.item_combo->currentText());
        QCOMPARE(page.codeLabel->text(), QStringLiteral("M0"));
        QCOMPARE(page.sched_label->text(), QStringLiteral("S0"));
        type(QStringLiteral("amox"));
        QCOMPARE(page.codeLabel->text(), QStringLiteral("M1"));
        QCOMPARE(page.sched_label->text(), QStringLiteral("S2"));
        // Text that finds nothing, or an item outside the operator's schedules: no schedule.
        for (const QString& nothing : {QStringLiteral("zzz"), QStringLiteral("M5")}) {
            // Both texts follow a loaded schedule-2 item, so the S2 on screen has to be removed by
            // the failed lookup.
            type(nothing);
            QVERIFY(!page.validated);
            QVERIFY2(!page.sched_label->text().contains(anySchedule), qPrintable(nothing));
        }
        // Another category hides the label, typed or picked.
        choose(page, QStringLiteral("Goods"));
        type(QStringLiteral("G1"));
        QVERIFY(page.validated);
        // G1 has no schedule and the label belongs to medications alone, so it must stay hidden
        // even after an item has loaded.
        QVERIFY(page.sched_label->isHidden());
    }

    // The stock level beside an item shows as stored, in its shortest form.
    void stockLevelAsStored_data()
    {
        // The rows cover a third decimal that must not be rounded off, a trailing zero that must
        // go, a whole number without a decimal point, and a value large enough for a default
        // number format to turn into an exponent.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("millilitres") << "1299.875"
                                     << "1299.875";
        QTest::newRow("half") << "12.50"
                              << "12.5";
        QTest::newRow("whole") << "100"
                               << "100";
        QTest::newRow("large") << "2500000"
                               << "2500000";
    }
    // The level is written before the page looks the item up, then read by both routes, the typed
    // code and the pick from the list, because each fills the label.
    void stockLevelAsStored()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        PRACTICE_ON(db, TestDb::SQLite);
        QVERIFY(run(QStringLiteral("UPDATE Medication SET Quantity=? WHERE Code='M1'"), {stored}));
        auto p = page();
        choose(*p, QStringLiteral("Medication"));
        enter(*p, QStringLiteral("M1"));
        QCOMPARE(p->stockLevelLabel->text(), shown);
        enter(*p, QStringLiteral("Amox"));
        p->itemSelected(p->item_combo->currentText()); // chosen from the drop-down list
        QCOMPARE(p->stockLevelLabel->text(), shown);
    }

    // The newest receipts are taken to be what is still on the shelf: B3 covers the last 10 units,
    // B2 the 20 before them and B1 the rest. A level of 25 reaches past B3 into B2, so B2 is the
    // oldest batch left and is offered. A level of exactly 10 still ends in B3.
    void autoBatch_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("batch");
        QTest::newRow("25") << "25"
                            << "B2";
        QTest::newRow("5") << "5"
                           << "B3";
        QTest::newRow("10") << "10"
                            << "B3";
        // More stock than the 60 received: the oldest known batch, B1, is used.
        QTest::newRow("100") << "100"
                             << "B1";
        // With nothing on hand the newest batch is offered, not an empty field.
        QTest::newRow("0") << "0"
                           << "B3";
    }
    // Checks which batch the page proposes for a stock level. The search uses part of the
    // description and then a pick from the list, so the batch is filled in on the route that does
    // not go through an exact code.
    void autoBatch()
    {
        QFETCH(QString, level);
        QFETCH(QString, batch);
        PRACTICE_ON(db, TestDb::SQLite);
        settings->setValue(QStringLiteral("/Global/AutoBatch"), true);
        // Receipts, oldest first: 30 of B1, 20 of B2, 10 of B3.
        QVERIFY(receipt("G3", "Goods", "30", "B1", "2025-01") && receipt("G3", "Goods", "20", "B2", "2025-06")
            && receipt("G3", "Goods", "10", "B3", "2026-01"));
        // The receipts leave the item's Quantity alone, so the level of the row is set here,
        // before the lookup that reads it.
        QVERIFY(run(QStringLiteral("UPDATE Goods SET Quantity=? WHERE Code='G3'"), {level}));
        auto p = page();
        choose(*p, QStringLiteral("Goods"));
        enter(*p, QStringLiteral("Cat"));
        p->itemSelected(p->item_combo->currentText()); // chosen from the drop-down list
        QVERIFY(p->validated);
        QCOMPARE(p->batchEdit->text(), batch);
        QCOMPARE(p->expiryEdit->text().isEmpty(), false);
        QCOMPARE(p->sched_label->isHidden(), true);
        // Enter now confirms the loaded item: the quantity is next.
        p->itemReturnPressed();
        QCOMPARE(p->quantity_tf->selectedText(), QStringLiteral("1"));
        QCOMPARE(p->list->topLevelItemCount(), 0);
    }

    // ---- lines ----

    void lines_data() { addDialectRows(); }
    // Follows one long session at the page: refused input, a typed item, stock items, remarks,
    // notes and removals. The row numbers build on each other, so adding a step in the middle
    // shifts the indexes of those after it.
    void lines()
    {
        PRACTICE_START(db);
        // Records the bytes sent to the pole display in memory. The port is handed to utils and
        // deleted in cleanup().
        auto* pole = new RecordingSerialPort(QStringLiteral("/dev/ttyS0"), 1200, false);
        utils->polePort = pole;
        auto p = page();
        Dispense& page = *p;

        // A negative quantity is refused and leaves the page idle.
        choose(page, QStringLiteral("Goods"));
        page.clearAll(true);
        page.quantity_tf->setText(QStringLiteral("-1"));
        page.busy = false; // typing marks the page busy; the refusal itself does not
        page.addItem();
        QCOMPARE(messages().last(), QStringLiteral("Sales|You can not dispense negative quantities !"));
        QVERIFY(!page.isBusy());
        // An empty item field.
        page.quantity_tf->setText(QStringLiteral("1"));
        page.addItem();
        QCOMPARE(messages().last(), QStringLiteral("Dispense|No valid items to dispense"));
        // Setting the quantity text marked the page busy again, and a refusal for want of an item
        // leaves that as it is.
        QVERIFY(page.isBusy());
        QCOMPARE(page.list->topLevelItemCount(), 0);

        // A typed item: "No" adds nothing; "Yes" with a wrong administrator code is aborted.
        page.itemEdit->setText(QStringLiteral("Special Harness"));
        answers << QStringLiteral("No");
        page.addItem();
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("Clinova - Dispense"));
        QCOMPARE(
            DialogSeam::last().text, QStringLiteral("You have not validated this item\nDo you want to process it anyway ?\n\n"));
        QCOMPARE(page.list->topLevelItemCount(), 0);
        answers << QStringLiteral("Yes");
        // The answer to the question and the administrator code go through different queues:
        // answers serves message boxes and texts serves input dialogs.
        texts << QStringLiteral("wrong code");
        page.addItem();
        QCOMPARE(messages().last(), QStringLiteral("Dispense non validated Item|Aborted"));
        QCOMPARE(page.list->topLevelItemCount(), 0);
        // The administrator adds it without the override: a red row without a code.
        utils->login = QStringLiteral("admin");
        answers << QStringLiteral("Yes");
        page.price_tf->setText(QStringLiteral("60.00"));
        page.addItem();
        QCOMPARE(page.list->topLevelItemCount(), 1);
        auto* typed = static_cast<OvListItem*>(page.list->topLevelItem(0));
        // The row's alternative look, 2, marks an item that was not validated. The empty code says
        // that it belongs to no price-list entry.
        QCOMPARE(typed->getAltVisual(), 2);
        QCOMPARE(typed->text(Dispense::CodeColumn), QString());
        QCOMPARE(typed->text(Dispense::AmountColumn), QStringLiteral("60.00"));
        utils->login = vet();

        // 2 x 22.50 on the pole display.
        pole->bytes.clear();
        dispense(page, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("2"));
        QTreeWidgetItem* food = page.list->topLevelItem(1);
        QCOMPARE(food->text(Dispense::AmountColumn), QStringLiteral("45.00"));
        QCOMPARE(food->text(Dispense::CategoryColumn), QStringLiteral("Goods"));
        QCOMPARE(food->text(Dispense::DateColumn), QStringLiteral("2024-06-12"));
        QCOMPARE(food->text(Dispense::Tax1Column), QStringLiteral("Y"));
        QCOMPARE(food->text(Dispense::DescriptionAltColumn), QStringLiteral("Dog Food 5kg (A)"));
        // The display text is 40 characters, two halves of 20: the quantity right-aligned in
        // seven, a space and the description, then the amount right-aligned in the second half.
        // endsWith ignores any control bytes sent before the text.
        QVERIFY(pole->bytes.endsWith(QByteArray("      2 Dog Food 5kg               45.00")));
        // The typed harness at 60.00 and the food at 45.00.
        QCOMPARE(page.total_lab->text(), QStringLiteral("105.00"));
        // The editor line is ready for the next item.
        QCOMPARE(page.quantity_tf->text(), QStringLiteral("1"));
        QCOMPARE(page.price_tf->text(), QStringLiteral("0.00"));
        // The candidates are dropped together with the item, so Enter on the emptied line can't
        // confirm the previous one.
        QCOMPARE(page.item_combo->count(), 0);
        QVERIFY(!page.validated);

        // Remarks with a default: asked with that label and value; the answer fills the text.
        choose(page, QStringLiteral("Medication"));
        enter(page, QStringLiteral("M1"));
        texts << QStringLiteral("7");
        page.addItem();
        // Copied before the checks that follow. The template's parts map onto the dialog: the
        // label between the first markers becomes its text and the part after it the offered
        // value.
        const DialogSeam::Record asked = DialogSeam::last();
        QCOMPARE(asked.kind, QStringLiteral("getText"));
        QCOMPARE(asked.caption, QStringLiteral("Clinova"));
        QCOMPARE(asked.text, QStringLiteral("QUANTITY (ML)"));
        QCOMPARE(asked.value, QStringLiteral("5"));
        // The harness, the food, the medicine and its remarks row. Remarks are a line of their own
        // at 0.00, so they are stored in their place after the item without changing the total.
        QCOMPARE(page.list->topLevelItemCount(), 4);
        QCOMPARE(page.list->topLevelItem(3)->text(Dispense::CategoryColumn), QStringLiteral("Remarks"));
        QCOMPARE(page.list->topLevelItem(3)->text(Dispense::DescriptionColumn), QStringLiteral("Give 7 twice daily"));
        QCOMPARE(page.list->topLevelItem(3)->text(Dispense::AmountColumn), QStringLiteral("0.00"));
        QCOMPARE(page.category_combo->currentText(), QStringLiteral("Medication")); // back to the item's category
        // Cancel drops the remarks.
        enter(page, QStringLiteral("M1"));
        // An invalid value is Cancel. With a default in the template, Cancel gives up the remarks
        // as a whole, so only the medicine's row is added, as the fifth.
        texts << QVariant();
        page.addItem();
        QCOMPARE(page.list->topLevelItemCount(), 5);
        QCOMPARE(page.list->topLevelItem(4)->text(Dispense::CategoryColumn), QStringLiteral("Medication"));
        // Without a default, Cancel gives "n/a"; plain remarks need no question.
        QVERIFY(
            run(QStringLiteral("UPDATE Medication SET Remarks=? WHERE Code='M1'"), {QStringLiteral("Rate ??HEART RATE?? bpm")}));
        enter(page, QStringLiteral("M1"));
        texts << QVariant();
        page.addItem();
        // Row 5 is the medicine and row 6 its remarks. The template offers no default, so Cancel
        // doesn't drop the row but fills the gap with "n/a".
        QCOMPARE(page.list->topLevelItem(6)->text(Dispense::DescriptionColumn), QStringLiteral("Rate n/a bpm"));
        // The number of dialogs so far. It has to be the same after the next item, whose remarks
        // hold no parameter.
        const int asking = DialogSeam::history().size();
        enter(page, QStringLiteral("M0"));
        page.addItem();
        QCOMPARE(page.list->topLevelItem(8)->text(Dispense::DescriptionColumn), QStringLiteral("Apply daily"));
        QCOMPARE(DialogSeam::history().size(), asking);

        // Notes rows: added without total or pole display; removed back into the editor as a run.
        const QString total = page.total_lab->text();
        pole->bytes.clear();
        choose(page, QStringLiteral("Notes"));
        QVERIFY(page.editor->isVisibleTo(&page));
        // The editor is still empty, so the notes category gives its own refusal, different from
        // the one for a missing item.
        page.addItem();
        QCOMPARE(messages().last(), QStringLiteral("Dispense|No valid message to dispense"));
        page.editor->setPlainText(QStringLiteral("Nervous dog"));
        page.addItem();
        page.editor->setPlainText(QStringLiteral("Bites"));
        page.addItem();
        QCOMPARE(page.list->topLevelItemCount(), 11);
        QCOMPARE(page.total_lab->text(), total);
        QCOMPARE(pole->bytes, QByteArray());
        QCOMPARE(page.list->currentItem()->text(Dispense::DescriptionColumn), QStringLiteral("Bites"));
        page.removeItem();
        // Only "Bites" was the current row, but adjoining notes are treated as one text: both rows
        // leave the list and return to the editor in their order, joined by a line break.
        QCOMPARE(page.editor->toPlainText(), QStringLiteral("Nervous dog\nBites"));
        QCOMPARE(page.list->topLevelItemCount(), 9);
        QCOMPARE(page.list->currentItem(), page.list->topLevelItem(0)); // the run was last: the first row

        // Removing B of A, B, C puts B into the editor line and selects A.
        page.editor->clear();
        choose(page, QStringLiteral("Goods"));
        // Empties the list first, so that the clear that follows meets no lines.
        page.list->clear();
        page.clearAll(true);
        dispense(page, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("1"));
        choose(page, QStringLiteral("Goods"));
        enter(page, QStringLiteral("G3"));
        // Typed after the lookup, because loading an item resets the editor line and would remove
        // the batch.
        page.batchEdit->setText(QStringLiteral("B7"));
        page.quantity_tf->setText(QStringLiteral("4"));
        page.addItem();
        dispense(page, QStringLiteral("Goods"), QStringLiteral("G2"), QStringLiteral("1"));
        QCOMPARE(column(page, 2),
            QStringList({QStringLiteral("Dog Food 5kg"), QStringLiteral("Cat Food"), QStringLiteral("Dog Collar")}));
        QCOMPARE(column(page, Dispense::BatchColumn), QStringList({QString(), QStringLiteral("B7"), QString()}));
        // The price changes after the line was added at 10.00. Removing the line looks the item up
        // again, so the editor must offer 11.00, while the quantity and batch come from the
        // removed row.
        QVERIFY(run(QStringLiteral("UPDATE Goods SET Price=11.00 WHERE Code='G3'")));
        page.list->setCurrentItem(page.list->topLevelItem(1));
        page.removeItem();
        QCOMPARE(column(page, 2), QStringList({QStringLiteral("Dog Food 5kg"), QStringLiteral("Dog Collar")}));
        QCOMPARE(page.list->currentItem(), page.list->topLevelItem(0));
        QCOMPARE(page.itemEdit->text(), QStringLiteral("Cat Food"));
        QCOMPARE(page.quantity_tf->text(), QStringLiteral("4"));
        QCOMPARE(page.price_tf->text(), QStringLiteral("11.00")); // today's price
        QCOMPARE(page.batchEdit->text(), QStringLiteral("B7"));
        QCOMPARE(page.itemTotal_lab->text(), QStringLiteral("44.00"));
        // What is left is the food at 22.50 and the collar at 50.00; the 44.00 in the editor line
        // is not part of the invoice yet.
        QCOMPARE(page.total_lab->text(), QStringLiteral("72.50"));
        page.list->setCurrentItem(page.list->topLevelItem(0));
        page.removeItem();
        page.removeItem();
        QCOMPARE(page.list->topLevelItemCount(), 0);
        QCOMPARE(page.total_lab->text(), QStringLiteral("0.00"));
        // Forty spaces blank both halves of the pole display once the last line has gone, so the
        // customer is not left looking at an old amount.
        QVERIFY(pole->bytes.endsWith(QByteArray(40, ' ')));
        page.removeItem();
        QCOMPARE(messages().last(), QStringLiteral("Dispense|The invoice is empty"));
    }

    // The discount of the editor line applies to each charged item of the procedure: 300.00 less
    // 15 % is 255.00 and two at 40.00 less 15 % make 68.00. The item with Charge 'N' is 0.00 in
    // either case.
    void autoProcedure_data()
    {
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QStringList>("amounts");
        QTest::newRow("no discount") << "0" << QStringList({"300.00", "80.00", "0.00"});
        QTest::newRow("15 %") << "15" << QStringList({"255.00", "68.00", "0.00"});
    }
    // An automatic procedure is no line itself: it is replaced by its contents. The first Enter
    // only finds it, which leaves time to set a discount; the second expands it.
    void autoProcedure()
    {
        QFETCH(QString, discount);
        QFETCH(QStringList, amounts);
        PRACTICE_ON(db, TestDb::SQLite);
        auto p = page();
        Dispense& page = *p;
        choose(page, QStringLiteral("AutoProc"));
        enter(page, QStringLiteral("Spay"));
        QCOMPARE(itemTexts(page), QStringList({QStringLiteral("Spay Package")}));
        // Still empty after the first Enter, so the discount below is set before any line is made
        // from it.
        QCOMPARE(page.list->topLevelItemCount(), 0);
        page.discount_tf->setText(discount);
        page.itemReturnPressed(); // the second Enter expands the procedure
        QCOMPARE(column(page, 2),
            QStringList({QStringLiteral("Consultation"), QStringLiteral("Ear Drops"), QStringLiteral("Cat Food")}));
        QCOMPARE(column(page, 1), QStringList({QStringLiteral("1.00"), QStringLiteral("2.00"), QStringLiteral("1.00")}));
        QCOMPARE(column(page, 3), amounts);
        // Column 10 holds the discount, here that of the second item. It is stored with the line
        // as typed, not only worked into the amount.
        QCOMPARE(column(page, 10).at(1), discount);
        QCOMPARE(page.category_combo->currentText(), QStringLiteral("Goods")); // the last item's category
        // The third item costs nothing, so the total is the sum of the first two: 380.00 without
        // and 323.00 with the discount.
        QCOMPARE(page.total_lab->text(), utils->numStr(utils->strNum(amounts.at(0)) + utils->strNum(amounts.at(1)), 2));
    }

    void remarksParameters_data()
    {
        QTest::addColumn<QString>("remarks");
        QTest::addColumn<QVariantList>("answers");
        QTest::addColumn<QStringList>("asked"); // label=offered
        QTest::addColumn<QString>("row"); // empty: no remarks row
        QTest::newRow("plain") << "Keep dry" << QVariantList() << QStringList() << "Keep dry";
        // An empty reply that was confirmed is a real answer, unlike Cancel. It replaces the
        // parameter with nothing and leaves the two spaces around it.
        QTest::newRow("default taken") << "Give ??DOSE??2 ml?? now" << QVariantList{QString()} << QStringList{"DOSE=2 ml"}
                                       << "Give  now";
        // The same parameter used twice is asked once, and the reply 3 fills both places.
        QTest::newRow("twice asked once") << "??N??1?? then ??N??1??" << QVariantList{QStringLiteral("3")} << QStringList{"N=1"}
                                          << "3 then 3";
        QTest::newRow("cancel drops") << "Give ??DOSE??2?? now" << QVariantList{QVariant()} << QStringList{"DOSE=2"} << "";
        // Four question marks in a row are an empty default, so the field is offered blank and the
        // letter after them belongs to the text.
        QTest::newRow("empty default") << "A??P????B" << QVariantList{QStringLiteral("x")} << QStringList{"P="} << "AxB";
        QTest::newRow("answer asks again") << "??A??1??" << QVariantList{QStringLiteral("??B??"), QStringLiteral("b")}
                                           << QStringList{"A=1", "B="} << "b";
        QTest::newRow("two without defaults")
            << "??A?? and ??B??" << QVariantList{QStringLiteral("x")} << QStringList{"A= and "} << "xB??";
        // A result with no text left adds no remarks row at all.
        QTest::newRow("all empty") << "??A????" << QVariantList{QString()} << QStringList{"A="} << "";
    }
    // Runs one template through the real addItem() with queued replies. Too many questions would
    // show as extra entries in the asked list, and too few as missing ones.
    void remarksParameters()
    {
        QFETCH(QString, remarks);
        // This local name hides the member of the same name. The values are replies for input
        // dialogs and are therefore moved into texts below, not into the message-box queue.
        QFETCH(QVariantList, answers);
        QFETCH(QStringList, asked);
        QFETCH(QString, row);
        PRACTICE_ON(db, TestDb::SQLite);
        QVERIFY(run(QStringLiteral("UPDATE Goods SET Remarks=? WHERE Code='G1'"), {remarks}));
        auto p = page();
        texts = answers;
        choose(*p, QStringLiteral("Goods"));
        enter(*p, QStringLiteral("G1"));
        p->addItem();
        QStringList shown;
        for (const DialogSeam::Record& r : DialogSeam::history())
            if (r.kind == QLatin1String("getText"))
                shown << r.text + QLatin1Char('=') + r.value;
        QCOMPARE(shown, asked);
        QCOMPARE(p->list->topLevelItemCount(), row.isEmpty() ? 1 : 2);
        if (!row.isEmpty())
            QCOMPARE(p->list->topLevelItem(1)->text(Dispense::DescriptionColumn), row);
        // The page keeps the remarks of the loaded item only until its line is added. A leftover
        // would be attached to the next item.
        QCOMPARE(p->remarks, QString());
    }

    // ---- stores ----

    void save_data() { addDialectRows(); }
    // Fills the list with one line for each way a category is stored, saves it, and compares
    // header, lines and stock with the database. It then saves again and finally processes the
    // pending invoice with an empty list.
    void save()
    {
        PRACTICE_START(db);
        utils->setDetails(42, 420);
        auto p = page();
        Dispense& page = *p;
        dispense(page, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("2"));
        dispense(page, QStringLiteral("Goods"), QStringLiteral("BIG"), QStringLiteral("1"));
        dispense(page, QStringLiteral("Consult"), QStringLiteral("C1"), QStringLiteral("1"));
        dispense(page, QStringLiteral("Injection"), QStringLiteral("I1"), QStringLiteral("3"));
        choose(page, QStringLiteral("Notes"));
        page.editor->setPlainText(QStringLiteral("Owner's note: mixed Case"));
        page.addItem();
        // The operator has no right to Lab, so this line can't be made through the category box.
        // It and the next carry the helper's date of 10 June, which must survive the save while
        // the others get the clock's date.
        line(page, QStringLiteral("Lab"), QStringLiteral("L1"), QStringLiteral("Blood Panel"), QStringLiteral("1"),
            QStringLiteral("250.00"));
        line(page, QStringLiteral("Proc"), QStringLiteral("P1"), QStringLiteral("Spay Surgery"), QStringLiteral("1"),
            QStringLiteral("900.00"));
        QCOMPARE(page.list->topLevelItemCount(), 7);
        QVERIFY(page.isBusy());
        QSignalSpy saved(&page, &Dispense::saved);
        QSignalSpy processed(&page, &Dispense::processed);
        QSignalSpy lock(&page, &Dispense::guiLock);
        page.save_pb->click();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(processed.size(), 0);
        // Saving leaves the invoice open, so neither a preview nor the processed signal may
        // appear; process does both later on.
        QCOMPARE(previews, 0);
        QCOMPARE(lock.last().at(0).toBool(), false);
        QVERIFY(!page.isBusy());
        QCOMPARE(page.list->topLevelItemCount(), 0);
        QCOMPARE(messages(), QStringList());

        const int invoice = pendingOf(420);
        QVERIFY(invoice > 0);
        QSqlQuery head;
        head.prepare(QStringLiteral("SELECT Status,Tax1,Tax2,Cashier,AccountNumber,MyDate FROM Invoice WHERE MyNumber=?"));
        head.addBindValue(invoice);
        QVERIFY(head.exec() && head.next());
        // Trimmed because an engine may pad a fixed-width text column with blanks.
        QCOMPARE(Utility::storedText(head.value(0)).trimmed(), QStringLiteral("P"));
        QCOMPARE(head.value(1).toDouble(), 0.14);
        QCOMPARE(head.value(2).toDouble(), 0.0);
        QCOMPARE(Utility::storedText(head.value(3)), vet());
        QCOMPARE(head.value(4).toInt(), 42);
        // Descriptions of items are stored in capitals by default, but the free text of a note
        // keeps its case. Each price is the amount of the whole line, so two at 22.50 are stored
        // as 45.00.
        QCOMPARE(storedLines(invoice),
            QStringList({"Goods G1 2.00 45.00 DOG FOOD 5KG 0.00 2024-06-12 420",
                "Goods BIG 1.00 12345.67 SADDLE DELUXE 0.00 2024-06-12 420",
                "Consult C1 1.00 300.00 CONSULTATION 0.00 2024-06-12 420",
                "Injection I1 3.00 360.00 RABIES SHOT 0.00 2024-06-12 420",
                "Notes  0.00 0.00 Owner's note: mixed Case 0.00 2024-06-12 420",
                "Lab L1 1.00 250.00 BLOOD PANEL 0.00 2024-06-10 420", "Proc P1 1.00 900.00 SPAY SURGERY 0.00 2024-06-10 420"}));
        QCOMPARE(value(QStringLiteral("SELECT Description_A FROM InvoiceItem WHERE Code='G1'")).toString(),
            QStringLiteral("DOG FOOD 5KG (A)"));
        // Reads the amount as text to see that no digit was lost or a group sign stored. Only
        // eight characters are compared, as an engine may return more decimals.
        QCOMPARE(value(QStringLiteral("SELECT Price FROM InvoiceItem WHERE Code='BIG'")).toString().left(8),
            QStringLiteral("12345.67"));
        // Stock falls in the stock categories alone.
        QCOMPARE(stock(QStringLiteral("Goods"), QStringLiteral("G1")), 8.0);
        QCOMPARE(stock(QStringLiteral("Goods"), QStringLiteral("BIG")), 1.0);
        QCOMPARE(stock(QStringLiteral("Injection"), QStringLiteral("I1")), 47.0);
        // Lab counts as a stock category, and one panel taken from a level of 0 gives -1: the
        // store doesn't stop at zero or refuse the sale. Consult and Proc stay at 0.
        QCOMPARE(stock(QStringLiteral("Lab"), QStringLiteral("L1")), -1.0);
        QCOMPARE(stock(QStringLiteral("Consult"), QStringLiteral("C1")), 0.0);
        QCOMPARE(stock(QStringLiteral("Proc"), QStringLiteral("P1")), 0.0);
        // The pending mark for the patient.
        QVERIFY(page.edit_pb->isVisibleTo(&page));

        // Saving again adds to the same pending invoice; descriptions keep their case when
        // "/Global/UCaseItems" is not "Yes".
        settings->setValue(QStringLiteral("/Global/UCaseItems"), QStringLiteral("No"));
        dispense(page, QStringLiteral("Goods"), QStringLiteral("G3"), QStringLiteral("1"));
        page.saveInvoice();
        // The same number as before: a pet with a pending invoice gets no second one.
        QCOMPARE(pendingOf(420), invoice);
        QCOMPARE(storedLines(invoice).last(), QStringLiteral("Goods G3 1.00 10.00 Cat Food 0.00 2024-06-12 420"));
        QCOMPARE(count(QStringLiteral("Invoice")), 1);
        // Save with an empty list while pending: nothing written, saved() all the same.
        page.saveInvoice();
        QCOMPARE(saved.size(), 3);
        QCOMPARE(storedLines(invoice).size(), 8);
        // Process with an empty list prints the pending invoice.
        page.processInvoice();
        QCOMPARE(previews, 1);
        QCOMPARE(processed.size(), 1);
        QCOMPARE(Utility::storedText(value(QStringLiteral("SELECT Status FROM Invoice WHERE MyNumber=?"), {invoice})).trimmed(),
            QStringLiteral("C"));
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("Description='I' AND MyNumber=?"), {invoice}), 1);
        // Nothing pending and nothing listed.
        page.processInvoice();
        QCOMPARE(messages().last(), QStringLiteral("Process|There are no Items to process"));
        // The buttons and the document mode must be back to normal after the refusal too, or the
        // next action would run in the wrong mode.
        QVERIFY(page.quote_pb->isEnabled());
        QVERIFY(page.refund_pb->isEnabled());
        QCOMPARE(utils->documentMode, 0);
    }

    // Once a store takes the lines off the page, the total shows 0.00 at once (not the stored
    // lines' sum until the next line), whether saved, processed, returned or left pending by a
    // closed preview.
    void totalAfterStore_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("action");
        for (int d : {int(TestDb::SQLite), int(TestDb::MySQL), int(TestDb::PostgreSQL)}) {
            for (const char* action : {"F7 Save", "F8 Process", "Return", "closed preview"})
                QTest::newRow(qPrintable(TestDb::dialectName(TestDb::Dialect(d)) + QLatin1Char(' ') + QLatin1String(action)))
                    << d << QString::fromLatin1(action);
        }
    }
    // Opens the database by hand because the rows carry two columns. The buttons are clicked, not
    // the slots called, so the label is checked after everything that a click sets off.
    void totalAfterStore()
    {
        QFETCH(int, dialect);
        QFETCH(QString, action);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        utils->setDetails(42, 420);
        auto p = page();
        Dispense& page = *p;
        page.show();
        dispense(page, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("2"));
        dispense(page, QStringLiteral("Injection"), QStringLiteral("I1"), QStringLiteral("3"));
        // Two at 22.50 and three at 120.00. A total other than zero is needed first, otherwise the
        // 0.00 below would prove nothing.
        QCOMPARE(page.total_lab->text(), QStringLiteral("405.00"));
        if (action == QLatin1String("F7 Save")) {
            page.save_pb->click();
        } else if (action == QLatin1String("F8 Process")) {
            page.process_pb->click();
        } else if (action == QLatin1String("Return")) {
            page.refund_pb->click();
        } else {
            // The lines are stored before the preview opens, so closing it still takes them off
            // the page and leaves the invoice pending.
            preview = 0;
            page.process_pb->click();
        }
        QCOMPARE(page.list->topLevelItemCount(), 0);
        QCOMPARE(page.total_lab->text(), QStringLiteral("0.00"));
        QCOMPARE(previews, action == QLatin1String("F7 Save") ? 0 : 1);
        QCOMPARE(count(QStringLiteral("InvoiceItem")), 2); // the lines live on in the database
        // Saving and a closed preview leave the invoice pending; a completed sale or return
        // doesn't.
        QCOMPARE(count(QStringLiteral("Invoice"), QStringLiteral("Status='P'")),
                 action == QLatin1String("F7 Save") || action == QLatin1String("closed preview") ? 1 : 0);
    }

    // Amounts travel from text to number and back several times: shown price, typed quantity,
    // total, negated line and stored value. With a comma for decimals, one step that used a point
    // would change the value by a factor or lose the fraction.
    void decimalComma()
    {
        PRACTICE_ON(db, TestDb::SQLite);
        utils->setLocale(QStringLiteral("de_DE"));
        utils->setDetails(42, 420);
        auto p = page();
        Dispense& page = *p;
        choose(page, QStringLiteral("Medication"));
        enter(page, QStringLiteral("M2"));
        QCOMPARE(page.price_tf->text(), QStringLiteral("40,00"));
        page.quantity_tf->setText(QStringLiteral("0,5"));
        QCOMPARE(page.itemTotal_lab->text(), QStringLiteral("20,00"));
        page.addItem();
        dispense(page, QStringLiteral("Goods"), QStringLiteral("BIG"), QStringLiteral("1"));
        // 20,00 and 12.345,67 together; the point is the group sign here.
        QCOMPARE(page.total_lab->text(), QStringLiteral("12.365,67"));
        // A return made positive again keeps its fraction in the locale's notation.
        answers << QStringLiteral("No");
        // No client is selected, so the return asks whether this is a cash sale. The "No" stops it
        // after the lines have been negated, which is the state the next steps need.
        utils->setDetails(-1, -1);
        page.refundInvoice();
        QCOMPARE(column(page, 1), QStringList({QStringLiteral("-0,5"), QStringLiteral("-1")}));
        utils->setDetails(42, 420);
        // Save turns the negated lines back into a sale. The text "-0,5" has to be read in the
        // locale for that, and 0.50 is what arrives in the database.
        page.saveInvoice();
        QCOMPARE(storedLines(pendingOf(420)), QStringList({"Medication M2 0.50 20.00 EAR DROPS 0.00 2024-06-12 420",
                                                  "Goods BIG 1.00 12345.67 SADDLE DELUXE 0.00 2024-06-12 420"}));
        QCOMPARE(stock(QStringLiteral("Medication"), QStringLiteral("M2")), 29.5);
    }

    // A schedule-5 medicine dispensed in doses of 0.125 typed into the quantity field: what is
    // typed is stored, taken off the stock and counted in the register, on every engine.
    void fractionalDoses_data() { addDialectRows(); }
    // An eighth is used because eight doses make exactly one unit: stock must go from 10 to 9 and
    // the register total to 1.00. A quantity cut to two decimals anywhere would be 0.12 or 0.13
    // and miss those sums.
    void fractionalDoses()
    {
        PRACTICE_START(db);
        // Granted before page() reads the rights, since the fixture allows schedules 0, 2 and 3
        // only.
        QVERIFY(right(vet(), QStringLiteral("Schedule"), QStringLiteral("5")));
        QVERIFY(run(QStringLiteral("UPDATE Medication SET Quantity=10.00 WHERE Code='M5'")));
        utils->setDetails(42, 420);
        auto p = page();
        Dispense& page = *p;
        for (int i = 0; i < 8; ++i) {
            choose(page, QStringLiteral("Medication"));
            enter(page, QStringLiteral("M5"));
            QVERIFY(page.validated);
            // Selecting all lets the typed keys replace the proposed 1 instead of adding to it.
            page.quantity_tf->selectAll();
            QTest::keyClicks(page.quantity_tf, QStringLiteral("0.125"));
            QCOMPARE(page.quantity_tf->text(), QStringLiteral("0.125"));
            page.add_pb->click();
        }
        QCOMPARE(page.list->topLevelItemCount(), 8);
        QCOMPARE(column(page, 1).first(), QStringLiteral("0.125"));
        // 80.00 times 0.125.
        QCOMPARE(page.list->topLevelItem(0)->text(Dispense::AmountColumn), QStringLiteral("10.00"));
        page.saveInvoice();
        QCOMPARE(messages(), QStringList());
        // Formatted to three decimals before comparing, so a missing thousandth shows and a binary
        // rounding difference does not.
        QCOMPARE(QString::number(stock(QStringLiteral("Medication"), QStringLiteral("M5")), 'f', 3), QStringLiteral("9.000"));
        // The pending invoice taken back into the list: its doses as they were typed (and so
        // stored again unchanged).
        QVERIFY(right(QStringLiteral("admin"), QStringLiteral("Schedule"), QStringLiteral("5")));
        utils->login = QStringLiteral("admin");
        page.checkPermissions();
        answers << QStringLiteral("&Yes");
        page.editInvoice();
        QCOMPARE(column(page, 1), QStringList(8, QStringLiteral("0.125")));
        // Taking the invoice back returns all eight doses, so the stock is whole again before it
        // is stored a second time.
        QCOMPARE(QString::number(stock(QStringLiteral("Medication"), QStringLiteral("M5")), 'f', 3), QStringLiteral("10.000"));
        // Removes the edit question, so that the empty message list below speaks for
        // processInvoice() alone.
        DialogSeam::clearHistory();
        page.processInvoice();
        QCOMPARE(messages(), QStringList());
        const int invoice = value(QStringLiteral("SELECT MAX(MyNumber) FROM Invoice")).toInt();
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("Description='I' AND MyNumber=?"), {invoice}), 1);

        QCOMPARE(QString::number(stock(QStringLiteral("Medication"), QStringLiteral("M5")), 'f', 3), QStringLiteral("9.000"));
        QCOMPARE(QString::number(value(QStringLiteral("SELECT SUM(Quantity) FROM InvoiceItem WHERE Code='M5'")).toDouble(), 'f', 3),
            QStringLiteral("1.000"));
        // Counting the rows that equal 0.125 shows that each dose was stored as such and not only
        // that their sum is right.
        QCOMPARE(count(QStringLiteral("InvoiceItem"), QStringLiteral("Code='M5' AND Quantity=0.125")), 8);

        // The register of the medicine: each dose as typed, the total of the eight.
        bool ok = false;
        const QString dispensed
            = utils->drugDispensedDocument(QStringLiteral("Morphine 10mg"), QStringLiteral("each"), QString(), 5, QDate(2024, 6, 1), &ok);
        QVERIFY(ok);
        // The register lists every dose with three decimals, while its total has two. The period
        // begins on 1 June, ahead of the test clock's 12 June.
        QCOMPARE(dispensed.count(QStringLiteral("quantity=\"0.125\"")), 8);
        QVERIFY2(dispensed.contains(QStringLiteral("total=\"1.00\"")), qPrintable(dispensed.right(200)));
        const QString received
            = utils->drugReceivedDocument(QStringLiteral("Morphine 10mg"), QStringLiteral("each"), QString(), 5, QDate(2024, 6, 1), &ok);
        QVERIFY(ok);
        QVERIFY2(received.contains(QStringLiteral("quantity=\"-1.00\"")), qPrintable(received));
    }

    // A typed amount that cannot be read as the user meant it adds no line: a clear message,
    // the field kept as typed for correction.
    void unreadableAmountRefused_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("corrected");
        QTest::addColumn<QString>("amount");
        // In this locale the comma is the group sign, and one digit after it is no group of
        // thousands. Dropping the sign would quietly turn 60,5 into 605, so the value is refused.
        QTest::newRow("comma in the price") << "en_US" << "price" << "60,5"
                                            << "The unit price \"60,5\" cannot be read as a number.\nType it with \".\" for the "
                                               "decimals, as in 1,234.50 (a group sign only between thousands); nothing was added."
                                            << "60.5" << "60.50";
        QTest::newRow("a point alone as the price") << "en_US" << "price" << "."
                                                    << "The unit price \".\" cannot be read as a number.\nType it with \".\" for "
                                                       "the decimals, as in 1,234.50 (a group sign only between thousands); nothing "
                                                       "was added."
                                                    << "40" << "40.00";
        // The mirror image of the first case: the point groups thousands here, so 60.5 is as
        // unclear as 60,5 is in English.
        QTest::newRow("point in a German price") << "de_DE" << "price" << "60.5"
                                                 << "The unit price \"60.5\" cannot be read as a number.\nType it with \",\" for "
                                                    "the decimals, as in 1.234,50 (a group sign only between thousands); nothing "
                                                    "was added."
                                                 << "60,5" << "60,50";
        QTest::newRow("comma in the discount") << "en_US" << "discount" << "1,5"
                                               << "The discount \"1,5\" cannot be read as a number.\nType it with \".\" for the "
                                                  "decimals, as in 1,234.50 (a group sign only between thousands); nothing was added."
                                               << "10" << "36.00";
        // A readable number can still be refused: the quantity takes three decimals, and rounding
        // 0.1255 would dispense something other than what was typed. The corrected 0.125 at 40.00
        // makes 5.00.
        QTest::newRow("four decimals in the quantity") << "en_US" << "quantity" << "0.1255"
                                                       << "The quantity \"0.1255\" has more than 3 decimals.\nType it with at most 3 "
                                                          "decimals; nothing was added."
                                                       << "0.125" << "5.00";
    }
    // One body serves all three fields. The lookup comes first, so the item is valid and nothing
    // but the typed value can be the cause of the refusal.
    void unreadableAmountRefused()
    {
        QFETCH(QString, locale);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, corrected);
        QFETCH(QString, amount);
        PRACTICE_ON(db, TestDb::SQLite);
        // Without this right the discount field is disabled and would take no keys. It has to be
        // there before page() reads the rights.
        QVERIFY(right(vet(), QStringLiteral("Dispense"), QStringLiteral("Discount Overide")));
        utils->setLocale(locale);
        utils->setDetails(42, 420);
        auto p = page();
        Dispense& page = *p;
        choose(page, QStringLiteral("Medication"));
        enter(page, QStringLiteral("M2"));
        QVERIFY(page.validated);
        QLineEdit* edit = field == "price" ? page.price_tf : field == "discount" ? page.discount_tf : page.quantity_tf;
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        // The field accepts the characters as typed; the judgement comes on adding, where it can
        // be explained.
        QCOMPARE(edit->text(), typed);
        DialogSeam::clearHistory();
        page.add_pb->click();
        QCOMPARE(messages(), QStringList{QStringLiteral("Dispense|") + message});
        QCOMPARE(page.list->topLevelItemCount(), 0);
        QCOMPARE(edit->text(), typed);
        // The refused text is left selected, so the user can type over it straight away.
        QCOMPARE(edit->selectedText(), typed);
        QVERIFY(page.validated); // the item stays ready: only the field needs correcting
        // Corrected, the line is added.
        edit->selectAll();
        QTest::keyClicks(edit, corrected);
        page.add_pb->click();
        QCOMPARE(page.list->topLevelItemCount(), 1);
        QCOMPARE(page.list->topLevelItem(0)->text(Dispense::AmountColumn), amount);
    }

    void returnAndCash_data() { addDialectRows(); }
    // A return stores negated lines, raises the stock and posts an 'RF' row. The second half stops
    // a return halfway and then saves the same lines as an ordinary cash sale, to show that the
    // negation doesn't outlive the return.
    void returnAndCash()
    {
        PRACTICE_START(db);
        utils->setDetails(42, 420);
        auto p = page();
        Dispense& page = *p;

        // A return of 2 at 50.00.
        dispense(page, QStringLiteral("Goods"), QStringLiteral("G2"), QStringLiteral("2"));
        QSignalSpy processed(&page, &Dispense::processed);
        page.refundInvoice();
        QCOMPARE(previews, 1);
        QCOMPARE(processed.size(), 1);
        const int returned = value(QStringLiteral("SELECT MAX(MyNumber) FROM Invoice")).toInt();
        QCOMPARE(storedLines(returned), QStringList({"Goods G2 -2.00 -100.00 DOG COLLAR 0.00 2024-06-12 420"}));
        // Five on hand and two brought back.
        QCOMPARE(stock(QStringLiteral("Goods"), QStringLiteral("G2")), 7.0);
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("Description='RF' AND MyNumber=?"), {returned}), 1);
        QCOMPARE(value(QStringLiteral("SELECT Amount FROM Journal WHERE Description='RF'")).toDouble(), -100.0);
        QCOMPARE(utils->documentMode, 0);

        // A return stopped at the cash-sale question keeps its lines negated; Save stores them
        // positive.
        utils->setDetails(-1, -1);
        dispense(page, QStringLiteral("Goods"), QStringLiteral("G3"), QStringLiteral("3"));
        answers << QStringLiteral("No");
        page.refundInvoice();
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("Clinova - Dispense"));
        // The page shows the lines negated although nothing was stored. Whatever is stored next
        // has to set the sign itself and can't rely on the list.
        QCOMPARE(column(page, 1), QStringList({QStringLiteral("-3")}));
        QCOMPARE(column(page, 3), QStringList({QStringLiteral("-30.00")}));
        QVERIFY(!page.isBusy());
        QVERIFY(page.save_pb->isEnabled());
        QCOMPARE(utils->documentMode, 0);
        // Still the one invoice of the completed return; the stopped one wrote nothing.
        QCOMPARE(count(QStringLiteral("Invoice")), 1);
        // Cash sale: account 1, patient 0.
        answers << QStringLiteral("Yes");
        page.saveInvoice();
        // Answering "Yes" selects the cash client in utils as well, so later steps work with
        // account 1 and patient 0 and not with no client.
        QCOMPARE(utils->getAccountNumber(), 1);
        QCOMPARE(utils->getPatientNumber(), 0);
        const int cash = value(QStringLiteral("SELECT MAX(MyNumber) FROM Invoice")).toInt();
        QCOMPARE(value(QStringLiteral("SELECT AccountNumber FROM Invoice WHERE MyNumber=?"), {cash}).toInt(), 1);
        QCOMPARE(value(QStringLiteral("SELECT PetNumber FROM Invoice WHERE MyNumber=?"), {cash}).toInt(), 0);
        QCOMPARE(storedLines(cash), QStringList({"Goods G3 3.00 30.00 CAT FOOD 0.00 2024-06-12 0"}));
        // Three sold from 25. The stopped return left no trace in the stock, or the level would be
        // 25.
        QCOMPARE(stock(QStringLiteral("Goods"), QStringLiteral("G3")), 22.0);
    }

    // A closed preview would normally leave the invoice pending for the client. For a cash sale
    // the test takes the offered edit instead and follows the lines back into the list and through
    // a second, completed process.
    void cashSaleClosedComesBack()
    {
        PRACTICE_ON(db, TestDb::SQLite);
        // The administrator is not asked for a code when editing, so only message boxes need
        // answers.
        utils->login = QStringLiteral("admin");
        auto p = page();
        Dispense& page = *p;
        dispense(page, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("1"));
        preview = 0;
        // Both answers are used up by the single call below: the first before the store, the
        // second after the preview has closed.
        answers << QStringLiteral("Yes") << QStringLiteral("&Yes"); // cash sale, then Edit
        page.processInvoice();
        QCOMPARE(previews, 1);
        // The closed cash sale came back into the editor; nothing stays pending.
        QCOMPARE(column(page, 2), QStringList({QStringLiteral("DOG FOOD 5KG")}));
        // The row is deleted and the item put back, so the level is 10 again. The number lives on
        // in editedNumber only.
        QCOMPARE(count(QStringLiteral("Invoice")), 0);
        QCOMPARE(stock(QStringLiteral("Goods"), QStringLiteral("G1")), 10.0);
        QVERIFY(page.editedNumber > 0);
        QVERIFY(page.isBusy());
        // Processing it now keeps its number.
        preview = 1;
        // Read before processing, which puts the member back to -1 once the number has been used.
        const int number = page.editedNumber;
        page.processInvoice();
        QCOMPARE(value(QStringLiteral("SELECT Status FROM Invoice WHERE MyNumber=?"), {number}).toString().trimmed(),
            QStringLiteral("C"));
        QCOMPARE(page.editedNumber, -1);
    }

    void failedStoreKeepsLines_data() { addDialectRows(); }
    // The database itself refuses the second of three lines. By then the header and the first line
    // have been written, so the test shows that the store is one transaction: everything goes
    // back, and the page still holds what the user entered.
    void failedStoreKeepsLines()
    {
        PRACTICE_START(db);
        QStringList arm, disarm;
        // The trigger compares with 'CAT FOOD' because item descriptions are stored in capitals.
        // PostgreSQL needs a function before the trigger, so the statements are kept in a list and
        // run in order.
        if (dialect == TestDb::SQLite) {
            arm << QStringLiteral("CREATE TRIGGER refuse_line BEFORE INSERT ON InvoiceItem WHEN NEW.Description='CAT FOOD' "
                                  "BEGIN SELECT RAISE(ABORT, 'line refused'); END");
            disarm << QStringLiteral("DROP TRIGGER refuse_line");
        } else if (dialect == TestDb::MySQL) {
            arm << QStringLiteral(
                "CREATE TRIGGER refuse_line BEFORE INSERT ON InvoiceItem FOR EACH ROW "
                "BEGIN IF NEW.Description='CAT FOOD' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='line refused'; "
                "END IF; END");
            disarm << QStringLiteral("DROP TRIGGER refuse_line");
        } else {
            arm << QStringLiteral("CREATE FUNCTION refuse_line() RETURNS trigger AS $$ BEGIN IF NEW.Description='CAT FOOD' "
                                  "THEN RAISE EXCEPTION 'line refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                << QStringLiteral("CREATE TRIGGER refuse_line BEFORE INSERT ON InvoiceItem FOR EACH ROW "
                                  "EXECUTE FUNCTION refuse_line()");
            disarm << QStringLiteral("DROP TRIGGER refuse_line ON InvoiceItem");
        }
        for (const QString& sql : arm)
            QVERIFY(run(sql));
        utils->setDetails(42, 420);
        auto p = page();
        Dispense& page = *p;
        dispense(page, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("1"));
        dispense(page, QStringLiteral("Goods"), QStringLiteral("G3"), QStringLiteral("2"));
        dispense(page, QStringLiteral("Goods"), QStringLiteral("G2"), QStringLiteral("1"));
        QSignalSpy saved(&page, &Dispense::saved);
        page.saveInvoice();
        QCOMPARE(saved.size(), 0);
        QCOMPARE(messages().size(), 1);
        // The database's own text has to reach the user, as it is the only clue to the cause.
        QVERIFY(messages().first().contains(QStringLiteral("line refused")));
        QCOMPARE(count(QStringLiteral("Invoice")), 0);
        QCOMPARE(count(QStringLiteral("InvoiceItem")), 0);
        // The first line had lowered this level before the failure, so 10 means that the stock was
        // rolled back with the rows.
        QCOMPARE(stock(QStringLiteral("Goods"), QStringLiteral("G1")), 10.0);
        QCOMPARE(page.list->topLevelItemCount(), 3);
        QVERIFY(page.isBusy());
        // The buttons are locked during a store and must be released on failure as well, or the
        // user couldn't try again.
        for (QPushButton* b : {page.quote_pb, page.refund_pb, page.process_pb, page.save_pb})
            QVERIFY(b->isEnabled());
        // Once the trigger is gone, a retry stores each line once.
        for (const QString& sql : disarm)
            QVERIFY(run(sql));
        page.saveInvoice();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(count(QStringLiteral("Invoice")), 1);
        // Three lines and not five or six: nothing of the failed attempt was left behind to be
        // counted twice.
        QCOMPARE(count(QStringLiteral("InvoiceItem")), 3);
        QCOMPARE(stock(QStringLiteral("Goods"), QStringLiteral("G1")), 9.0);
        QCOMPARE(stock(QStringLiteral("Goods"), QStringLiteral("G3")), 23.0);
    }

    void quotes_data() { addDialectRows(); }
    // Keeps a pending sale beside the quotes throughout, because both belong to the same pet.
    // Quote lines must not end up in the sale, and the sale must not be closed by the quote.
    void quotes()
    {
        PRACTICE_START(db);
        utils->setDetails(42, 420);
        auto p = page();
        Dispense& page = *p;
        dispense(page, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("1"));
        page.saveInvoice();
        const int sale = pendingOf(420);
        QVERIFY(sale > 0);

        // A quote made while the sale is pending gets its own row and changes no stock.
        dispense(page, QStringLiteral("Goods"), QStringLiteral("G2"), QStringLiteral("3"));
        page.quoteInvoice();
        QCOMPARE(previews, 1);
        QCOMPARE(count(QStringLiteral("Invoice")), 2);
        // Two invoices exist at this point, so the one that isn't the sale is the quote.
        const int quote = value(QStringLiteral("SELECT MyNumber FROM Invoice WHERE MyNumber<>?"), {sale}).toInt();
        QCOMPARE(storedLines(quote), QStringList({"Goods G2 3.00 150.00 DOG COLLAR 0.00 2024-06-12 420"}));
        QCOMPARE(value(QStringLiteral("SELECT Status FROM Invoice WHERE MyNumber=?"), {quote}).toString().trimmed(),
            QStringLiteral("C"));
        // A completed quote is closed like an invoice, but its ledger row is of type 'Q' and the
        // stock stays at 5.
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("Description='Q' AND MyNumber=?"), {quote}), 1);
        QCOMPARE(storedLines(sale).size(), 1);
        QCOMPARE(pendingOf(420), sale);
        QCOMPARE(stock(QStringLiteral("Goods"), QStringLiteral("G2")), 5.0);
        QCOMPARE(page.list->topLevelItemCount(), 0);
        QCOMPARE(utils->documentMode, 0);

        // A closed quote preview leaves no row, keeps the lines and enables the buttons.
        dispense(page, QStringLiteral("Goods"), QStringLiteral("G3"), QStringLiteral("2"));
        // Closing a quote's preview undoes it, unlike a sale or return, which stays pending. The
        // counts are therefore the same as before and the line is still in the list.
        preview = 0;
        page.quoteInvoice();
        QCOMPARE(previews, 2);
        QCOMPARE(count(QStringLiteral("Invoice")), 2);
        QCOMPARE(count(QStringLiteral("InvoiceItem")), 2);
        QCOMPARE(page.list->topLevelItemCount(), 1);
        QVERIFY(page.isBusy());
        for (QPushButton* b : {page.quote_pb, page.refund_pb, page.process_pb, page.save_pb})
            QVERIFY(b->isEnabled());
        QCOMPARE(utils->documentMode, 0);
        QCOMPARE(messages(), QStringList()); // no Edit offered
        // The sale's pending invoice still holds only its own lines.
        QCOMPARE(storedLines(sale).size(), 1);
        // A quote answered "No" at the cash-sale question keeps its lines too.
        utils->setDetails(-1, -1);
        answers << QStringLiteral("No");
        page.quoteInvoice();
        QCOMPARE(page.list->topLevelItemCount(), 1);
        QCOMPARE(count(QStringLiteral("Invoice")), 2);
    }

    void petlessClients_data() { addDialectRows(); }
    // A client without a pet is stored under pet number -1, which several clients share. For such
    // invoices the account must be part of the search, while for a real pet the pet number alone
    // decides.
    void petlessClients()
    {
        PRACTICE_START(db);
        auto p = page();
        Dispense& page = *p;
        utils->setDetails(42, -1);
        dispense(page, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("1"));
        page.saveInvoice();
        QVERIFY(page.edit_pb->isVisibleTo(&page));
        utils->setDetails(43, -1);
        // The page doesn't notice a change of client by itself; checkPending() looks again and
        // shows or hides the Edit button.
        page.checkPending();
        QVERIFY(page.edit_pb->isHidden()); // 42's invoice is not 43's
        dispense(page, QStringLiteral("Goods"), QStringLiteral("G3"), QStringLiteral("1"));
        page.saveInvoice();
        QCOMPARE(count(QStringLiteral("Invoice")), 2);
        // One row for each account. A search by pet number alone would have added the second
        // client's line to the first one's invoice.
        QCOMPARE(count(QStringLiteral("Invoice"), QStringLiteral("AccountNumber=42 AND PetNumber=-1")), 1);
        QCOMPARE(count(QStringLiteral("Invoice"), QStringLiteral("AccountNumber=43 AND PetNumber=-1")), 1);
        // 42's pet sees its owner's pet-less pending invoice; 43's pet does not.
        utils->setDetails(42, 420);
        page.checkPending();
        QVERIFY(page.edit_pb->isVisibleTo(&page));
        // Closes 43's own pet-less invoice, so the only pending one left under pet -1 is 42's. If
        // the button showed for pet 430, it would have come from the wrong client.
        QVERIFY(run(QStringLiteral("UPDATE Invoice SET Status='C' WHERE AccountNumber=43")));
        utils->setDetails(43, 430);
        page.checkPending();
        QVERIFY(page.edit_pb->isHidden());
        // A real pet's pending invoice collects the stores whatever the account.
        utils->setDetails(42, 420);
        dispense(page, QStringLiteral("Goods"), QStringLiteral("G2"), QStringLiteral("1"));
        page.saveInvoice();
        const int pets = pendingOf(420);
        // The same pet under another account. The line joins the invoice begun under 42, which
        // ends with two lines.
        utils->setDetails(43, 420);
        dispense(page, QStringLiteral("Goods"), QStringLiteral("G2"), QStringLiteral("1"));
        page.saveInvoice();
        QCOMPARE(pendingOf(420), pets);
        QCOMPARE(storedLines(pets).size(), 2);
    }

    void editInvoice_data() { addDialectRows(); }
    // Takes a pending invoice back into the list and stores it again. The test compares the stored
    // lines, stock, dates and number before and after, and tries the refusals: nothing pending, a
    // wrong code and a schedule without the right.
    void editInvoice()
    {
        PRACTICE_START(db);
        utils->setDetails(42, 420);
        auto p = page();
        Dispense& page = *p;
        page.editInvoice();
        QCOMPARE(messages().last(), QStringLiteral("Edit Invoice|There are no Items pending"));

        dispense(page, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("2"));
        dispense(page, QStringLiteral("Goods"), QStringLiteral("G3"), QStringLiteral("1"));
        choose(page, QStringLiteral("Notes"));
        page.editor->setPlainText(QStringLiteral("Note"));
        page.addItem();
        page.saveInvoice();
        const int number = pendingOf(420);
        // Kept for three comparisons: after the aborted edit, and line by line after the invoice
        // is saved again.
        const QStringList before = storedLines(number);
        QCOMPARE(stock(QStringLiteral("Goods"), QStringLiteral("G1")), 8.0);

        // Another operator without the administrator code: aborted, nothing changes.
        answers << QStringLiteral("&Yes");
        // The confirmation comes first and the code after it, so the abort happens with the
        // question already answered "&Yes".
        texts << QStringLiteral("wrong");
        page.editInvoice();
        QCOMPARE(messages().last(), QStringLiteral("Edit Invoice|operation aborted"));
        QCOMPARE(storedLines(number), before);

        // The administrator takes it back, a day later: stock returned, rows gone.
        utils->login = QStringLiteral("admin");
        page.checkPermissions();
        // Moving on by a day separates the dates: lines that come back keep 12 June, while a new
        // line and the header get 13 June.
        Clock::set(QDateTime(QDate(2024, 6, 13), QTime(9, 0)));
        dispense(page, QStringLiteral("Goods"), QStringLiteral("G2"), QStringLiteral("1")); // a line already listed
        answers << QStringLiteral("&Yes");
        page.editInvoice();
        QCOMPARE(count(QStringLiteral("Invoice")), 0);
        QCOMPARE(count(QStringLiteral("InvoiceItem")), 0);
        QCOMPARE(stock(QStringLiteral("Goods"), QStringLiteral("G1")), 10.0);
        QCOMPARE(stock(QStringLiteral("Goods"), QStringLiteral("G3")), 25.0);
        // The restored lines go above the line that was already listed, in their stored order.
        // They have the stored capitals, the new one its price-list spelling.
        QCOMPARE(column(page, 2),
            QStringList({QStringLiteral("DOG FOOD 5KG"), QStringLiteral("CAT FOOD"), QStringLiteral("Note"),
                QStringLiteral("Dog Collar")}));
        // 45.00 and 10.00 from the restored lines, 50.00 from the collar.
        QCOMPARE(page.total_lab->text(), QStringLiteral("105.00"));
        QCOMPARE(page.editedNumber, number);
        QVERIFY(page.isBusy());
        QVERIFY(page.edit_pb->isHidden());
        // Save: the old number again, the lines' first dates kept, the stock as before.
        page.saveInvoice();
        // The number was free again after the rows were deleted, and the remembered editedNumber
        // is used instead of a new one. It is then set back to -1, so the next invoice doesn't
        // claim it.
        QCOMPARE(pendingOf(420), number);
        QCOMPARE(page.editedNumber, -1);
        const QStringList after = storedLines(number);
        QCOMPARE(after.mid(0, 3), before);
        QCOMPARE(after.at(3), QStringLiteral("Goods G2 1.00 50.00 DOG COLLAR 0.00 2024-06-13 420"));
        QCOMPARE(value(QStringLiteral("SELECT MyDate FROM Invoice WHERE MyNumber=?"), {number}).toString().left(10),
            QStringLiteral("2024-06-13"));
        QCOMPARE(stock(QStringLiteral("Goods"), QStringLiteral("G1")), 8.0);
        QCOMPARE(stock(QStringLiteral("Goods"), QStringLiteral("G2")), 4.0);

        // A line of a schedule the operator may not dispense: refused, nothing changes.
        QVERIFY(run(QStringLiteral("INSERT INTO InvoiceItem (InvoiceNumber,PetNumber,MyDate,Vet,Quantity,Category,Code,Price,"
                                   "Description,Description_A,Tax1,Tax2,Batch,Expiry,UnitOfMeasure,UnitOfMeasure_A) "
                                   "VALUES (?,420,'2024-06-13','JV',1,'Medication','M5',80,'MORPHINE','','Y','N','','','','')"),
            {number}));
        const QStringList locked = storedLines(number);
        answers << QStringLiteral("&Yes");
        page.editInvoice();
        QCOMPARE(
            messages().last(), QStringLiteral("Edit Invoice|You do not have enough permissions to edit the pending invoice"));
        // The refusal concerns the whole invoice, not the one line. G1 still stands at 8, so no
        // item was returned before the forbidden line was met.
        QCOMPARE(storedLines(number), locked);
        QCOMPARE(stock(QStringLiteral("Goods"), QStringLiteral("G1")), 8.0);
        QCOMPARE(page.list->topLevelItemCount(), 0);
        QVERIFY(!page.isBusy());
    }

    void editReturnAndQuoteStock()
    {
        // A return leaves negated lines with the stock already raised. Editing has to undo exactly
        // that, so the stock goes down here where a sale's edit would bring it up: 5, then 7 after
        // the return and 5 again.
        PRACTICE_ON(db, TestDb::SQLite);
        utils->login = QStringLiteral("admin");
        utils->setDetails(42, 420);
        auto p = page();
        Dispense& page = *p;
        // A stored return line comes back positive; editing it lowers the stock again.
        dispense(page, QStringLiteral("Goods"), QStringLiteral("G2"), QStringLiteral("2"));
        preview = 0;
        page.refundInvoice(); // closed: stays pending
        QCOMPARE(stock(QStringLiteral("Goods"), QStringLiteral("G2")), 7.0);
        QVERIFY(page.save_pb->isEnabled());
        answers << QStringLiteral("&Yes");
        page.editInvoice();
        // The list shows positive values once more, so the user decides afresh whether to sell or
        // to return. The quantity comes back with two decimals from the database.
        QCOMPARE(column(page, 1), QStringList({QStringLiteral("2.00")}));
        QCOMPARE(column(page, 3), QStringList({QStringLiteral("100.00")}));
        QCOMPARE(stock(QStringLiteral("Goods"), QStringLiteral("G2")), 5.0);
    }

    void pullQuote_data() { addDialectRows(); }
    // A pulled quote is not copied but dispensed anew: every item is looked up and priced as of
    // today, while quantity, discount, vet and notes are taken from the quote. The quote itself
    // stays as it was.
    void pullQuote()
    {
        PRACTICE_START(db);
        utils->setDetails(42, 420);
        // Quote 900, made at 100.00 for the brush (now 120.00), with a note first.
        QVERIFY(run(QStringLiteral("INSERT INTO Invoice (MyNumber,MyDate,PetNumber,AccountNumber,Status,Tax1,Tax2,Cashier) "
                                   "VALUES (900,'2024-05-01',420,42,'C',0.14,0,'Sue')")));
        const QString lineSql
            = QStringLiteral("INSERT INTO InvoiceItem (InvoiceNumber,PetNumber,MyDate,Vet,Quantity,Category,Code,"
                             "Price,Discount,Description,Description_A,Tax1,Tax2,Batch,Expiry,UnitOfMeasure,"
                             "UnitOfMeasure_A) VALUES (?,420,'2024-05-01','JV',?,?,?,?,?,?,'','Y','N','','','','')");
        QVERIFY(
            run(lineSql, {900, 0, QStringLiteral("Notes"), QString(QLatin1String("")), 0, 0, QStringLiteral("Quoted by phone")}));
        // Two at 100.00 less 10 % were 180 when quoted. At today's 120.00 the line must come to
        // 216.00.
        QVERIFY(run(lineSql, {900, 2, QStringLiteral("Goods"), QStringLiteral("G4"), 180, 10, QStringLiteral("GROOMING BRUSH")}));
        QVERIFY(run(QStringLiteral("UPDATE Goods SET Price=120 WHERE Code='G4'")));
        // With this check on, an exact code would wait at the quantity. Pulling must add its lines
        // without that stop and leave the setting as it found it, which the later check of
        // qtyCheck confirms.
        settings->setValue(QStringLiteral("/Global/QtyCheck"), true);
        auto p = page();
        Dispense& page = *p;
        QVERIFY(page.qtyCheck);
        page.pullQuote(900);
        QCOMPARE(column(page, 2), QStringList({QStringLiteral("Quoted by phone"), QStringLiteral("Grooming Brush")}));
        // Row 0 is the note and row 1 the brush. The description has its price-list spelling,
        // which shows that it was looked up and not taken from the stored capitals.
        QCOMPARE(column(page, 1).at(1), QStringLiteral("2.00"));
        QCOMPARE(column(page, 10).at(1), QStringLiteral("10.00"));
        QCOMPARE(column(page, 3).at(1), QStringLiteral("216.00"));
        QCOMPARE(column(page, 7).at(1), QStringLiteral("2024-06-12"));
        QCOMPARE(column(page, 0).at(1), QStringLiteral("JV"));
        QVERIFY(page.qtyCheck);
        QVERIFY(page.isBusy());
        QCOMPARE(messages(), QStringList());
        QCOMPARE(count(QStringLiteral("InvoiceItem"), QStringLiteral("InvoiceNumber=900")), 2);

        // A refused pull keeps the earlier lines and the client's rates.
        page.setDiscount(QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("0"));
        // The operator has no right to Lab, so one line is enough to refuse the quote.
        QVERIFY(run(lineSql, {900, 1, QStringLiteral("Lab"), QStringLiteral("L1"), 250, 0, QStringLiteral("BLOOD PANEL")}));
        page.pullQuote(900);
        QCOMPARE(messages().last(), QStringLiteral("Pull Quote|You do not have enough permissions to pull the selected quote"));
        // The two lines are those of the first pull. A refused pull must neither remove them nor
        // leave a part of the new quote behind.
        QCOMPARE(page.list->topLevelItemCount(), 2);
        QCOMPARE(page.goodsDiscount, QStringLiteral("10"));
        QCOMPARE(page.total_lab->text(), QStringLiteral("216.00"));
        // An item no longer valid.
        QVERIFY(run(QStringLiteral("DELETE FROM InvoiceItem WHERE Category='Lab'")));
        // The Lab line has gone and the brush is inactive, so the quote now fails for the item and
        // not for the rights. The message names the category and the stored description.
        QVERIFY(run(QStringLiteral("UPDATE Goods SET Active='N' WHERE Code='G4'")));
        page.pullQuote(900);
        QCOMPARE(
            messages().last(), QStringLiteral("Pull Quote|Can not pull quote as \"Goods : GROOMING BRUSH\" is no longer valid"));
        QCOMPARE(page.list->topLevelItemCount(), 2);
    }

    // An edited invoice gives up its number until it is saved, and another invoice may take it in
    // between. The save then has to use a new number and not fail or overwrite the other row.
    void editedNumberTaken()
    {
        PRACTICE_ON(db, TestDb::SQLite);
        utils->login = QStringLiteral("admin");
        utils->setDetails(42, 420);
        auto p = page();
        Dispense& page = *p;
        dispense(page, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("1"));
        page.saveInvoice();
        const int number = pendingOf(420);
        answers << QStringLiteral("&Yes");
        page.editInvoice();
        QCOMPARE(page.editedNumber, number);
        // Meanwhile another station's invoice took that number.
        QVERIFY(run(QStringLiteral("INSERT INTO Invoice (MyNumber,MyDate,PetNumber,AccountNumber,Status,Tax1,Tax2,Cashier) "
                                   "VALUES (?,'2024-06-12',430,43,'C',0.14,0,'Sue')"),
            {number}));
        page.saveInvoice();
        // The edit question is the only message: moving to another number happens without a word.
        QCOMPARE(messages(),
            QStringList({QStringLiteral("Edit Invoice|<b>Are you sure you wish to edit the active invoice ?</b>"
                                        "<p>This should only be done if there is an error in the contents.<p>"
                                        "Normal procedure is to simply continue adding new items and save.<p>"
                                        "To view or print the process to date press <b>Process</b> and use "
                                        "<b>CLOSE</b> in the print preview, you will then be offered an option "
                                        "to print.")}));
        const int stored = pendingOf(420);
        // A higher number than the one lost, and the edit is over, so editedNumber is -1 although
        // the old number wasn't used.
        QVERIFY(stored > number);
        QCOMPARE(storedLines(stored).size(), 1);
        QCOMPARE(page.editedNumber, -1);
        // Still pet 430: the other station's row has not been replaced.
        QCOMPARE(value(QStringLiteral("SELECT PetNumber FROM Invoice WHERE MyNumber=?"), {number}).toInt(), 430);
    }

    void failedEditChangesNothing_data() { addDialectRows(); }
    // The counterpart of the failed store. The refusal strikes at the end of the edit, when the
    // stock has been returned and the lines deleted, so all of that must be rolled back and the
    // page must stay as it was before.
    void failedEditChangesNothing()
    {
        PRACTICE_START(db);
        utils->login = QStringLiteral("admin");
        utils->setDetails(42, 420);
        auto p = page();
        Dispense& page = *p;
        dispense(page, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("2"));
        page.saveInvoice();
        const int number = pendingOf(420);
        // The last statement of the edit (deleting the Invoice row) is refused.
        if (dialect == TestDb::SQLite) {
            QVERIFY(run(
                QStringLiteral("CREATE TRIGGER keep_invoice BEFORE DELETE ON Invoice BEGIN SELECT RAISE(ABORT, 'kept'); END")));
        } else if (dialect == TestDb::MySQL) {
            QVERIFY(run(QStringLiteral("CREATE TRIGGER keep_invoice BEFORE DELETE ON Invoice FOR EACH ROW "
                                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'kept'")));
        } else {
            QVERIFY(
                run(QStringLiteral("CREATE FUNCTION keep_invoice() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'kept'; END $$ "
                                   "LANGUAGE plpgsql")));
            QVERIFY(run(QStringLiteral(
                "CREATE TRIGGER keep_invoice BEFORE DELETE ON Invoice FOR EACH ROW EXECUTE FUNCTION keep_invoice()")));
        }
        answers << QStringLiteral("&Yes");
        page.editInvoice();
        QVERIFY(messages().last().contains(QStringLiteral("kept")));
        QCOMPARE(storedLines(number).size(), 1);
        QCOMPARE(pendingOf(420), number);
        // Ten less the two of the saved invoice. A level of 10 would mean that the return of the
        // stock had outlived the rollback.
        QCOMPARE(stock(QStringLiteral("Goods"), QStringLiteral("G1")), 8.0);
        // The list is filled only by an edit that succeeded; lines shown here would exist in the
        // database and on the page at once and could be stored twice.
        QCOMPARE(page.list->topLevelItemCount(), 0);
        QCOMPARE(page.editedNumber, -1);
        QVERIFY(!page.isBusy());
    }

    // Sends the text through a real pseudo terminal, so the serial port class, opened by name and
    // speed, takes part. The lines test covers the content with a recording port.
    void poleDisplayOnSerialLine()
    {
        PtyPair pty;
        QString why;
        if (!pty.start(&why))
            QFAIL(qPrintable(why));
        PRACTICE_ON(db, TestDb::SQLite);
        utils->polePort = SerialPort::create(pty.writeEnd(), QStringLiteral("1200"), false);
        QVERIFY(utils->polePort->isOpen());
        auto p = page();
        // Throws away whatever creating the page sent, so that the read below begins with the
        // bytes of the added line.
        pty.drain(100);
        dispense(*p, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("2"));
        // Thirteen bytes come before the 40 characters of text. Only their number is checked, then
        // the text itself.
        const QByteArray bytes = pty.read(53);
        QCOMPARE(bytes.size(), 53);
        QCOMPARE(bytes.right(40), QByteArray("      2 Dog Food 5kg               45.00"));
    }

    // The answer of the label dialog serves as the expected number too: 1 for a printed label and
    // its remarks row, 0 for none.
    void rxLabels_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("printed") << 1;
        QTest::newRow("cancelled") << 0;
    }
    // Follows label printing through save, quote and process. A printed label adds a Labels row
    // and a remarks row to the invoice, while a cancelled one leaves the store itself unharmed.
    void rxLabels()
    {
        QFETCH(int, answer);
        PRACTICE_ON(db, TestDb::SQLite);
        settings->setValue(QStringLiteral("/Global/EnableLabelPrinting"), true);
        // Removes the items' own remarks, so any remarks row in the invoice can only come from a
        // label.
        QVERIFY(run(QStringLiteral("UPDATE Medication SET Remarks=''")));
        utils->setDetails(42, 420);
        auto p = page();
        Dispense& page = *p;
        dispense(page, QStringLiteral("Medication"), QStringLiteral("M1"), QStringLiteral("1"));
        dispense(page, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("1"));
        labelText = QStringLiteral("Give 1 tablet twice daily");
        labelAnswer = answer;
        page.saveInvoice();
        // One label for two lines: the medicine gets one and the dog food doesn't.
        QCOMPARE(labels, 1);
        const int invoice = pendingOf(420);
        QStringList expected{"Medication M1 1.00 12.34 AMOXICILLIN 250MG 0.00 2024-06-12 420",
            "Goods G1 1.00 22.50 DOG FOOD 5KG 0.00 2024-06-12 420"};
        // The label text comes after both items and keeps its case, as it is free text and not an
        // item description.
        if (answer)
            expected << "Remarks  0.00 0.00 Give 1 tablet twice daily 0.00 2024-06-12 420";
        QCOMPARE(storedLines(invoice), expected);
        // The record in Labels carries the invoice's number, so the label can be traced to its
        // sale.
        QCOMPARE(count(QStringLiteral("Labels"), QStringLiteral("InvoiceNumber=?"), {invoice}), answer);
        QCOMPARE(page.list->topLevelItemCount(), 0);
        // A quote prints no label.
        dispense(page, QStringLiteral("Medication"), QStringLiteral("M1"), QStringLiteral("1"));
        page.quoteInvoice();
        QCOMPARE(labels, 1);
        // Processed: the label's remarks row is part of the invoice when its preview shows.
        dispense(page, QStringLiteral("Medication"), QStringLiteral("M1"), QStringLiteral("1"));
        // Counted before the store, because the earlier save may have left a remarks row of its
        // own.
        const int before = count(QStringLiteral("InvoiceItem"), QStringLiteral("Category='Remarks'"));
        page.processInvoice();
        QCOMPARE(labels, 2);
        // The value was taken while the preview was open. If the label were handled only after the
        // preview, the count would still be the old one and the printed invoice would lack the
        // instructions.
        QCOMPARE(remarksAtPreview, before + answer);
    }
};

// The test class is declared in this source file and uses Q_OBJECT, so the generated moc code has
// to be included below it, where the full class is known.
CLINOVA_TEST_MAIN(TestDispense)
#include "tst_dispense.moc"
