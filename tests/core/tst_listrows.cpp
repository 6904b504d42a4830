// List rows (colours, sorting, multi-line rows) on real tree widgets, and the translator's
// fallback over contexts on a real translation file.
#include "testsupport.h"

#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QTreeWidget>

#include "ovlistdelegate.h"
#include "ovlistitem.h"
#include "ovtranslator.h"

namespace {
// The colour in the middle of a row's second (empty) cell, as the view painted it.
QColor cellColour(QTreeWidget& view, QTreeWidgetItem* row, int column = 1)
{
    // Grabbing the viewport renders the rows through the delegate, so the pixel read is what a
    // user would see. The x comes from the header and the y from the row's rectangle; both are
    // viewport coordinates and can be combined directly.
    const QImage shot = view.viewport()->grab().toImage();
    const QRect r = view.visualItemRect(row);
    const int x = view.header()->sectionViewportPosition(column) + view.header()->sectionSize(column) / 2;
    return shot.pixelColor(x, r.center().y());
}

// The top left pixel of a cell rather than its middle: colours() uses it to see the line drawn
// along the cell's edge, which the fill colour must not cover.
QColor cellCorner(QTreeWidget& view, QTreeWidgetItem* row, int column = 1)
{
    const QImage shot = view.viewport()->grab().toImage();
    const QRect r = view.visualItemRect(row);
    return shot.pixelColor(view.header()->sectionViewportPosition(column), r.top());
}

// Sorting a QTreeWidget moves the items themselves, so walking the top-level rows by index gives
// the texts in the order shown.
QStringList columnTexts(QTreeWidget& view)
{
    QStringList out;
    for (int i = 0; i < view.topLevelItemCount(); ++i)
        out << view.topLevelItem(i)->text(0);
    return out;
}
}

