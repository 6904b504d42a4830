/*
 * Edits filed documents as rich text beside a tree of categories, and imports, exports and prints
 * them. A selection change drives the main path: docChanged writes the old document back through
 * saveOpenDocument, then loads the text of the newly highlighted row. currentDocId ties the editor
 * to its stored record, with -1 for none, and together with the text's modified flag it decides
 * whether anything is written. The branches that languageChange builds must exist before init
 * calls fillTree, because the rows are hung under them. Creating and deleting documents work by
 * moving the selection, so they reuse the same save and load path.
 */
#include "documentmanager.h"

#include "database.h"
#include "ui_documentmanager.h"

#include <QAbstractTextDocumentLayout>
#include <QButtonGroup>
#include <QColorDialog>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QFontDatabase>
#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QSettings>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include "dialogseam.h"
#include "diaryrecords.h"
#include "pickedfile.h"
#include "utility.h"

namespace {
const QString editorFamily = QStringLiteral("Charter");
constexpr int editorPointSize = 12;
const QString htmlFilter = QStringLiteral("HTML-Files (*.htm *.html);;All Files (*)");
} // namespace

// The order matters: setupUi creates the widgets, languageChange creates the three branches, and
// init fills them. Both calls are virtual, but inside a constructor they run this class's
// versions, so a subclass override is not reached from here.
DocumentManager::DocumentManager(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl), ui(new Ui::DocumentManager), alignGroup(new QButtonGroup(this))
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("DocumentManager"));
    setModal(modal);
    ui->setupUi(this);
    alignGroup->setExclusive(true);
    alignGroup->addButton(ui->ToolButton4);
    alignGroup->addButton(ui->ToolButton5);
    alignGroup->addButton(ui->ToolButton6);
    languageChange();
    resize(QSize(718, 609).expandedTo(minimumSizeHint()));

    QTextEdit* edit = ui->TextEdit1;
    connect(ui->ListView1, &QTreeWidget::itemSelectionChanged, this, [this] { docChanged(); });
    connect(ui->PushButton1, &QAbstractButton::clicked, this, [this] { newDocument(); });
    connect(ui->PushButton3, &QAbstractButton::clicked, this, [this] { deleteDocument(); });
    connect(ui->PushButton5, &QAbstractButton::clicked, this, [this] { closeUp(); });
    // The three font buttons act on toggled, which setChecked also emits. That is why cursorMoved
    // blocks their signals when it only wants to show the state at the cursor.
    connect(ui->ToolButton1, &QAbstractButton::toggled, edit, [edit](bool on) { edit->setFontWeight(on ? QFont::Bold : QFont::Normal); });
    connect(ui->ToolButton2, &QAbstractButton::toggled, edit, &QTextEdit::setFontItalic);
    connect(ui->ToolButton3, &QAbstractButton::toggled, edit, &QTextEdit::setFontUnderline);
    // The alignment buttons act on pressed, which a user's press emits and setChecked does not.
    // cursorMoved can therefore check one of them without realigning the paragraph.
    connect(ui->ToolButton4, &QAbstractButton::pressed, this, [this] { leftJustify(); });
    connect(ui->ToolButton5, &QAbstractButton::pressed, this, [this] { centerJustify(); });
    connect(ui->ToolButton6, &QAbstractButton::pressed, this, [this] { rightJustify(); });
    connect(ui->ToolButton7, &QAbstractButton::clicked, this, [this] { importDoc(); });
    connect(ui->ToolButton8, &QAbstractButton::clicked, this, [this] { exportDoc(); });
    connect(ui->ToolButton11, &QAbstractButton::clicked, this, [this] { setColour(); });
    // activated fires when the user picks an entry, not on setCurrentIndex. The combo boxes can
    // follow the cursor without changing the text.
    connect(ui->ComboBox1, QOverload<int>::of(&QComboBox::activated), this, [this](int index) { setStyle(index); });
    connect(edit, &QTextEdit::cursorPositionChanged, this, [this, edit] {
        const QTextCursor cursor = edit->textCursor();
        cursorMoved(cursor.blockNumber(), cursor.positionInBlock());
    });
    connect(ui->PushButton4, &QAbstractButton::clicked, this, [this] { printDoc(); });
    connect(ui->ComboBox2, QOverload<int>::of(&QComboBox::activated), this, [this](int) { fontSize(); });
    connect(ui->ComboBox3, &QComboBox::textActivated, this, [this](const QString&) { fontFamily(); });
    init();
}

