/*
 * Fills a station's tab stack with the shared pages and runs the operator's log-on over them.
 * logOn() switches to a tools page that must already be in the stack, which is the one add()
 * makes; the dispense page is handed in by the caller.
 */
#include "stationpages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QTabWidget>

#include "client.h"
#include "complaint.h"
#include "diary.h"
#include "dispense.h"
#include "image.h"
#include "invoice.h"
#include "patient.h"
#include "tools.h"
#include "utility.h"
#include "vaccination.h"

void StationPages::add(QTabWidget* stack, Vaccination*& vaccination, Patient*& patient, Client*& client,
                       Complaint*& complaint, Invoice*& invoice, Tools*& tools, Image*& image, Diary*& diary)
{
    vaccination = new Vaccination(stack);
    stack->addTab(vaccination, QApplication::translate("StationPages", "&Vaccination"));
    patient = new Patient(stack);
    stack->addTab(patient, QApplication::translate("StationPages", "&Patient"));
    client = new Client(stack);
    stack->addTab(client, QApplication::translate("StationPages", "&Client"));
    complaint = new Complaint(stack);
    stack->addTab(complaint, QApplication::translate("StationPages", "F10 C&omplaint"));
    invoice = new Invoice(stack);
    stack->addTab(invoice, QApplication::translate("StationPages", "Docu&ments"));
    tools = new Tools(stack);
    stack->addTab(tools, QApplication::translate("StationPages", "&Utility"));
    image = new Image(stack);
    stack->addTab(image, QApplication::translate("StationPages", "Ima&ges"));
    diary = new Diary(stack);
    stack->addTab(diary, QApplication::translate("StationPages", "F11 Appointm&ents"));

    // The application's font as a whole, not only where the stack's title font leaves it open.
    QFont plain = QApplication::font();
    // A widget takes each font property not marked as resolved from its parent. With all of them
    // marked, nothing of the stack's own font reaches these two pages.
    plain.setResolveMask(QFont::AllPropertiesResolved);
    client->setFont(plain);
    diary->setFont(plain);
}

bool StationPages::logOn(QTabWidget* stack, Tools* tools, Dispense* dispense)
{
    stack->setCurrentWidget(tools);
    tools->clearPermissions();
    for (;;) {
        // 0 accepts the operator and 2 gives up; any other result asks again, without a limit on
        // the tries.
        const int result = utils->validateLoginId();
        if (result == 0)
            break;
        if (result == 2) {
            // exit() only tells the event loop to end and then returns here, so the false result
            // has to keep the caller from going on with its start.
            QCoreApplication::exit(0);
            return false;
        }
    }
    tools->checkPermissions();
    dispense->checkPermissions();
    stack->setCurrentWidget(dispense);
    return true;
}
