/*
 * Shows the stored pictures of the selected client and patient in five groups, and takes in new
 * ones. The selection comes from the shared utils object, the rows from ImageRecords. update()
 * refills each kind's id list and moves its slider; the slider's signal leads through a Choose
 * slot to choose(), which loads the thumbnail, and a click leads through a View slot to
 * showImage(). acquire() runs the dialog, stores through saveImage() and reloads. After a reload a
 * slider's value is the index into its kind's ids, or -1 for no pictures, so ids must be filled
 * before the slider moves.
 */
#include "image.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSqlQuery>
#include <QTextEdit>
#include <QVBoxLayout>

#include "clock.h"
#include "database.h"
#include "dialogseam.h"
#include "imagemarker.h"
#include "imager.h"
#include "imagerecords.h"
#include "imageview.h"
#include "ovlistdialog.h"
#include "paths.h"
#include "utility.h"

namespace {
// The group names are only marked for translation here; tr() looks them up when the page is built.
struct KindText {
    char letter;
    const char* group;
};
// The kind groups in the page's order left to right.
const KindText groupOrder[] = {
    {'X', QT_TRANSLATE_NOOP("Image", "XRays")},
    {'L', QT_TRANSLATE_NOOP("Image", "Lesions")},
    {'P', QT_TRANSLATE_NOOP("Image", "Photo's")},
    {'D', QT_TRANSLATE_NOOP("Image", "Dental")},
    {'O', QT_TRANSLATE_NOOP("Image", "Client")},
};

// Without utils the answer is -1, which update() and acquire() treat like no selection.
int currentAccount()
{
    return utils ? utils->getAccountNumber() : -1;
}

int currentPatient()
{
    return utils ? utils->getPatientNumber() : -1;
}

// Reports a failed statement; true when the caller stops.
bool failed(const QSqlQuery& query)
{
    return utils ? utils->showDBError(query) : true;
}
} // namespace