class TestListRows : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every data row. Number texts are read with the default locale, so "1,000" counts
    // as 1000 only with the comma as group separator; on a machine set to another language the
    // expected orders would differ. cleanupTestCase() leaves the C locale behind.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    // The expected colours follow the low four bits of the state: 16 & 15 = 0, 17 & 15 = 1 and -1
    // & 15 = 15. The last is why -1 is listed: a plain remainder by 16 would give -1 in C++, not
    // 15.
    void colours_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QColor>("background"); // invalid: the view's Light colour
        QTest::addColumn<QColor>("text");       // invalid: the view's text colour
        QTest::newRow("0") << 0 << QColor() << QColor();
        QTest::newRow("1 light grey") << 1 << QColor(230, 230, 230) << QColor();
        QTest::newRow("2 red") << 2 << QColor(255, 0, 0) << QColor(255, 255, 0);
        QTest::newRow("3 dark green") << 3 << QColor(0, 128, 0) << QColor(255, 255, 255);
        QTest::newRow("15 dark green") << 15 << QColor(0, 128, 0) << QColor(255, 255, 255);
        QTest::newRow("16 as 0") << 16 << QColor() << QColor();
        QTest::newRow("17 as 1") << 17 << QColor(230, 230, 230) << QColor();
        QTest::newRow("-1 as 15") << -1 << QColor(0, 128, 0) << QColor(255, 255, 255);
    }
    void colours()
    {
        QFETCH(int, state);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        QTreeWidget view;
        QPalette pal = view.palette();
        // Light, Base and Text get three unlike colours, none of them a state colour. A row of
        // state 0 painted with Base instead of Light then shows as a wrong pixel, which the
        // platform's default palette might hide.
        pal.setColor(QPalette::Light, QColor(200, 220, 240));
        pal.setColor(QPalette::Base, QColor(250, 250, 210));
        pal.setColor(QPalette::Text, QColor(10, 20, 30));
        view.setPalette(pal);
        view.setColumnCount(2);
        view.resize(300, 200);
        // Two rows take the same state and only one is selected, so one grab-and-compare covers
        // the state's own colour and the selection colour over it. Column 1 stays empty in both,
        // which keeps glyphs out of the sampled pixel.
        auto* row = new OvListItem(&view);
        row->setText(0, "x");
        auto* selected = new OvListItem(&view);
        selected->setText(0, "y");
        row->setAltVisual(state);
        selected->setAltVisual(state);
        selected->setSelected(true);
        view.show();
        // Row rectangles and painted pixels mean something only after the view has been laid out,
        // so nothing is measured before the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // The getter returns the number as it was given: 17 reads back as 17 although the row is
        // drawn like state 1.
        QCOMPARE(row->getAltVisual(), state);
        const QColor expectedBackground = background.isValid() ? background : QColor(200, 220, 240);
        QCOMPARE(cellColour(view, row), expectedBackground);
        // Selection wins over every state, the coloured ones included, and reaches the empty
        // second column. The blue is fixed and not taken from the palette set above.
        QCOMPARE(cellColour(view, selected), QColor(51, 153, 255));
        QCOMPARE(cellCorner(view, row), QColor(Qt::gray));
        // The text colour is checked through the model role, since the sampled cell has no text to
        // look at. For a state without its own text colour the role must be unset, not filled with
        // a default: only then does the view's own text colour apply.
        const QBrush fg = row->data(0, Qt::ForegroundRole).value<QBrush>();
        if (text.isValid())
            QCOMPARE(fg.color(), text);
        else
            QCOMPARE(row->data(0, Qt::ForegroundRole).isValid(), false);
    }

    // Each dataChanged makes the view repaint, so the signal count stands for the repaints.
    // Setting state 2 twice must give one signal, although that state brings both a background and
    // a text colour; going on to state 1 gives the second.
    void repaintOnlyOnChange()
    {
        QTreeWidget view;
        auto* row = new OvListItem(&view);
        QSignalSpy changed(view.model(), &QAbstractItemModel::dataChanged);
        row->setAltVisual(2);
        row->setAltVisual(2);
        QCOMPARE(changed.count(), 1);
        row->setAltVisual(1);
        QCOMPARE(changed.count(), 2);
        // The background is answered for column 1 too, where nothing was ever set: the state
        // belongs to the whole row and not to a cell.
        QCOMPARE(row->data(1, Qt::BackgroundRole).value<QBrush>().color(), QColor(230, 230, 230));
    }

    void multiLineRows()
    {
        QTreeWidget view;
        view.resize(300, 300);
        auto* single = new OvListItem(&view);
        single->setText(0, "first line\nsecond line");
        // The constructor that takes a preceding item is the one that turns multi-line display on;
        // the one with the view alone leaves it off. The same two-line text in both rows makes
        // that the only difference between them.
        auto* multi = new OvListItem(&view, single);
        multi->setText(0, "first line\nsecond line");
        auto* plain = new OvListItem(&view, multi);
        plain->setText(0, "one line");
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.indexOfTopLevelItem(multi), 1);
        QVERIFY(!single->multiLinesEnabled());
        QVERIFY(multi->multiLinesEnabled());
        // A row with multi-line off must be as high as a row of one line even though its text
        // holds a line break. The multi-line row must be more than 5 pixels higher, so a small
        // difference in padding cannot pass for a second line.
        QCOMPARE(view.visualItemRect(single).height(), view.visualItemRect(plain).height());
        QVERIFY(view.visualItemRect(multi).height() > view.visualItemRect(single).height() + 5);
        QCOMPARE(single->text(0), QString("first line\nsecond line")); // the text itself is kept
    }

    // Numbers stand before texts in both directions; only the order inside each group turns round.
    // "10" after "9" in the ascending row shows comparison by value, as text comparison would put
    // "10" first. The empty text counts as a text, the smallest one, not as 0.
    void sorting_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("sorted");
        const QStringList mixed{"10", "abc", "9", "", "2.5"};
        QTest::newRow("ascending") << mixed << int(Qt::AscendingOrder) << QStringList{"2.5", "9", "10", "", "abc"};
        QTest::newRow("descending") << mixed << int(Qt::DescendingOrder) << QStringList{"10", "9", "2.5", "abc", ""};
        QTest::newRow("negative") << QStringList{"2", "-5", "x", "0"} << int(Qt::AscendingOrder)
                                  << QStringList{"-5", "0", "2", "x"};
        QTest::newRow("grouped numbers") << QStringList{"1,000", "999", "b", "a"} << int(Qt::AscendingOrder)
                                         << QStringList{"999", "1,000", "a", "b"};
    }
    // One expected order is checked along three ways in: a direct sortItems(), sorting driven by
    // the header, and rows built without a view and added together.
    void sorting()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, order);
        QFETCH(QStringList, sorted);
        QTreeWidget view;
        for (const QString& t : texts)
            (new OvListItem(&view))->setText(0, t);
        view.sortItems(0, Qt::SortOrder(order));
        QCOMPARE(columnTexts(view), sorted);
        // The same with sorting switched on by the user's header click.
        view.setSortingEnabled(true);
        // QHeaderView ignores a sort indicator equal to the current one. Going to the opposite
        // order first makes the second call a real change, so the order compared below comes from
        // a fresh sort and not from the sortItems() above.
        view.header()->setSortIndicator(0, Qt::SortOrder(order == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                      : Qt::AscendingOrder));
        view.header()->setSortIndicator(0, Qt::SortOrder(order));
        QCOMPARE(columnTexts(view), sorted);
        // Rows made without a view and added in one step sort alike.
        QTreeWidget bulk;
        // These rows are made without a view, so no constructor gets hold of it; the view is
        // prepared by an explicit call before they go in.
        OvListItem::prepareView(&bulk);
        QList<QTreeWidgetItem*> rows;
        for (const QString& t : texts) {
            auto* row = new OvListItem();
            row->setText(0, t);
            rows << row;
        }
        bulk.addTopLevelItems(rows);
        bulk.sortItems(0, Qt::SortOrder(order));
        QCOMPARE(columnTexts(bulk), sorted);
    }

    // Rows added in one step land in the order the view's own sort gives them: numbers by
    // value before texts, texts by the locale, equal rows in the order they came, both sort
    // directions, a view that sorts and one that does not, rows already there kept in order.
    void addRowsAsTheViewSorts_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("sortingEnabled");
        QTest::addColumn<int>("already"); // rows in the view before
        // Three columns, two directions, sorting on or off and an empty or filled view: 3 * 2 * 2
        // * 2 = 24 data rows, each with its own name so a failing combination can be told from the
        // log.
        for (int column : {0, 1, 3}) // 3: numbers only, with ties
            for (int order : {int(Qt::AscendingOrder), int(Qt::DescendingOrder)})
                for (bool enabled : {true, false})
                    for (int already : {0, 5})
                        QTest::newRow(qPrintable(QStringLiteral("column %1, %2, %3, %4 before")
                                                     .arg(column)
                                                     .arg(order == Qt::AscendingOrder ? "ascending" : "descending")
                                                     .arg(enabled ? "sorting" : "not sorting")
                                                     .arg(already)))
                            << column << order << enabled << already;
    }
    // The slow view is the reference: it adds the rows and lets Qt sort. addRows() has to reach
    // the same order, and leave the view in the same sorting state, by its own way.
    void addRowsAsTheViewSorts()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(bool, sortingEnabled);
        QFETCH(int, already);
        static const char* const texts[] = {"12", "3", "", "abc", "Abd", "1,200.50", "-4", "3", "x", "0", "12.0", "b", "", "7"};
        // The factors 5 and 3 share no divisor with the 14 texts, so any 14 rows in succession use
        // each text once, in a scrambled order: with seed 0, column 0 starts "12", "1,200.50",
        // "12.0". Forty rows repeat the texts, which gives many ties. Each call makes new items,
        // as an item can belong to one view only.
        auto rows = [&](int count, int seed) {
            QList<QTreeWidgetItem*> made;
            for (int i = 0; i < count; ++i) {
                auto* row = new OvListItem();
                row->setText(0, QLatin1String(texts[(i * 5 + seed) % 14]));
                row->setText(1, QLatin1String(texts[(i * 3 + seed + 1) % 14]));
                // The running number tells rows of one batch apart when their sort texts are
                // equal, so a tie that lands in the wrong order becomes visible.
                row->setText(2, QString::number(i)); // where it came from
                // Gives -2 to 2: row 0 gets 0 - 2 = -2, row 1 gets 7 % 5 - 2 = 0, row 2 gets 14 %
                // 5 - 2 = 2. Forty rows over five values mean eight rows for each value.
                row->setText(3, QString::number((i * 7 + seed) % 5 - 2));
                bool number = false;
                const double value = QLocale().toDouble(row->text(0), &number);
                // Some rows carry a ready sort value and the rest leave it to be read from the
                // text. Both kinds have to compare alike: row 0 ("12") gets the value 12, row 2
                // ("12.0") gets none, and the two must still tie.
                if (i % 4 == 0 && number && !row->text(0).isEmpty())
                    row->setSortValue(0, value); // as the text reads
                made << row;
            }
            return made;
        };
        auto fill = [&](QTreeWidget& view, bool fast) {
            view.setColumnCount(4);
            // The column and direction are set before any row is there, so they stand in the
            // header when addRows() is called. The earlier rows then go in with sorting off;
            // switching it on sorts them, leaving it off keeps them as they came.
            view.sortByColumn(column, Qt::SortOrder(order));
            view.setSortingEnabled(false);
            view.addTopLevelItems(rows(already, 3));
            view.setSortingEnabled(sortingEnabled);
            QList<QTreeWidgetItem*> made = rows(40, 0);
            if (fast) {
                OvListItem::addRows(&view, made, true);
            } else {
                OvListItem::prepareView(&view);
                view.addTopLevelItems(made);
                view.sortItems(column, Qt::SortOrder(order));
            }
        };
        QTreeWidget fast;
        QTreeWidget slow;
        fill(fast, true);
        fill(slow, false);
        // All four columns are joined, because the sort column alone would look the same with tied
        // rows swapped.
        auto seen = [](QTreeWidget& view) {
            QStringList out;
            for (int i = 0; i < view.topLevelItemCount(); ++i) {
                const QTreeWidgetItem* row = view.topLevelItem(i);
                out << row->text(0) + QLatin1Char('|') + row->text(1) + QLatin1Char('|') + row->text(2) + QLatin1Char('|')
                        + row->text(3);
            }
            return out;
        };
        QCOMPARE(fast.topLevelItemCount(), already + 40);
        QCOMPARE(seen(fast), seen(slow));
        // Adding the rows must not change how the view is set: sorting is on or off as before, and
        // the column and arrow in the header are those chosen earlier.
        QCOMPARE(fast.isSortingEnabled(), sortingEnabled);
        QCOMPARE(fast.sortColumn(), column);
        QCOMPARE(fast.header()->sortIndicatorOrder(), Qt::SortOrder(order));
        // A header click later sorts both alike.
        if (sortingEnabled) {
            // Picks a column other than the one sorted by. Qt's sort is stable, so ties in the new
            // column keep the order the rows had, and a wrong order left by addRows() would carry
            // through to this comparison.
            const int other = column == 0 ? 1 : 0;
            fast.header()->setSortIndicator(other, Qt::AscendingOrder); // as a header click
            slow.sortByColumn(other, Qt::AscendingOrder);
            QCOMPARE(seen(fast), seen(slow));
            fast.sortByColumn(column, Qt::DescendingOrder);
            slow.sortByColumn(column, Qt::DescendingOrder);
            QCOMPARE(seen(fast), seen(slow));
        }
    }

    // The report list's way: sorting off while the rows go in, then on. The rows stand as the
    // view's own sort of them in the order they came, and header clicks still sort.
    void sortingOnAsSorted_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        for (int column : {0, 1})
            for (int order : {int(Qt::AscendingOrder), int(Qt::DescendingOrder)})
                QTest::newRow(qPrintable(QStringLiteral("column %1, %2").arg(column).arg(order))) << column << order;
    }
    void sortingOnAsSorted()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        auto fill = [&](QTreeWidget& view, bool fast) {
            view.setColumnCount(3);
            // Sorting is switched on, given its column and direction, then switched off. The
            // header keeps both while the rows go in, and they apply again when sorting comes
            // back.
            view.setSortingEnabled(true);
            view.sortByColumn(column, Qt::SortOrder(order));
            view.setSortingEnabled(false);
            QList<QTreeWidgetItem*> made;
            for (int i = 0; i < 60; ++i) {
                auto* row = new OvListItem();
                // Column 0 runs 0, 7, 5, 3, 1 and so on through nine values, so 60 rows tie often.
                // Column 1 mixes kinds: every third row holds a number and the others "t0" to
                // "t3", starting "0", "t1", "t2", "3".
                row->setText(0, QString::number((i * 7) % 9));
                row->setText(1, i % 3 ? QStringLiteral("t%1").arg(i % 4) : QString::number(i % 5));
                row->setText(2, QString::number(i));
                made << row;
            }
            if (fast) {
                // Here addRows() puts the rows in order and sortingOnAsSorted() then switches
                // sorting on; in the slow view setSortingEnabled(true) does the sorting itself.
                // The outcome must be the same.
                OvListItem::addRows(&view, made, true);
                OvListItem::sortingOnAsSorted(&view);
            } else {
                OvListItem::prepareView(&view);
                view.addTopLevelItems(made);
                view.setSortingEnabled(true);
            }
        };
        auto seen = [](QTreeWidget& view) {
            QStringList out;
            for (int i = 0; i < view.topLevelItemCount(); ++i)
                out << view.topLevelItem(i)->text(0) + QLatin1Char('|') + view.topLevelItem(i)->text(1) + QLatin1Char('|')
                        + view.topLevelItem(i)->text(2);
            return out;
        };
        QTreeWidget fast;
        QTreeWidget slow;
        fill(fast, true);
        fill(slow, false);
        QCOMPARE(seen(fast), seen(slow));
        QVERIFY(fast.isSortingEnabled());
        QCOMPARE(fast.sortColumn(), column);
        QCOMPARE(fast.header()->sortIndicatorOrder(), Qt::SortOrder(order));
        // Columns 0 and 1 change places through 1 - column. The click has to reach the view's own
        // sort, so switching sorting on the fast way must leave the header connected.
        fast.header()->setSortIndicator(1 - column, Qt::DescendingOrder); // a header click
        slow.header()->setSortIndicator(1 - column, Qt::DescendingOrder);
        QCOMPARE(seen(fast), seen(slow));
        QCOMPARE(fast.sortColumn(), 1 - column);
    }

    // The delegate's kept sizes are the sizes the style gives, cell by cell, again and again.
    void sizesAsTheStyleGives()
    {
        QTreeWidget view;
        view.setColumnCount(3);
        QList<QTreeWidgetItem*> rows;
        // "12" and "2024-05-01" each occur twice, and column 1 holds the list backwards, so the
        // same text is measured in several cells and a kept size has occasions to be used again.
        const QStringList texts{"2024-05-01", "1,234.50", "", "12", "2024-05-01", "a\nb", "wide text here", "12"};
        for (int i = 0; i < texts.size(); ++i) {
            auto* row = new OvListItem(&view, i ? view.topLevelItem(i - 1) : nullptr); // multi-line rows
            row->setText(0, texts.at(i));
            row->setText(1, texts.at(texts.size() - 1 - i));
            row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
            row->setText(2, texts.at(i));
            // Row 3 shows "12" in a larger font while row 7 shows "12" in the normal one: a size
            // kept by text alone would be wrong for one of them. Row 4 likewise repeats the text
            // of row 0 with multi-line switched off.
            if (i == 3)
                row->setFont(0, QFont(QStringLiteral("Sans"), 20));
            if (i == 4)
                row->setMultiLinesEnabled(false);
        }
        // The test sets no delegate itself, so the cast succeeds only if creating the rows on the
        // view has installed one.
        auto* delegate = qobject_cast<OvListDelegate*>(view.itemDelegate());
        QVERIFY(delegate);
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.widget = &view;
        // The second pass asks for every size again, when it may come from what the first pass
        // kept. The qualified call goes past the override to Qt's own calculation, which serves as
        // the reference both times.
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < view.topLevelItemCount(); ++i)
                for (int c = 0; c < 3; ++c) {
                    const QModelIndex index = view.model()->index(i, c);
                    QCOMPARE(delegate->sizeHint(option, index), delegate->QStyledItemDelegate::sizeHint(option, index));
                }
        for (int c = 0; c < 3; ++c) {
            view.resizeColumnToContents(c);
            QVERIFY(view.columnWidth(c) > 0);
        }
    }

    // The third argument is the sort direction. Numbers go first either way, so the result for 5
    // against "text" turns from -1 to 1 when descending, where the larger item is placed first.
    // "5" and "5.0" are equal by value, and swapping the two items swaps the sign.
    void compareValues()
    {
        QTreeWidget view;
        auto* a = new OvListItem(&view);
        auto* b = new OvListItem(&view);
        a->setText(0, "5");
        b->setText(0, "5.0");
        QCOMPARE(a->compare(b, 0, true), 0);
        QCOMPARE(a->compare(b, 0, false), 0);
        b->setText(0, "text");
        QCOMPARE(a->compare(b, 0, true), -1);
        QCOMPARE(a->compare(b, 0, false), 1);
        QCOMPARE(b->compare(a, 0, true), 1);
        QCOMPARE(b->compare(a, 0, false), -1);
    }

    // The rows follow the search order: the context asked for, then the library's, then entries
    // without a context. "Close" is asked for under Reception and comes from the library;
    // "Missing" is in none of them, so find() gives null and the source text is shown.
    void translatorFallback_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("found");     // OvTranslator::find (null: none)
        QTest::addColumn<QString>("shown");     // what tr() shows
        QTest::newRow("own context") << "Reception" << "Next Customer" << "Reception next" << "Reception next";
        QTest::newRow("library context") << "Dispense" << "Next Customer" << "Library next" << "Library next";
        QTest::newRow("library before none") << "Reception" << "Close" << "Library close" << "Library close";
        QTest::newRow("no context") << "Dispense" << "Open" << "Plain open" << "Plain open";
        QTest::newRow("nowhere") << "Dispense" << "Missing" << QString() << "Missing";
    }
    void translatorFallback()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, found);
        QFETCH(QString, shown);
        OvTranslator tr;
        QVERIFY(tr.load(QStringLiteral(TRANSLATOR_QM)));
        const QByteArray ctx = context.toLatin1();
        const QByteArray src = source.toLatin1();
        const QString result = tr.find(ctx.constData(), src.constData(), nullptr);
        // QString treats null and empty as equal, so the comparison of the texts cannot tell "no
        // translation" from an empty one; nullness is compared separately.
        QCOMPARE(result.isNull(), found.isNull());
        QCOMPARE(result, found);

        // The second half goes through the application, as tr() does. The translator is a local
        // object registered by pointer, so it is taken out again before the next data row installs
        // its own.
        QVERIFY(QCoreApplication::installTranslator(&tr));
        QCOMPARE(QCoreApplication::translate(ctx.constData(), src.constData()), shown);
        QCoreApplication::removeTranslator(&tr);

        // The toolkit's own translator knows only the context asked for.
        QTranslator plain;
        QVERIFY(plain.load(QStringLiteral(TRANSLATOR_QM)));
        // No Dispense row has an entry under its own context, so Qt's translator must come back
        // null for all of them, including the two for which OvTranslator found a text.
        if (context == "Dispense")
            QVERIFY(plain.translate(ctx.constData(), src.constData()).isNull());
    }
};

CLINOVA_TEST_MAIN(TestListRows)
#include "tst_listrows.moc"
