#include "dbg.h"

#include <QApplication>
#include <QBoxLayout>
#include <QMutex>
#include <QMutexLocker>
#include <QTextCursor>
#include <QThread>
#include <QFrame>
#include <QPushButton>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <cstdlib>

#include "dialogseam.h"

namespace {
Dbg* theWindow = nullptr;
int lastMessageType = 2; // fatal: the first message always gets a heading
bool inHandler = false;
// Messages not yet in the view: a message may come from any thread, or while the view is busy
// taking an earlier one (Qt's own logging during the layout), and then waits here. The mutex
// guards the queue and lastMessageType.
QMutex queueMutex;
// Each entry is one paragraph of the view.
QStringList queued;
bool updating = false;
bool flushPosted = false;
// Depth of the view's own event handling (painting, resizing, laying out): a message that
// arrives then (Qt's layout logging) must not change the document being laid out.
int viewBusy = 0;

// The log's view: it counts the events it is handling.
class LogView : public QPlainTextEdit
{
public:
    explicit LogView(QWidget* parent) : QPlainTextEdit(parent) {}

protected:
    bool event(QEvent* e) override
    {
        ++viewBusy;
        const bool done = QPlainTextEdit::event(e);
        --viewBusy;
        return done;
    }
    bool viewportEvent(QEvent* e) override
    {
        ++viewBusy;
        const bool done = QPlainTextEdit::viewportEvent(e);
        --viewBusy;
        return done;
    }
};

// A heading of the log: the word in its colour, larger and bold, over a rule of its colour.
// Each is one paragraph of the view (a plain-text view draws no <hr>).
QStringList heading(const QString& word, const QString& colour)
{
    return {QStringLiteral("<font color=\"%1\" size=\"+1\"><b>%2</b></font>").arg(colour, word),
            QStringLiteral("<font color=\"%1\">%2</font>").arg(colour, QString(40, QChar(0x2500)))};
}

void flushQueue();

// Asks the GUI thread's event loop to take the queue (once until it did). Caller holds the mutex.
void postFlush()
{
    if (flushPosted || !QCoreApplication::instance())
        return;
    flushPosted = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { flushQueue(); }, Qt::QueuedConnection);
}

QWidget* mainWidget()
{
    // The program's main window: the first visible top-level window that is not the log.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != theWindow && !w->inherits("QMenu") && w->windowType() != Qt::ToolTip)
            return w;
    return nullptr;
}

// A message is shown as text: it may carry database or user text, which must not become markup.
QString messageHtml(const QString& message)
{
    return message.toHtmlEscaped();
}

// Adds the queued messages to the end of the view (GUI thread only). Messages that arrive
// meanwhile are queued and taken by a later round; one call takes a bounded number of rounds,
// so a message raised by every update cannot keep it running.
void flushQueue()
{
    if (updating)
        return;
    if (viewBusy > 0) {
        // The view is in the middle of its own work: later, from the event loop.
        QMutexLocker lock(&queueMutex);
        flushPosted = false;
        postFlush();
        return;
    }
    updating = true;
    for (int round = 0; round < 8; ++round) {
        QStringList paragraphs;
        {
            QMutexLocker lock(&queueMutex);
            flushPosted = false;
            if (queued.isEmpty())
                break;
            paragraphs.swap(queued);
        }
        if (theWindow) {
            // Appended paragraph by paragraph to a plain-text view with a bounded number of
            // paragraphs: a message costs the same however long the log has grown.
            for (const QString& paragraph : paragraphs)
                theWindow->view->appendHtml(paragraph);
            QScrollBar* bar = theWindow->view->verticalScrollBar();
            bar->setValue(bar->maximum());
        }
    }
    updating = false;
    QMutexLocker lock(&queueMutex);
    if (!queued.isEmpty())
        postFlush();
}

[[noreturn]] void fatal(const QString& message)
{
    DialogSeam::critical(mainWidget(), QStringLiteral("Orlenda"), message);
    std::_Exit(1);
}
} // namespace

