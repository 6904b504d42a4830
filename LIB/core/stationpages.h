#ifndef STATIONPAGES_H
#define STATIONPAGES_H
// The pages both stations show after their own first tabs, in the stations' order and with their
// captions: vaccinations, patient, client, complaint, account history, tools panel, images and
// the appointment book.

class Client;
class Complaint;
class Diary;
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

} // namespace StationPages

#endif
