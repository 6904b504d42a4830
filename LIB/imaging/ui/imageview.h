// The viewer of one stored picture: its remarks (rich text), the picture, and printing it on
// a page printer or mailing it as HTML with the picture inline. It writes nothing to the
// database; it keeps the mail address history "/Global/Email0" .. "/Global/Email9".
#ifndef IMAGEVIEW_H
#define IMAGEVIEW_H

#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>

class ImageMarker;
class QFrame;
class QPushButton;
class QTextEdit;
namespace Ui {
class ImageView;
}

class ImageView : public QDialog
{
    Q_OBJECT

public:
    ImageView(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
              Qt::WindowFlags fl = Qt::WindowFlags());
    ~ImageView() override;

    virtual void setRemarks(QString text, QString caption);
    virtual void setImage(QImage image);

    // The stored address history, oldest first, up to the first empty entry.
    static QStringList emailHistory();
    // The history after choosing address: unchanged when it holds it, else with the address
    // appended (the oldest dropped once ten are held). *changed tells whether it must be written.
    static QStringList nextHistory(QStringList history, const QString& address, bool* changed);
    // The HTML that is mailed: the remarks' markup, then the picture, with every "Picture"
    // made the quoted cid reference.
    static QString mailHtml(const QString& remarksHtml);
    // The whole mail body for the HTML and the picture's Base64 text.
    static QString mailBody(const QString& html, const QString& pictureBase64);
    // The print job's name for an account number.
    static QString jobName(int account);

    // The text last given to setRemarks, as given.
    QString remarks;

    Ui::ImageView* ui;
    QTextEdit* textEdit1;
    ImageMarker* imageMarker1;
    QFrame* frame3;
    QPushButton* pushButton2;
    QPushButton* pushButton3;
    QPushButton* pushButton1;

public slots:
    virtual void print();
    virtual void email();
    virtual void languageChange();
};

#endif