DocumentManager::~DocumentManager()
{
    delete ui;
}

// Rebuilds the tree with nothing but its three branches and empties the editor. The document rows
// are not put back here; fillTree does that, and in this class it is called from init.
void DocumentManager::languageChange()
{
    ui->retranslateUi(this);
    // Clearing the tree may drop a selection. With the signal blocked, docChanged does not run
    // while the branch pointers still refer to deleted items.
    QSignalBlocker blockTree(ui->ListView1);
    ui->ListView1->clear();
    // Each branch keeps the category word it files (its label may be translated).
    generalBranch = new QTreeWidgetItem(ui->ListView1, {tr("General")});
    generalBranch->setData(0, Qt::UserRole, QStringLiteral("General"));
    generalBranch->setIcon(0, QIcon(QStringLiteral(":/docman/general.png")));
    // The second argument is the item to insert after, not a parent, so this branch is also a
    // top-level row. The other methods rely on that: a row without a parent is a category, a row
    // with one is a document.
    clinicalBranch = new QTreeWidgetItem(ui->ListView1, generalBranch);
    clinicalBranch->setText(0, tr("Clinical"));
    clinicalBranch->setData(0, Qt::UserRole, QStringLiteral("Clinical"));
    clinicalBranch->setIcon(0, QIcon(QStringLiteral(":/docman/clinical.png")));
    patientBranch = new QTreeWidgetItem(ui->ListView1, clinicalBranch);
    patientBranch->setText(0, tr("Patient"));
    patientBranch->setData(0, Qt::UserRole, QStringLiteral("Patient"));
    patientBranch->setIcon(0, QIcon(QStringLiteral(":/docman/patient.png")));
    ui->ListView1->sortItems(0, Qt::AscendingOrder);
    ui->TextEdit1->clear();
}

void DocumentManager::init()
{
    if (utils) {
        ui->PushButton1->setPalette(utils->greenPalette);
        ui->PushButton3->setPalette(utils->redPalette);
    }
    QHeaderView* header = ui->ListView1->header();
    header->setSectionsClickable(false);
    header->setSectionResizeMode(2, QHeaderView::Fixed);
    // The hidden third column carries the document id as text. docChanged and deleteDocument read
    // it back with toInt.
    ui->ListView1->setColumnHidden(2, true);
    currentDocId = -1;

    QTextEdit* edit = ui->TextEdit1;
    const QFont font(editorFamily, editorPointSize);
    edit->setFont(font);
    // The document's default font covers text that names no font of its own, while the current
    // font applies to what is typed next. Both are set so that loaded and new text look alike.
    edit->document()->setDefaultFont(font);
    edit->setCurrentFont(font);
    edit->setFontFamily(editorFamily);
    edit->viewport()->setFocus();
    ui->ComboBox3->clear();
    QStringList families;
    for (const QString& family : QFontDatabase::families())
        if (!families.contains(family))
            families << family;
    ui->ComboBox3->addItems(families);
    ui->ComboBox3->setEditable(false);

    QString name;
    bool found = false;
    StoreError error;
    // When showDBError returns true the method stops, and the tree keeps its bare branches. When
    // the patient is merely not found, the title stays as it was and the tree is still filled.
    if (!DiaryRecords::patientName(utils->getPatientNumber(), &name, &found, &error)) {
        if (utils->showDBError(error.error, error.statement))
            return;
    } else if (found) {
        setWindowTitle(tr("Document manager for %1 Patient # %2")
                           .arg(utils->rot13(name))
                           .arg(utils->getPatientNumber()));
    }
    fillTree();
}

