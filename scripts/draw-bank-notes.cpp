// Draws the bank-note pictures of the payment page's fast-cash buttons: ZA10.png, ZA20.png,
// ZA50.png, ZA100.png and ZA200.png, 176 x 96 each (the size at which the buttons show them).
// Each is a plain till button of our own: a coloured card with the denomination written large
// ("R10" ...), the number in two corners and the word "till" at the foot; no note's design.
//
// The build runs it (share/CMakeLists.txt); by hand, from the source folder:
//   g++ -std=c++17 -fPIC scripts/draw-bank-notes.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw-bank-notes
//   QT_QPA_PLATFORM=offscreen /tmp/draw-bank-notes /tmp/BankNotes
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {
const int width = 176;
const int height = 96;

struct Note {
    int value;
    QColor colour;
};

// One colour per value, light enough for dark print, far enough apart to tell at a glance.
const Note notes[] = {
    {10, QColor(46, 139, 87)},
    {20, QColor(150, 95, 45)},
    {50, QColor(190, 50, 60)},
    {100, QColor(50, 95, 170)},
    {200, QColor(215, 125, 20)},
};

QImage drawNote(const Note& note)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QRectF card(1, 1, width - 2, height - 2);
    p.setPen(QPen(note.colour.darker(160), 2));
    p.setBrush(note.colour);
    p.drawRoundedRect(card, 9, 9);

    // A pale panel for the denomination and a band of stripes down the left edge.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 215));
    p.drawRoundedRect(QRectF(38, 18, 118, 52), 7, 7);
    p.setBrush(note.colour.lighter(130));
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(10 + i * 6, 10, 3, height - 20));

    const QString number = QString::number(note.value);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(note.value >= 100 ? 36 : 40);
    p.setFont(font);
    p.setPen(note.colour.darker(170));
    p.drawText(QRectF(38, 18, 118, 52), Qt::AlignCenter, QStringLiteral("R") + number);

    font.setPixelSize(13);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(width - 46, 2, 40, 14), Qt::AlignRight | Qt::AlignVCenter, number);
    p.drawText(QRectF(width - 46, height - 19, 40, 14), Qt::AlignRight | Qt::AlignVCenter, number);

    font.setBold(false);
    font.setPixelSize(10);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(font);
    p.drawText(QRectF(38, height - 22, 124, 14), Qt::AlignCenter, QStringLiteral("TILL"));
    return image;
}
} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    for (const Note& note : notes) {
        const QString path = QDir(folder).filePath(QStringLiteral("ZA%1.png").arg(note.value));
        if (!drawNote(note).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
