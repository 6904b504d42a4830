#ifndef STATIONPAGES_H
#define STATIONPAGES_H
// The pages both stations show after their own first tabs, in the stations' order and with their
// captions: vaccinations, patient, client, complaint, account history, tools panel, images and
// the appointment book.

class Client;
class Complaint;
class Diary;
class Dispense;
class Image;
class Invoice;
class Patient;
class QTabWidget;
class Tools;
class Vaccination;

namespace StationPages {

// Makes the pages as tabs of `stack` (appended in order) and gives them to the window's members;
// the client page and the appointment book take the application's whole font.
void add(QTabWidget* stack, Vaccination*& vaccination, Patient*& patient, Client*& client, Complaint*& complaint,
         Invoice*& invoice, Tools*& tools, Image*& image, Diary*& diary);

// A station's log-on: the tools panel is shown with its rights cleared while the operator's code
// is asked (again after a wrong one); then the panel's and the dispense page's rights are the
// operator's and the dispense page is shown. False when the operator cancelled: the event loop
// is ended (without asking the windows to close).
bool logOn(QTabWidget* stack, Tools* tools, Dispense* dispense);

} // namespace StationPages

#endif