void DocumentManager::fillTree()
{
    // Only the rows the tree shows: the current patient's "Patient" rows (the PetNumber index),
    // and the "General" and "Clinical" rows of every patient. Contents is read on selection.
    QSignalBlocker blockTree(ui->ListView1);
    // With sorting on, each inserted row would be moved to its sorted place at once. Sorting is
    // off during the loop and done once at the end.
    ui->ListView1->setSortingEnabled(false);
    for (int part = 0; part < DiaryRecords::documentParts; ++part) {
        QList<DiaryRecords::DocumentRow> rows;
        StoreError error;
        if (!DiaryRecords::documentRows(part, utils->getPatientNumber(), &rows, &error)) {
            // A true result from showDBError ends the loading; otherwise the failed part is
            // skipped and the next one is tried. Either way the code after the loop runs, so the
            // rows already read are shown.
            if (utils->showDBError(error.error, error.statement))
                break;
            continue;
        }
        for (const DiaryRecords::DocumentRow& row : rows) {
            QTreeWidgetItem* branch = nullptr;
            // The branch's category word is put in upper case before the comparison, so "Clinical"
            // matches a row whose category is "CLINICAL". A row that matches no branch is left out
            // of the tree.
            for (QTreeWidgetItem* b : {clinicalBranch, generalBranch, patientBranch})
                if (b->data(0, Qt::UserRole).toString().toUpper() == row.category) {
                    branch = b;
                    break;
                }
            if (!branch)
                continue;
            new QTreeWidgetItem(branch, {row.title, row.vet, QString::number(row.id)});
        }
    }
    ui->ListView1->setSortingEnabled(true);
    ui->ListView1->sortItems(0, Qt::AscendingOrder);
    ui->ListView1->expandAll();
    ui->ListView1->resizeColumnToContents(0);
    // After a fill no document is open, so the editor is locked until docChanged loads one.
    currentDocId = -1;
    ui->TextEdit1->setEnabled(false);
}

