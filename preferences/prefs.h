// The preferences dialog: four pages over the shared settings store. It reads the keys it edits
// once when it is built and writes them back on "OK" in three blocks, one per editable page.
#ifndef PREFS_H
#define PREFS_H

#include <QDialog>
#include <QPixmap>
#include <QString>

#include "ui_prefs.h"

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QSettings;
class QToolButton;

class Prefs : public QDialog, public Ui::Prefs
{
    Q_OBJECT

public:
    explicit Prefs(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                   Qt::WindowFlags fl = Qt::WindowFlags());
    ~Prefs() override;

    // Path of the practice logo, written as "/Global/PrintLogo".
    QString logoPath;
    // "Button Colour Mode" radio buttons numbered 0, 1, 2.
    QButtonGroup* buttonModeIds = nullptr;

    // --- value forms shared by the pages ---
    // Makes the entry with exactly this text current; when none matches, the current entry's
    // text is replaced, so that an unlisted stored value is shown and saved back unchanged.
    static void setComboText(QComboBox* combo, const QString& text);
    // "page", "slip" or "slip40" from a printer group's radio buttons.
    static QString printerMode(const QAbstractButton* page, const QAbstractButton* slip80);
    // Selects the radio button of a stored printer mode; anything unknown selects Slip40.
    static void showPrinterMode(const QString& stored, QAbstractButton* page, QAbstractButton* slip80,
                                QAbstractButton* slip40);
    static QString yesNo(bool on) { return on ? QStringLiteral("Yes") : QStringLiteral("No"); }
    static QString onOff(bool on) { return on ? QStringLiteral("ON") : QStringLiteral("OFF"); }
    // A stored time text as a time of day ("hh:mm"; a one-digit hour is read too).
    static QTime readTime(const QString& text, const QTime& fallback);
    // The preview of the practice logo fits within 256 x 128, never enlarged.
    static QPixmap fitLogo(const QPixmap& picture);
    // A bank-note picture wider than 176 pixels is shown at exactly 176 x 96.
    static QPixmap fitBankNote(const QPixmap& picture);
    // Readers with the default used when the key is absent or unreadable.
    static int readNum(QSettings& store, const QString& key, int fallback);
    static bool readBool(QSettings& store, const QString& key, bool fallback);
    static double readDouble(QSettings& store, const QString& key, double fallback);
    static QString readText(QSettings& store, const QString& key, const QString& fallback = QString());
    // Folder of the bank-note pictures under the install folder.
    static QString bankNoteFolder(QSettings& store);
    // The default picture of note n (1 to 6); note 6 has none.
    static QString defaultBankNote(QSettings& store, int n);
    // Syncs the store, keeps the file owner-only (it holds the database password) and says
    // whether both worked.
    static bool commitStore(QSettings& store);

public slots:
    virtual void init();
    virtual void saveSettings();
    virtual void consultTitleFont();
    virtual void receptionTitleFont();
    virtual void browseSMS_clicked();
    virtual void browseAttachment_clicked();
    virtual void browseViewerClicked();

public:
    // Asks for a bank-note picture; empty when cancelled.
    virtual QString chooseImage();

public slots:
    virtual void languageChange();
    virtual void invoicePrinterSetup();
    virtual void receiptPrinterSetup();
    virtual void labelPrinterSetup();
    virtual void mailPrinterSetup();
    virtual void logoBrowse();
    virtual void note1Browse();
    virtual void note2Browse();
    virtual void note3Browse();
    virtual void note4Browse();
    virtual void note5Browse();
    virtual void note6Browse();
    virtual void TextColorSelect();
    virtual void RedBgSelect();
    virtual void BlueBgSelect();
    virtual void DarkBlueBgSelect();
    virtual void logoTop();
    virtual void logoCenter();

private:
    // Loading and saving, one pair per page (prefs_personal.cpp, prefs_global.cpp,
    // prefs_printers.cpp).
    void fillFixedLists();
    void setGlobalToolTips();
    void loadPersonal(QSettings& store);
    void savePersonal(QSettings& store);
    void loadGlobal(QSettings& store);
    void saveGlobal(QSettings& store);
    void loadPrinters(QSettings& store);
    void loadGlobalFlags(QSettings& store);
    void loadSlipCodesAndColours(QSettings& store);
    void savePrinters(QSettings& store);
    bool writeBlock(void (Prefs::*block)(QSettings&));
    void reportUnsaved(const QString& file);

    void chooseTitleFont(QLabel* label);
    void printerSetup(const QString& group, QLineEdit* field);
    void noteBrowse(int n);
    bool showBankNote(int n, const QString& path);
    QPushButton* bankNoteButton(int n) const;
    QLineEdit* bankNoteValue(int n) const;
    void chooseColour(QToolButton* button, QWidget* parent);
    static void setButtonColour(QToolButton* button, const QColor& colour);
    static QString buttonColour(const QToolButton* button);
    void showLogo();

    QPixmap infoPicture;
    QPixmap bannerPicture;
    QPixmap logoPlaceholder;
};

#endif