Dbg::Dbg(QWidget* parent, const char* name) : QDialog(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    view = new LogView(this);
    view->setObjectName(QStringLiteral("view"));
    view->setGeometry(5, 5, 390, 256);
    view->setReadOnly(true);
    view->setMaximumBlockCount(maximumParagraphs);
    Frame_1 = new QFrame(this);
    Frame_1->setObjectName(QStringLiteral("Frame_1"));
    Frame_1->setGeometry(5, 266, 390, 3);
    Frame_1->setFrameShape(QFrame::HLine);
    Frame_1->setFrameShadow(QFrame::Sunken);
    Frame_1->setLineWidth(1);
    Frame_1->setMidLineWidth(0);
    Frame_1->setContentsMargins(0, 0, 0, 0);
    PushButton_1 = new QPushButton(this);
    PushButton_1->setObjectName(QStringLiteral("PushButton_1"));
    PushButton_1->setGeometry(5, 274, 73, 26);
    PushButton_1->setText(QStringLiteral("CLEAR"));

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(5, 5, 5, 5);
    top->setSpacing(5);
    top->addStrut(0);
    top->addWidget(view, 1);
    top->addWidget(Frame_1, 1);
    auto* row = new QHBoxLayout;
    row->setSpacing(5);
    row->addStrut(0);
    row->addWidget(PushButton_1, 0);
    row->addStretch(1);
    top->addLayout(row);

    resize(400, 305);
    setMinimumSize(0, 0);
    setMaximumSize(32767, 32767);
    connect(PushButton_1, &QPushButton::clicked, this, &Dbg::clear_cb);
}

Dbg::~Dbg()
{
    if (theWindow == this)
        theWindow = nullptr;
}

void Dbg::clear_cb()
{
    view->clear();
}

Dbg* Dbg::debugWindow()
{
    return theWindow;
}

void Dbg::setDebugWindow(Dbg* window)
{
    theWindow = window;
    QMutexLocker lock(&queueMutex);
    lastMessageType = 2;
    queued.clear();
}

void Dbg::installHandler(bool debug)
{
    qInstallMessageHandler(debug ? dbgMessageHandler : quietMessageHandler);
}

int dbgMessageKind(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
    case QtInfoMsg:
        return 0;
    case QtWarningMsg:
    case QtCriticalMsg:
        return 1;
    case QtFatalMsg:
        return 2;
    }
    return 0;
}

void dbgMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    const int kind = dbgMessageKind(type);
    if (kind == 2) {
        if (theWindow)
            theWindow->show();
        {
            QMutexLocker lock(&queueMutex);
            queued << heading(QStringLiteral("FATAL"), QStringLiteral("#FF0000")) << messageHtml(message);
        }
        updating = false;
        flushQueue();
        fatal(message);
    }
    QCoreApplication* app = QCoreApplication::instance();
    const bool guiThread = !app || QThread::currentThread() == app->thread();
    {
        // The heading and the message join the queue together, in the order they came.
        QMutexLocker lock(&queueMutex);
        if (kind != lastMessageType) {
            if (kind == 0)
                queued << heading(QStringLiteral("Debug"), QStringLiteral("#0000FF"));
            else
                queued << heading(QStringLiteral("Warning"), QStringLiteral("#FF0000"));
        }
        lastMessageType = kind;
        queued << messageHtml(message);
        if (!guiThread || viewBusy > 0) {
            // Widgets belong to the GUI thread, and a view busy with its own layout must not be
            // changed under it: the event loop takes the message.
            postFlush();
            return;
        }
    }
    flushQueue();
    // Keep the log visible during long work; a message raised by an event handled here only
    // joins the log.
    if (!inHandler && app) {
        inHandler = true;
        QCoreApplication::processEvents();
        inHandler = false;
    }
}

void quietMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (dbgMessageKind(type) == 2)
        fatal(message);
}
