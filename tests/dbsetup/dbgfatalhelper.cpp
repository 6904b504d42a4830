// A tiny program for the fatal path of the message handlers: installs the handler named by
// its argument ("debug" with the log window, or "quiet"), answers the box by printing it, and
// raises a fatal message. The handler must end the process with exit code 1.
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextStream>

#include <cstdio>

#include "dbg.h"
#include "dialogseam.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool debug = argc > 1 && qstrcmp(argv[1], "debug") == 0;
    Dbg* window = nullptr;
    if (debug) {
        window = new Dbg(nullptr, nullptr);
        Dbg::setDebugWindow(window);
    }
    DialogSeam::setScripted(true);
    DialogSeam::setResponder([window](DialogSeam::Record& r) -> QVariant {
        QTextStream out(stdout);
        out << "BOX " << int(r.icon) << '|' << r.caption << '|' << r.text << '\n';
        if (window)
            out << "SHOWN " << window->isVisible() << '\n' << "LOG " << window->view->toPlainText() << '\n';
        out.flush();
        return 0;
    });
    Dbg::installHandler(debug);
    qDebug("before <b>fatal</b>");
    qWarning("a warning");
    qFatal("it broke <here>");
    return 0; // not reached
}