QTreeWidgetItem* DocumentManager::currentRow() const
{
    // The selection changes before the current item does; in single selection mode the
    // selected row is the highlighted one.
    const QList<QTreeWidgetItem*> selected = ui->ListView1->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

bool DocumentManager::saveOpenDocument()
{
    // Without an open document there is no record to write to, and unchanged text needs no write.
    // Both cases count as success, so callers can go on.
    if (currentDocId == -1 || !ui->TextEdit1->document()->isModified())
        return true;
    StoreError error;
    if (!DiaryRecords::saveContents(currentDocId, ui->TextEdit1->toHtml(), &error)
        && utils->showDBError(error.error, error.statement))
        return false;
    // Clearing the flag makes a second call harmless: closeUp saves and then calls docChanged,
    // which finds nothing left to write.
    ui->TextEdit1->document()->setModified(false);
    return true;
}

// Runs on each change of the selection. The old document is saved first, while currentDocId still
// names it and the editor still holds its text; clearing the editor earlier would lose the edits.
void DocumentManager::docChanged()
{
    if (currentDocId != -1) {
        if (!saveOpenDocument())
            return; // the editor keeps the document; the next move tries again
        currentDocId = -1;
    }
    QTextEdit* edit = ui->TextEdit1;
    edit->clear();
    edit->setFontFamily(editorFamily);
    // The index is clamped to the seven sizes, as a combo box without a selection reports -1. So
    // -1 becomes 0 and gives 8 points, while index 2 gives 12.
    edit->setFontPointSize(fontSizes[qBound(0, ui->ComboBox2->currentIndex(), 6)]);
    edit->setAcceptRichText(true);
    QTreeWidgetItem* row = currentRow();
    // No selection or a category row: the editor stays empty and locked, and currentDocId remains
    // -1, so nothing can be saved from it.
    if (!row || !row->parent()) {
        edit->setEnabled(false);
        edit->document()->setModified(false);
        return;
    }
    edit->setEnabled(true);
    currentDocId = row->text(2).toInt();
    QString contents;
    StoreError error;
    if (!DiaryRecords::documentContents(currentDocId, &contents, &error) && utils->showDBError(error.error, error.statement)) {
        // The text was not read, so the editor must not count as holding this document; a later
        // save would otherwise overwrite the stored contents.
        currentDocId = -1;
        return;
    }
    edit->setHtml(contents);
    // Loading the text is not an edit. The flag is reset last, after the calls above that touch
    // the document, so that merely looking at a document does not cause a write.
    edit->document()->setModified(false);
}

// Files a new document in the category of the highlighted row. The record is stored first, since
// the tree row needs the id that addDocument hands back.
void DocumentManager::newDocument()
{
    const QString caption = tr("New Document");
    // The current item serves as a fallback when no row is selected; a selected row takes
    // precedence.
    QTreeWidgetItem* row = ui->ListView1->currentItem();
    if (QTreeWidgetItem* selected = currentRow())
        row = selected;
    if (!row) {
        DialogSeam::warning(this, caption, tr("Highlight a category or a document first"));
        return;
    }
    // A highlighted document stands for its category, so the new one becomes its sibling and the
    // tree stays two levels deep.
    QTreeWidgetItem* branch = row->parent() ? row->parent() : row;
    bool ok = false;
    QString title = DialogSeam::getText(nullptr, caption, tr("Enter the new document title"), QLineEdit::Normal, QString(), &ok);
    // Blanks are trimmed before the cut, so they do not use up the title's width. A title of
    // blanks only becomes empty and counts as cancelled.
    title = title.trimmed().left(Utility::documentTitleWidth());
    if (!ok || title.isEmpty()) {
        DialogSeam::information(nullptr, caption, tr("Operation cancelled"));
        return;
    }
    QSettings* store = Utility::store();
    const QString vet = (store ? store->value(QStringLiteral("/Global/Initials")).toString() : QString()).trimmed();
    // The category comes from the stored word, not from the visible label, which may be translated
    // and would then no longer match in fillTree.
    const QString category = branch->data(0, Qt::UserRole).toString();
    const int patient = utils->getPatientNumber();
    qint64 id = -1;
    const TxResult stored = DiaryRecords::addDocument(title, category, vet, patient, &id);
    // Called whatever the outcome; the test below then decides whether a row is added.
    utils->showTxError(stored);
    if (!stored)
        return; // no row, nothing in the tree
    auto* item = new QTreeWidgetItem(branch, {title, vet, QString::number(id)});
    branch->setExpanded(true);
    ui->ListView1->resizeColumnToContents(0);
    // The id must already be in the row here, because this call leads to docChanged, which reads
    // it from the third column.
    ui->ListView1->setCurrentItem(item); // saves the open document, loads the new one
}

// Moves the selection to the category first, so the editor lets go of the document before its
// record is removed. Otherwise a later save could address a record that is gone.
void DocumentManager::deleteDocument()
{
    QTreeWidgetItem* row = currentRow();
    if (!row || !row->parent()) {
        DialogSeam::warning(this, tr("Documents"),
                            tr("Only a highlighted document can be deleted\nIt is not possible to delete the category"));
        return;
    }
    ui->ListView1->setCurrentItem(row->parent()); // saves the open document, empties the editor
    StoreError error;
    if (!DiaryRecords::removeDocument(row->text(2).toInt(), &error) && utils->showDBError(error.error, error.statement))
        return;
    // Deleting the item also takes it out of the tree. This waits until after the database call,
    // so a document whose removal failed with a reported error stays visible.
    delete row;
}

void DocumentManager::closeUp()
{
    if (!saveOpenDocument())
        return; // stays open: closing now would lose the edits
    docChanged();
    accept();
}

void DocumentManager::leftJustify()
{
    ui->TextEdit1->setAlignment(Qt::AlignLeft);
}

void DocumentManager::centerJustify()
{
    ui->TextEdit1->setAlignment(Qt::AlignHCenter);
}

void DocumentManager::rightJustify()
{
    ui->TextEdit1->setAlignment(Qt::AlignRight);
}

// Index 0 takes the selected paragraphs out of their lists, 1 makes a numbered list and 2 a
// bulleted one. Other values change nothing.
void DocumentManager::setStyle(int index)
{
    QTextCursor cursor = ui->TextEdit1->textCursor();
    if (index == 0) {
        // The edit block joins the changes to several paragraphs into one undo step.
        cursor.beginEditBlock();
        QTextBlock block = ui->TextEdit1->document()->findBlock(cursor.selectionStart());
        const QTextBlock last = ui->TextEdit1->document()->findBlock(cursor.selectionEnd());
        // The test for the last block comes after the work, so the last paragraph is treated too,
        // and a selection within one paragraph gets exactly one pass.
        for (;; block = block.next()) {
            if (QTextList* list = block.textList()) {
                list->remove(block);
                QTextCursor at(block);
                QTextBlockFormat format = at.blockFormat();
                // Leaving a list does not by itself bring the paragraph back to the margin, as the
                // list's indent can stay with it. It is therefore set to zero.
                format.setIndent(0);
                at.setBlockFormat(format);
            }
            if (block == last || !block.isValid())
                break;
        }
        cursor.endEditBlock();
    } else if (index == 1 || index == 2) {
        QTextListFormat format;
        format.setStyle(index == 1 ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
        format.setIndent(1);
        cursor.createList(format);
    }
}

void DocumentManager::fontSize()
{
    ui->TextEdit1->setFontPointSize(fontSizes[qBound(0, ui->ComboBox2->currentIndex(), 6)]);
}

void DocumentManager::fontFamily()
{
    ui->TextEdit1->setFontFamily(ui->ComboBox3->currentText());
}

// The chooser starts with the colour at the cursor. Cancelling it leaves the text as it is.
void DocumentManager::setColour()
{
    QColorDialog chooser(ui->TextEdit1->textColor(), this);
    if (DialogSeam::execDialog(&chooser) == QDialog::Accepted && chooser.selectedColor().isValid())
        ui->TextEdit1->setTextColor(chooser.selectedColor());
}

// Makes the buttons and combo boxes show the format at the cursor. It must not change the text, so
// it relies on blocked signals or on signals that only the user's actions emit. Both arguments are
// ignored; the position is read from the editor.
void DocumentManager::cursorMoved(int, int)
{
    QTextEdit* edit = ui->TextEdit1;
    {
        const QSignalBlocker b1(ui->ToolButton1), b2(ui->ToolButton2), b3(ui->ToolButton3);
        ui->ToolButton1->setChecked(edit->fontWeight() >= QFont::Bold);
        ui->ToolButton2->setChecked(edit->fontItalic());
        ui->ToolButton3->setChecked(edit->fontUnderline());
    }
    // The family at the cursor, or the one the system shows for it when it has no such font.
    int familyIndex = ui->ComboBox3->findText(edit->currentFont().family());
    if (familyIndex < 0)
        familyIndex = ui->ComboBox3->findText(QFontInfo(edit->currentFont()).family());
    if (familyIndex >= 0)
        ui->ComboBox3->setCurrentIndex(familyIndex);

    // Alignment of the paragraph: an automatic (unset) or justified one leaves the buttons.
    const QTextBlockFormat block = edit->textCursor().blockFormat();
    // The mask drops the vertical bits and the AlignAbsolute flag, so a paragraph stored as left
    // plus absolute still compares equal to plain left.
    if (block.hasProperty(QTextFormat::BlockAlignment)) {
        const Qt::Alignment alignment = block.alignment() & (Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute);
        if (alignment == Qt::AlignLeft)
            ui->ToolButton4->setChecked(true);
        else if (alignment == Qt::AlignRight)
            ui->ToolButton6->setChecked(true);
        else if (alignment == Qt::AlignHCenter)
            ui->ToolButton5->setChecked(true);
    }

    const double size = edit->currentFont().pointSizeF();
    for (int i = 0; i < 7; ++i) {
        // Picks the first size that is not smaller than the one at the cursor: 11 points shows as
        // 12, index 2. Above 36 nothing matches and the box keeps its entry. A font sized in
        // pixels reports -1 and shows as 8.
        if (fontSizes[i] >= size) {
            ui->ComboBox2->setCurrentIndex(i);
            break;
        }
    }

    if (QTextList* list = edit->textCursor().currentList()) {
        if (list->format().style() == QTextListFormat::ListDecimal)
            ui->ComboBox1->setCurrentIndex(1);
        else if (list->format().style() == QTextListFormat::ListDisc)
            ui->ComboBox1->setCurrentIndex(2);
    } else {
        ui->ComboBox1->setCurrentIndex(0);
    }
}

// Replaces the text in the editor, not the stored record; the normal save path writes it later. A
// document must be highlighted, since the imported text needs a record to go to.
void DocumentManager::importDoc()
{
    QTreeWidgetItem* row = currentRow();
    if (!row || !row->parent()) {
        DialogSeam::warning(this, tr("Documents"), tr("Importing can only be done into an existing document"));
        return;
    }
    const QString caption = tr("Import Document");
    const int answer = DialogSeam::message(QMessageBox::Information, nullptr, caption,
                                           tr("Confirm that you will replace the highlighted document\n%1, with the proposed import ?").arg(row->text(0)),
                                           {tr("&Yes"), tr("&No")}, 1, -1);
    // The answer is the button's index, 0 for "Yes". Anything else, including the -1 for Escape,
    // cancels.
    if (answer != 0) {
        DialogSeam::information(nullptr, caption, tr("Operation cancelled"));
        return;
    }
    const QString fileName = DialogSeam::getOpenFileName(this, caption, QString(), htmlFilter);
    if (fileName.isEmpty()) {
        DialogSeam::information(nullptr, caption, tr("Operation cancelled"));
        return;
    }
    // Only a regular file within the limit is read: a pipe or a device picked in the dialog
    // would hold the window, or fill the editor without end.
    QFile file;
    const PickedFile::Problem problem = PickedFile::open(file, fileName, importLimit);
    if (problem == PickedFile::Missing || problem == PickedFile::Unreadable)
        return; // a file that cannot be opened changes nothing
    QByteArray bytes;
    if (problem != PickedFile::Fine || !PickedFile::readAll(file, importLimit, &bytes)) {
        DialogSeam::warning(this, caption, DialogSeam::plainText(tr("%1 was not imported: only a regular file of at most %2 can be imported")
                                                                     .arg(fileName, PickedFile::limitText(importLimit))));
        return;
    }
    file.close();
    // The bytes are read in the system's local encoding, the same one exportDoc writes, so a file
    // exported on this machine reads back with the same characters.
    ui->TextEdit1->setHtml(QString::fromLocal8Bit(bytes));
    ui->TextEdit1->document()->setModified(true); // saved with the next move or "Close"
}

// Writes what the editor shows, including edits not yet saved to the database. The modified flag
// is left alone, so exporting does not stand in for saving.
void DocumentManager::exportDoc()
{
    QTreeWidgetItem* row = currentRow();
    if (!row || !row->parent()) {
        DialogSeam::warning(this, tr("Documents"), tr("You have not selected a document to export"));
        return;
    }
    const QString caption = tr("Export Document");
    const QString fileName = DialogSeam::getSaveFileName(this, caption, QString(), htmlFilter);
    if (fileName.isEmpty()) {
        DialogSeam::information(nullptr, caption, tr("Operation cancelled"));
        return;
    }
    // Written beside the target under a temporary name, which replaces it only when whole: a
    // failed export (a full disk) leaves the earlier file as it was, and says so.
    QSaveFile file(fileName);
    const QByteArray bytes = ui->TextEdit1->toHtml().toLocal8Bit();
    bool written = file.open(QIODevice::WriteOnly);
    // A short write counts as a failure. The reason is fetched before cancelWriting and commit,
    // which could replace the error text.
    if (written && file.write(bytes) != bytes.size()) {
        written = false;
        const QString reason = file.errorString();
        file.cancelWriting();
        file.commit(); // removes the temporary file
        DialogSeam::warning(this, caption, DialogSeam::plainText(tr("The document could not be exported to %1:\n%2").arg(fileName, reason)));
        return;
    }
    // A failed write has already returned above, so this covers a file that could not be opened
    // and a commit that could not replace the target.
    if (!written || !file.commit())
        DialogSeam::warning(this, caption, DialogSeam::plainText(tr("The document could not be exported to %1:\n%2").arg(fileName, file.errorString())));
}

void DocumentManager::printDoc()
{
    QPrinter printer(QPrinter::ScreenResolution);
    // With the full page in use, coordinates start at the paper's edge. printText adds its own
    // margins, which would otherwise come on top of the printer's.
    printer.setFullPage(true);
    if (!DialogSeam::printDialog(&printer, this))
        return;
    printText(ui->TextEdit1->toHtml(), &printer);
}

int DocumentManager::printText(const QString& html, QPrinter* printer)
{
    QPainter painter;
    if (!painter.begin(printer))
        return 0;
    // Logical dots per inch taken as a length is one inch. At 96 dpi a page of 794 by 1123 dots
    // leaves a view of 602 by 931 that starts at 96, 96.
    const int marginX = printer->logicalDpiX();
    const int marginY = printer->logicalDpiY();
    const QRect view(marginX, marginY, printer->width() - 2 * marginX, printer->height() - 2 * marginY);
    const QFont font(editorFamily, editorPointSize);

    QTextDocument document;
    // The layout measures text with the printer's metrics, so line breaks and page breaks fit the
    // paper and not the screen.
    document.documentLayout()->setPaintDevice(printer);
    document.setDefaultFont(font);
    // A default style sheet affects only HTML set after it, so it has to come before setHtml.
    document.setDefaultStyleSheet(QStringLiteral("a { color: blue; text-decoration: underline; }"));
    document.setHtml(html);
    document.setPageSize(QSizeF(view.width(), view.height()));
    // Every line is printed: the layout breaks the text into pages of the view's height, and
    // printing ends with the page that holds the last line.
    const int pages = qMax(1, document.pageCount());
    const QFontMetrics metrics(font, printer);
    for (int page = 0; page < pages; ++page) {
        // A new page is started between pages, not after the last one, so no blank sheet follows.
        if (page > 0)
            printer->newPage();
        painter.save();
        painter.translate(view.left(), view.top() - page * view.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, page * view.height(), view.width(), view.height());
        context.palette.setColor(QPalette::Text, Qt::black);
        // The clip is in document coordinates because the shift is already in force. It keeps
        // parts of the neighbouring slices out of the margins.
        painter.setClipRect(context.clip);
        document.documentLayout()->draw(&painter, context);
        // Undoes the shift and the clip. The page number is placed in paper coordinates below the
        // view, where the clip would hide it.
        painter.restore();
        const QString number = QString::number(page + 1);
        painter.setFont(font);
        // Subtracting the number's width aligns it to the right edge, so "9" and "10" end at the
        // same place. drawText takes the baseline, hence the ascent is added to keep the digits
        // below the text area.
        painter.drawText(view.right() - metrics.horizontalAdvance(number), view.bottom() + 5 + metrics.ascent(), number);
    }
    painter.end();
    return pages;
}
