// The debug log window of the stations and the installer, and the two message handlers that
// start-up installs ("/Zarn/Debug" "ON": dbgMessageHandler and the window; otherwise
// quietMessageHandler).
//
// Messages go into the window as paragraphs of rich text: a heading ("Debug" in blue,
// "Warning" in red, each over a rule of its colour) whenever the kind of message changes, then
// the message text, escaped so that only the headings are markup. The view is a plain-text
// view that keeps the last maximumParagraphs paragraphs, so a message costs the same however
// long the log has grown. A fatal message shows the window, adds a red "FATAL"
// heading and the message, shows a critical box titled "Orlenda" and ends the process with
// exit code 1. Debug and info messages count as debug, warning and critical as warning.
#ifndef DBG_H
#define DBG_H

#include <QDialog>
#include <QString>
#include <QtGlobal>

class QFrame;
class QPushButton;
class QPlainTextEdit;

class Dbg : public QDialog
{
    Q_OBJECT

public:
    explicit Dbg(QWidget* parent = nullptr, const char* name = nullptr);
    ~Dbg() override;

    QPlainTextEdit* view;
    static constexpr int maximumParagraphs = 20000;
    QFrame* Frame_1;
    QPushButton* PushButton_1;

    // The one window the debug handler writes to (set by start-up; may be null).
    static Dbg* debugWindow();
    static void setDebugWindow(Dbg* window);
    // Installs dbgMessageHandler (debug true) or quietMessageHandler.
    static void installHandler(bool debug);

public slots:
    void clear_cb();
};

// The handler kinds of the log: 0 debug, 1 warning, 2 fatal.
int dbgMessageKind(QtMsgType type);
void dbgMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);
void quietMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

#endif