Image::Image(QWidget* parent, const char* name)
    : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setFont(OvListDialog::titleFont());

    // The list must be complete before the groups are built: kind() hands out references into it,
    // and its fallback needs an entry.
    for (const QChar letter : kinds()) {
        Kind k;
        k.letter = letter;
        kindList << k;
    }

    newGroup = new QGroupBox(tr("New Image"), this);
    auto* newColumn = new QVBoxLayout(newGroup);
    xrayButton = new QPushButton(tr("XRay"), newGroup);
    lesionButton = new QPushButton(tr("Lesion"), newGroup);
    photoButton = new QPushButton(tr("Photo"), newGroup);
    dentalButton = new QPushButton(tr("Dental"), newGroup);
    clientButton = new QPushButton(tr("Client"), newGroup);
    for (QPushButton* button : {xrayButton, lesionButton, photoButton, dentalButton, clientButton})
        newColumn->addWidget(button);
    connect(xrayButton, &QPushButton::clicked, this, [this] { newXray(); });
    connect(lesionButton, &QPushButton::clicked, this, [this] { newLesion(); });
    connect(photoButton, &QPushButton::clicked, this, [this] { newPhoto(); });
    connect(dentalButton, &QPushButton::clicked, this, [this] { newDental(); });
    connect(clientButton, &QPushButton::clicked, this, [this] { newClient(); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(newGroup);
    for (const KindText& text : groupOrder) {
        Kind& k = kind(QLatin1Char(text.letter));
        k.group = new QGroupBox(tr(text.group), this);
        auto* column = new QVBoxLayout(k.group);
        k.thumbnail = new QPushButton(k.group);
        k.thumbnail->setIcon(QIcon(blankThumbnail()));
        k.thumbnail->setIconSize(blankThumbnail().size());
        k.date = new QLabel(k.group);
        k.slider = new QSlider(Qt::Horizontal, k.group);
        k.slider->setRange(0, 0);
        k.slider->setPageStep(1);
        k.slider->setValue(0);
        column->addWidget(k.thumbnail);
        column->addWidget(k.date);
        column->addWidget(k.slider);
        row->addWidget(k.group);
        // The lambdas keep the letter, not k, which is a reference local to this loop pass.
        const QChar letter = k.letter;
        // Going through the named slots instead of choose() lets a subclass override take effect;
        // during this constructor the calls still end in Image's own versions.
        connect(k.slider, &QSlider::valueChanged, this, [this, letter](int position) {
            switch (letter.toLatin1()) {
            case 'X': ChooseXray(position); break;
            case 'P': ChoosePhoto(position); break;
            case 'L': ChooseLesion(position); break;
            case 'D': ChooseDental(position); break;
            default: ChooseClient(position); break;
            }
        });
        connect(k.thumbnail, &QPushButton::clicked, this, [this, letter] {
            switch (letter.toLatin1()) {
            case 'X': ViewXray(); break;
            case 'P': ViewPhoto(); break;
            case 'L': ViewLesion(); break;
            case 'D': ViewDental(); break;
            default: ViewClient(); break;
            }
        });
    }
    update();
}

Image::~Image() = default;

QPixmap Image::blankThumbnail()
{
    QPixmap blank(100, 77);
    blank.fill(Qt::transparent);
    return blank;
}

QString Image::lesionChart()
{
    return Paths::join(Paths::installDir(Utility::store()), QStringLiteral("/share/Clinova/lesion.png"));
}

// An empty result means no background, and acquire() then skips the load. "Cat" gives
// /share/Clinova/Cat_dental.png under the install folder, "a/b" gives an empty string.
QString Image::dentalChart(const QString& species)
{
    // The species names a file in the share folder: never a path of its own.
    if (species.isEmpty() || species.contains(QLatin1Char('/')) || species.contains(QLatin1Char('\\'))
        || species.contains(QLatin1String("..")))
        return QString();
    return Paths::join(Paths::installDir(Utility::store()), QStringLiteral("/share/Clinova/") + species
                                                               + QStringLiteral("_dental.png"));
}

// Returns the live entry, open to changes. An unknown letter falls to the last entry, the client
// kind, so callers should pass letters from kinds().
Image::Kind& Image::kind(QChar letter)
{
    for (Kind& k : kindList)
        if (k.letter == letter)
            return k;
    return kindList.last();
}

Image::Kind Image::kindAt(QChar letter) const
{
    for (const Kind& k : kindList)
        if (k.letter == letter)
            return k;
    return Kind();
}

void Image::update()
{
    for (Kind& k : kindList) {
        k.thumbnail->setIcon(QIcon(blankThumbnail()));
        k.thumbnail->setIconSize(blankThumbnail().size());
        k.date->clear();
    }
    // Moving to -1 makes the later move to 0 a real change, so the thumbnail reloads even when the
    // new selection ends at the same position. The signals sent here reach choose() with -1 and
    // only blank the group.
    for (Kind& k : kindList)
        k.slider->setRange(-1, -1);
    for (Kind& k : kindList)
        k.ids.clear();

    const int account = currentAccount();
    if (account <= 0)
        return;
    const int pet = currentPatient();

    // The rows are read first: the sliders' slots run statements of their own.
    QList<ImageRecords::Listed> rows;
    if (!ImageRecords::listing(account, pet, kinds(), &rows, [](const QSqlQuery& q) { failed(q); }))
        return;
    for (const auto& row : rows) {
        Kind& k = kind(row.kind);
        k.ids.append(row.id);
        // The first row takes the range from -1..-1 to -1..0 and then to 0..0, which pushes the
        // value to 0 and loads that picture, so its id must already be in the list. Further rows
        // only raise the maximum.
        k.slider->setMaximum(k.slider->maximum() + 1);
        k.slider->setMinimum(0);
    }
    // Ids come in rising order, so the end of the slider is the highest id. With three pictures
    // the value goes from 0 to 2; with one or none it does not move and no signal is sent.
    for (Kind& k : kindList)
        k.slider->setValue(k.slider->maximum());
}

void Image::choose(QChar letter, int position)
{
    Kind& k = kind(letter);
    // Position -1 from an emptied slider ends here, as does any index outside the list.
    if (!utils || position < 0 || position >= k.ids.size()) {
        k.thumbnail->setIcon(QIcon(blankThumbnail()));
        k.thumbnail->setIconSize(blankThumbnail().size());
        k.date->clear();
        return;
    }
    QString date;
    QByteArray text;
    if (!ImageRecords::thumbnailRecord(k.ids.at(position), &date, &text, [](const QSqlQuery& q) { failed(q); }))
        return;
    QImage stored = utils->decodeImage(text.constData(), int(text.size()), false);
    if (stored.isNull())
        stored = utils->decodeImage(text.constData(), int(text.size()), true);
    if (stored.isNull()) {
        // A thumbnail that cannot be decoded gives an empty icon, but its date is still shown
        // below.
        k.thumbnail->setIcon(QIcon());
    } else {
        const QPixmap shown = QPixmap::fromImage(
            stored.scaled(ImageRecords::shownSize(stored.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        k.thumbnail->setIcon(QIcon(shown));
        k.thumbnail->setIconSize(shown.size());
    }
    k.date->setText(date);
}

void Image::view(QChar letter)
{
    const Kind& k = kind(letter);
    const int position = k.slider->value();
    if (position >= 0 && position < k.ids.size())
        showImage(k.ids.at(position), ImageRecords::isClientKind(letter));
}

void Image::acquire(QChar letter, const QString& title)
{
    if (ImageRecords::isClientKind(letter)) {
        if (currentAccount() <= 0) {
            DialogSeam::warning(this, title, tr("You have not selected a valid client."));
            return;
        }
    } else if (currentPatient() <= 0) {
        DialogSeam::warning(this, title, tr("You have not selected a valid new patient. Try again."));
        return;
    }

    QString background;
    if (letter == QLatin1Char('D')) {
        const QString species = ImageRecords::species(currentPatient(), [](const QSqlQuery& q) { failed(q); });
        background = dentalChart(species);
    } else if (letter == QLatin1Char('L')) {
        background = lesionChart();
    }

    // The dialog lives on the stack, and saveImage() reads its canvas before it goes out of scope.
    Imager dialog(nullptr, nullptr, false);
    if (!background.isEmpty())
        dialog.View->loadImageFromFile(background);
    MarkerCanvas* canvas = dialog.View->canvas();
    // Leaving the dialog without accepting stores nothing and keeps the page as it is.
    if (!DialogSeam::execDialog(&dialog))
        return;
    saveImage(letter, canvas, dialog.textEdit1->toHtml());
    update();
}

void Image::saveImage(QChar kind, MarkerCanvas* canvas, QString remarks)
{
    if (!utils || !canvas)
        return;
    const QImage full = canvas->render();
    const QImage small = ImageRecords::thumbnail(full);
    ImageRecords::NewPicture picture;
    picture.kind = kind;
    picture.thumbnail = utils->encodeImage(small, 32);
    picture.full = utils->encodeImage(full, 32);
    picture.date = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    // Both numbers are filled in whatever the kind; the kind decides the owner, so a client
    // picture is stored with patient number 0 and a patient picture with account number 0.
    picture.account = utils->getAccountNumber();
    picture.pet = utils->getPatientNumber();
    picture.remarks = remarks;
    const TxResult result = ImageRecords::store(picture);
    utils->showTxError(result);
}

int Image::getLastInsertId()
{
    return ImageRecords::lastInsertId([](const QSqlQuery& q) {
        if (utils)
            utils->showDBError(q);
    });
}

// The viewer deletes itself on closing, so a caller must not use the returned pointer after that.
ImageView* Image::showImage(int id, bool clientPicture)
{
    if (!utils)
        return nullptr;
    ImageRecords::Record stored;
    if (!ImageRecords::record(id, &stored, [](const QSqlQuery& q) { failed(q); }))
        return nullptr;
    QString text = ImageRecords::remarksText(stored.remarks);
    const int pet = stored.pet;
    const QString date = stored.date;

    // The client is the one now selected, while the patient number comes from the picture's
    // record.
    const int account = currentAccount();
    const ImageRecords::OwnerNames owner = ImageRecords::owner(account, [](const QSqlQuery& q) { failed(q); });
    const QString title = owner.title;
    const QString initials = owner.initials;
    // Surnames and patient names are stored in rot13 and are turned back before display.
    const QString surname = utils->rot13(owner.surname);
    text += ImageRecords::clientLine(title, initials, surname, account);

    QString caption = title;
    if (!clientPicture) {
        const ImageRecords::PatientDetails patient = ImageRecords::patient(pet, [](const QSqlQuery& q) { failed(q); });
        const QString name = utils->rot13(patient.name);
        const QString unit = Utility::store() ? Utility::store()->value(QStringLiteral("/Global/Weight"), QStringLiteral("Kg")).toString()
                                              : QStringLiteral("Kg");
        text += ImageRecords::patientLine(name, patient.weight, unit, patient.colour, patient.sex, patient.breed,
                                          patient.birthDay);
        caption = name;
    }
    caption += QStringLiteral(" - ") + date;

    auto* viewer = new ImageView(nullptr, nullptr, false);
    // Nothing else holds the viewer: it goes when it is closed.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setRemarks(text, caption);

    // Chunks that fail to read are left out, so the joined text can be short or empty. If neither
    // decode attempt succeeds, the viewer still opens, with the remarks and a null picture.
    const QByteArray joined = ImageRecords::readChunks(id, [](const QSqlQuery& q) { failed(q); });
    QImage picture = utils->decodeImage(joined.constData(), int(joined.size()), false);
    if (picture.isNull())
        picture = utils->decodeImage(joined.constData(), int(joined.size()), true);
    viewer->setImage(picture);
    viewer->show();
    return viewer;
}

// The slots from here on only fix the kind letter for the shared acquire(), view() and choose(); O
// is the client kind, the other four belong to the patient.
void Image::newXray() { acquire(QLatin1Char('X'), tr("New XRay")); }
void Image::newPhoto() { acquire(QLatin1Char('P'), tr("New Photo")); }
void Image::newLesion() { acquire(QLatin1Char('L'), tr("New Lesion")); }
void Image::newDental() { acquire(QLatin1Char('D'), tr("New Dental")); }
void Image::newClient() { acquire(QLatin1Char('O'), tr("New Client")); }
void Image::ViewXray() { view(QLatin1Char('X')); }
void Image::ChooseXray(int position) { choose(QLatin1Char('X'), position); }
void Image::ViewPhoto() { view(QLatin1Char('P')); }
void Image::ChoosePhoto(int position) { choose(QLatin1Char('P'), position); }
void Image::ViewLesion() { view(QLatin1Char('L')); }
void Image::ChooseLesion(int position) { choose(QLatin1Char('L'), position); }
void Image::ViewDental() { view(QLatin1Char('D')); }
void Image::ChooseDental(int position) { choose(QLatin1Char('D'), position); }
void Image::ViewClient() { view(QLatin1Char('O')); }
void Image::ChooseClient(int position) { choose(QLatin1Char('O'), position); }
