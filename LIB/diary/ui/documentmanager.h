// The document manager: the filed documents of table Documents (categories "General" and
// "Clinical" for every patient, "Patient" for the current patient) as a tree, with a rich-text
// editor for the selected document. A document is written back when the selection leaves it
// or "Close" is pressed, and only when the editor changed it. Escape closes without saving.
//
// The form (LIB/ui/documentmanager.ui) is built here and its slots live in this class.
#ifndef DOCUMENTMANAGER_H
#define DOCUMENTMANAGER_H

#include <QDialog>
#include <QString>

class QButtonGroup;
class QPrinter;
class QTreeWidgetItem;
namespace Ui {
class DocumentManager;
}

class DocumentManager : public QDialog
{
    Q_OBJECT

public:
    explicit DocumentManager(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                             Qt::WindowFlags fl = Qt::WindowFlags());
    ~DocumentManager() override;

    Ui::DocumentManager* ui;
    QButtonGroup* alignGroup;
    QTreeWidgetItem* generalBranch = nullptr;
    QTreeWidgetItem* clinicalBranch = nullptr;
    QTreeWidgetItem* patientBranch = nullptr;
    int currentDocId = -1;
    int fontSizes[7] = {8, 10, 12, 14, 16, 24, 36};
    // The largest file that "Import Document" reads (a letter in HTML is far smaller).
    static constexpr qint64 importLimit = qint64(16) * 1024 * 1024;

    // Prints rich text with a margin of one inch on every side, the pages numbered at the lower
    // right (an empty text prints one page). Returns the number of pages, 0 when the printer
    // could not start.
    static int printText(const QString& html, QPrinter* printer);

public slots:
    virtual void centerJustify();
    virtual void leftJustify();
    virtual void rightJustify();
    virtual void importDoc();
    virtual void exportDoc();
    virtual void setColour();
    virtual void setStyle(int index);
    virtual void fontSize();
    virtual void cursorMoved(int paragraph, int index);
    virtual void docChanged();
    virtual void newDocument();
    virtual void deleteDocument();
    virtual void init();
    virtual void printDoc();
    virtual void closeUp();
    virtual void fontFamily();
    virtual void languageChange();

private:
    // The highlighted row (null when none).
    QTreeWidgetItem* currentRow() const;
    // Writes the open document back when the editor changed it. False when the write failed
    // (the error was shown); the editor then keeps the document.
    bool saveOpenDocument();
    void fillTree();
};

#endif
