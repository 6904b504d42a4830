// The images page: the gallery of the current patient and client ("Ima&ges" in the stations).
// Five kinds (x-rays, photos, lesion charts and dental charts of the patient, pictures of the
// client), each with a thumbnail, its date and a slider through the kind's pictures; a click
// on the thumbnail opens the picture in a viewer. The "New Image" buttons acquire a new
// picture through the acquisition dialog, store it and reload the page.
//
// The stations call update() whenever a patient is selected, after Utility::setDetails.
#ifndef IMAGE_H
#define IMAGE_H

#include <QChar>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

class ImageView;
class MarkerCanvas;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;

class Image : public QWidget
{
    Q_OBJECT

public:
    explicit Image(QWidget* parent = nullptr, const char* name = nullptr);
    ~Image() override;

    // Reloads lists, sliders and thumbnails for the current selection (the page's own reload,
    // not the widget's repaint).
    void update();

    // Stores a new picture of the kind from the canvas for the current client or patient.
    void saveImage(QChar kind, MarkerCanvas* canvas, QString remarks);
    // The id of the Images row inserted last on the default connection, or -1.
    static int getLastInsertId();
    // Opens a viewer on the stored picture; returns it (null when the record does not exist).
    ImageView* showImage(int id, bool clientPicture);

    // The kinds in the page's order of lists: "X", "P", "L", "D", "O".
    static QString kinds() { return QStringLiteral("XPLDO"); }
    // The 100 x 77 transparent picture of a kind without pictures.
    static QPixmap blankThumbnail();
    // The background file of a new dental chart for a species (empty when the species is not
    // a plain file name) and of a new lesion chart.
    static QString dentalChart(const QString& species);
    static QString lesionChart();

    // Per kind (index in kinds()): the ids in the slider's order, the widgets.
    struct Kind {
        QChar letter;
        QList<int> ids;
        QGroupBox* group = nullptr;
        QPushButton* thumbnail = nullptr;
        QLabel* date = nullptr;
        QSlider* slider = nullptr;
    };
    Kind kindAt(QChar letter) const;

    QGroupBox* newGroup = nullptr;
    QPushButton* xrayButton = nullptr;
    QPushButton* lesionButton = nullptr;
    QPushButton* photoButton = nullptr;
    QPushButton* dentalButton = nullptr;
    QPushButton* clientButton = nullptr;

public slots:
    virtual void newXray();
    virtual void newPhoto();
    virtual void newLesion();
    virtual void newDental();
    virtual void newClient();
    virtual void ViewXray();
    virtual void ChooseXray(int position);
    virtual void ViewPhoto();
    virtual void ChoosePhoto(int position);
    virtual void ViewLesion();
    virtual void ChooseLesion(int position);
    virtual void ViewDental();
    virtual void ChooseDental(int position);
    virtual void ViewClient();
    virtual void ChooseClient(int position);

private:
    Kind& kind(QChar letter);
    void choose(QChar letter, int position);
    void view(QChar letter);
    void acquire(QChar letter, const QString& title);

    QList<Kind> kindList;
};

#endif
