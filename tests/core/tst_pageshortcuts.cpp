// A key shared by the shown page of a tab widget and the window around it goes to the page's
// widget on every press (a label's buddy focused, a button clicked); on the other pages it keeps
// the window's meaning; a key that two widgets of the page share keeps the toolkit's turns.
#include "testsupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QVBoxLayout>

#include "pageshortcuts.h"

namespace {
struct Window {
    QWidget top;
    QCheckBox* theatre = new QCheckBox(QStringLiteral("Move to &Theatre"), &top);
    QTabWidget* stack = new QTabWidget(&top);
    QWidget* patient = new QWidget;
    QLineEdit* colour = new QLineEdit(patient);
    QWidget* dispense = new QWidget;
    QPushButton* type = new QPushButton(QStringLiteral("&Type"), dispense);
    QWidget* twice = new QWidget;
    QWidget* client = new QWidget;

    Window()
    {
        auto* layout = new QVBoxLayout(&top);
        layout->addWidget(theatre);
        layout->addWidget(stack);
        auto* label = new QLabel(QStringLiteral("&colour"), patient);
        label->setBuddy(colour);
        new QVBoxLayout(patient);
        patient->layout()->addWidget(label);
        patient->layout()->addWidget(colour);
        new QVBoxLayout(dispense);
        dispense->layout()->addWidget(type);
        new QVBoxLayout(twice);
        for (int i = 0; i < 2; ++i) {
            auto* edit = new QLineEdit(twice);
            auto* same = new QLabel(QStringLiteral("&Client %1").arg(i), twice);
            same->setBuddy(edit);
            twice->layout()->addWidget(same);
            twice->layout()->addWidget(edit);
        }
        stack->addTab(patient, QStringLiteral("&Patient"));
        stack->addTab(dispense, QStringLiteral("&Dispense"));
        stack->addTab(twice, QStringLiteral("T&wice"));
        stack->addTab(client, QStringLiteral("&Client"));
        new PageShortcuts(stack, &top);
        top.show();
    }
};
} // namespace

class TestPageShortcuts : public QObject
{
    Q_OBJECT
private slots:
    void sharedKeys()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.top));
        QSignalSpy typed(w.type, &QPushButton::clicked);

        for (int press = 0; press < 3; ++press) {
            w.stack->setCurrentWidget(w.patient);
            QTest::keyClick(&w.top, Qt::Key_C, Qt::AltModifier);
            QCOMPARE(w.stack->currentWidget(), w.patient);
            QVERIFY(w.colour->hasFocus());
        }
        w.stack->setCurrentWidget(w.dispense);
        for (int press = 1; press <= 2; ++press) {
            QTest::keyClick(&w.top, Qt::Key_T, Qt::AltModifier);
            QTRY_COMPARE(typed.size(), press); // clicked each time, as if the key were its alone
        }
        QVERIFY(!w.theatre->isChecked());

        // Elsewhere the window's meaning.
        w.stack->setCurrentWidget(w.dispense);
        QTest::keyClick(&w.top, Qt::Key_C, Qt::AltModifier);
        QCOMPARE(w.stack->currentWidget(), w.client);
        QTest::keyClick(&w.top, Qt::Key_P, Qt::AltModifier);
        QCOMPARE(w.stack->currentWidget(), w.patient);
        QTest::keyClick(&w.top, Qt::Key_T, Qt::AltModifier);
        QTRY_VERIFY(w.theatre->isChecked());
        QCOMPARE(typed.size(), 2);

        // Shared within the page: no choice is made for it.
        w.stack->setCurrentWidget(w.twice);
        QCOMPARE(PageShortcuts::target(w.twice, QKeySequence(QStringLiteral("Alt+C"))), nullptr);
        QCOMPARE(PageShortcuts::target(w.patient, QKeySequence(QStringLiteral("Alt+C"))), nullptr); // not shown
        w.stack->setCurrentWidget(w.patient);
        QVERIFY(PageShortcuts::target(w.patient, QKeySequence(QStringLiteral("Alt+C"))));
    }
};

CLINOVA_TEST_MAIN(TestPageShortcuts)
#include "tst_pageshortcuts.moc"
