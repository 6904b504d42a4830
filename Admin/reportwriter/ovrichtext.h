// The report viewer: a small non-modal dialog that shows one page of rich text and prints it,
// or prints a sequence of pages its owner hands over one by one.
//
// It knows nothing of reports. "&Prev", "&Next" and "Print All" only emit a signal with the page
// action code (10 previous page, 11 next page, 12 print all pages); the owner builds the pages
// and answers with setText, or with setNumPagesToPrint and one printPage call per page.
//
// A page is drawn on one sheet from its top-left corner at the sheet's width; a page that would
// run past the sheet's foot is drawn smaller, so every row of it is printed. Ordinary text is
// printed in the colour of "/Global/TextColor" (default "#000000"); links black and not
// underlined.
#ifndef OVRICHTEXT_H
#define OVRICHTEXT_H

#include <QDialog>
#include <QPainter>
#include <QString>

class QPrinter;
class QPushButton;
class QTextEdit;

class OvRichText : public QDialog
{
    Q_OBJECT

public:
    // Page action codes of the three signals.
    enum Action { PreviousPage = 10, NextPage = 11, PrintAllPages = 12 };

    explicit OvRichText(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false);
    ~OvRichText() override;

    // Shows the page; taken as rich text when it holds markup.
    void setText(const QString& src);
    // The page shown, as it was handed over.
    QString text() const;
    void setNavState(bool prev, bool next);
    // Opens a print job of n pages (nothing when one is open); the print dialog chooses the
    // range. A cancelled dialog leaves no job: later printPage calls do nothing.
    void setNumPagesToPrint(int n);
    // Prints src as page `page` (from 1) of the open job when the chosen range holds it; the
    // job ends after the last page of the range (or of the job).
    void printPage(int page, const QString& src);
    // True while a print job is open.
    bool printing() const { return prt != nullptr; }
    void fitDocument();

    QTextEdit* view;
    QPushButton* close_pb;
    QPushButton* print_pb;
    QPushButton* printAll_pb;
    QPushButton* prev_pb;
    QPushButton* next_pb;

public slots:
    void print();
    void printAll();
    void close();
    void prev();
    void next();

signals:
    void prevPage(void* action);
    void nextPage(void* action);
    void printAllPages(void* action);

private:
    // Draws one page on the painter's device (the sheet).
    void drawPage(QPainter* painter, const QString& src);
    QPrinter* newPrinter();
    void endJob();

    QString shown;
    QPrinter* prt = nullptr;
    QPainter prtPaint;
    int jobPages = 0;
};

#endif
