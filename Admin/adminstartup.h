// The start-up of the administration program: settings, library path, style, splash, the two
// translators, the default database connection, the application object "Admin", the log-on
// (only the operator "admin" is admitted; asked again until then, or cancelled) and the main
// window "Clinova - Admin". The program has no debug switch.
#ifndef ADMINSTARTUP_H
#define ADMINSTARTUP_H

#include <memory>

class OvTranslator;

class AdminStartup
{
public:
    AdminStartup();
    ~AdminStartup(); // releases the translators

    // Everything up to the shown main window (in `adm`): 0, or -1 when the start stopped (the
    // driver did not load, the database did not open, the practice details could not be read,
    // the log-on was cancelled); what stopped it has been shown.
    int start();
    // After the event loop: deletes the window and the settings object.
    void finish();

private:
    std::unique_ptr<OvTranslator> libraryTranslator;
    std::unique_ptr<OvTranslator> programTranslator;
};

#endif
