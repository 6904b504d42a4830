// The start-up that admin, reception and consult share, from the settings store to the shown
// main window, and the tear-down after the event loop.
//
// The program's main() creates the application object, then:
//     StationStartup startup(options);
//     const int started = startup.start();   // 0: the window is shown; -1: start-up failed
//     return started != 0 ? started : startup.exec();
// In order, start() creates the settings store ("Orlenda", "Clinova", user scope) in `settings`,
// adds the install folder's "lib" to the library path, applies the style named by the options'
// style key, sets up the debug log by "/Zarn/Debug" (as the options say), shows the splash,
// installs the library's and the program's translators, opens the default connection, creates
// `utils` for the program and calls initClass, runs the program's own step before the window
// (admin's log-on), creates the main window, shows it and removes the splash. A failure before
// the window exists shows its box and gives -1.
//
// exec() runs the event loop, then deletes the main window, the settings store (both globals
// are cleared) and the translators, and returns 0. `utils` and the debug window are never
// deleted: they end with the process.
#ifndef STATIONSTARTUP_H
#define STATIONSTARTUP_H

#include <QString>
#include <functional>

class Dbg;
class OvTranslator;
class QWidget;

class StationStartup
{
public:
    enum DebugSwitch {
        NoDebugSwitch, // admin: no log, the toolkit's own message output
        DebugOn,       // consult: "ON" shows the log; anything else installs the fatal-only handler
        DebugOnOrTty   // reception: as DebugOn, but "TTY" keeps the toolkit's own output
    };

    struct Options {
        QString program;          // "Reception", "Consult", "Admin": the Utility object's name
        QString translation;      // the program's translation file: "reception", "consult", "admin"
        QString styleKey;         // "/Consult/GUIStyle" ("/Reception/GUIStyle" for reception and admin)
        DebugSwitch debugSwitch = DebugOn;
        bool traceEveryStep = false;   // reception: also "Create utilities", "Create application",
                                       // "Destroy splash", "Running"
        bool requirePractice = true;   // initClass(true): the practice details must exist
        bool openErrorNamesDriver = false; // admin: "Driver: %1\n", driver text, " ", database text
        // Runs after initClass, before the window (admin's log-on); false ends start-up with -1.
        // A step that deletes `utils` there clears `settings` too: the Utility destructor
        // deletes the store.
        std::function<bool()> beforeWindow;
        // Creates the main window (no parent); start() shows it.
        std::function<QWidget*()> createWindow;
    };

    explicit StationStartup(const Options& options);
    ~StationStartup(); // what a failed start left: the splash, the translators
    StationStartup(const StationStartup&) = delete;
    StationStartup& operator=(const StationStartup&) = delete;

    int start();
    int exec();

    QWidget* window() const { return m_window; }
    Dbg* debugWindow() const { return m_debugWindow; }
    bool debugOn() const { return m_debug; }
    // The library's and the program's translation files for the settings' language.
    QString libraryTranslation() const;
    QString programTranslation() const;

private:
    void trace(const char* text) const;
    void setUpDebugLog();
    void showSplash();
    void removeSplash();
    void installTranslators();
    bool openDatabase();
    void closeDatabase();

    Options m_options;
    QString m_installDir;
    bool m_debug = false;
    Dbg* m_debugWindow = nullptr;
    QWidget* m_splash = nullptr;
    OvTranslator* m_libraryTranslator = nullptr;
    OvTranslator* m_programTranslator = nullptr;
    QWidget* m_window = nullptr;
};

#endif
