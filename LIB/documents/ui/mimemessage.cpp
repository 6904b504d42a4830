/*
 * Assembles a mail body as one string in which each line ends in a bare line feed. body() joins
 * the text from htmlSection() with three picture parts and the closing delimiter; htmlSection()
 * wraps the HTML, converts it to UTF-8 and passes the bytes through quotedPrintable().
 * cidReferences() and pngBase64() are not called from here: the caller runs them first and passes
 * their results to body(). Nothing is kept between calls; what ties the parts together is fixed
 * text, the two boundaries and the Content-IDs.
 */
#include "mimemessage.h"

#include <QBuffer>
#include <QPixmap>
#include <QRegularExpression>
#include <QStringList>

#include "ovbase64.h"
#include "smtp.h"

namespace {

// One picture part: headers, the Base64 lines, an empty line.
QString picturePart(const QString& fileName, const QString& contentId, const QString& base64)
{
    // The lines that begin with a blank continue the header above them, so that blank must stay.
    // The empty line at the end closes the headers.
    QString part = QStringLiteral("--") + Smtp::boundary() + QLatin1Char('\n')
        + QStringLiteral("Content-Type: image/png;\n")
        + QStringLiteral(" name=\"") + fileName + QStringLiteral("\"\n")
        + QStringLiteral("Content-Transfer-Encoding: base64\n")
        + QStringLiteral("Content-ID: <") + contentId + QStringLiteral(">\n")
        + QStringLiteral("Content-Disposition: inline;\n")
        + QStringLiteral(" filename=\"") + fileName + QStringLiteral("\"\n")
        + QLatin1Char('\n');
    // Without picture data the part is still written, with its headers and no content, so the body
    // has the same three parts each time.
    if (!base64.isEmpty()) {
        part += base64;
        // The next delimiter must start on its own line, whether or not the Base64 text already
        // ends in a line feed.
        if (!base64.endsWith(QLatin1Char('\n')))
            part += QLatin1Char('\n');
    }
    part += QLatin1Char('\n');
    return part;
}

} // namespace

// Cannot turn up inside the encoded HTML: there "=" is followed by two hex digits or a line feed,
// never by "_". Since it contains "=", the header that declares it has to quote it.
QString MimeMessage::alternativeBoundary()
{
    return QStringLiteral("----=_NextPart_001_006C_01CDEFF4.E4C4BDD0");
}

QString MimeMessage::quotedPrintable(const QByteArray& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(bytes.size() + bytes.size() / 4);
    int column = 0;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        // Unsigned, because a byte above 127 would otherwise become a negative index into hex.
        const unsigned char c = static_cast<unsigned char>(bytes.at(i));
        // A CR counts as part of a line end only when LF follows; a lone CR falls through and
        // becomes "=0D".
        if (c == '\n' || (c == '\r' && i + 1 < size && bytes.at(i + 1) == '\n')) {
            if (c == '\r')
                ++i;
            out += QLatin1Char('\n');
            column = 0;
            continue;
        }
        // The end of the input counts as a line end too, so a final blank is written as "=20".
        const bool atLineEnd = i + 1 >= size || bytes.at(i + 1) == '\n'
            || (bytes.at(i + 1) == '\r' && i + 2 < size && bytes.at(i + 2) == '\n');
        // One byte gives one token, either the character or three characters such as "=3D" for
        // "=". Tokens are appended whole, so a soft break never splits an escape.
        QString token;
        if ((c >= 33 && c <= 126 && c != '=') || (c == ' ' && !atLineEnd)) {
            token = QChar(c);
        } else {
            token = QLatin1Char('=');
            token += QLatin1Char(hex[c >> 4]);
            token += QLatin1Char(hex[c & 0x0f]);
        }
        // A soft break ("=" at the end) needs one column; the last token of a line may use 76.
        const int limit = atLineEnd ? 76 : 75;
        // With 75 columns used, one more plain character in mid-line would make 76, over 75, and
        // moves to the next line; as the last of its line it stays.
        if (column + token.size() > limit) {
            out += QStringLiteral("=\n");
            column = 0;
        }
        out += token;
        column += token.size();
    }
    return out;
}

QString MimeMessage::htmlDocument(const QString& html)
{
    return QStringLiteral("<html><head>\n")
        + QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=iso-8859-1\">\n")
        + QStringLiteral("</head>\n<body>") + html + QStringLiteral("\n</body>\n</html>\n");
}

// The optional quotes are matched along with the name, so src=PrintLogo and src="PrintLogo" both
// end with a single pair. The new names must equal the Content-IDs that body() gives its parts.
QString MimeMessage::cidReferences(QString html)
{
    static const QRegularExpression centerLogo(QStringLiteral("\"?PrintCenterLogo\"?"));
    static const QRegularExpression logo(QStringLiteral("\"?PrintLogo\"?"));
    static const QRegularExpression snap(QStringLiteral("\"?SnapScanQR\"?"));
    html.replace(centerLogo, QStringLiteral("\"cid:CLogo\""));
    html.replace(logo, QStringLiteral("\"cid:Logo\""));
    html.replace(snap, QStringLiteral("\"cid:SnapScan\""));
    return html;
}

QString MimeMessage::pngBase64(const QPixmap& picture)
{
    if (picture.isNull())
        return QString();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        return QString();
    // Reached only once the picture was saved; a failed save returns the same empty text as a null
    // picture.
    OvBase64 encoder;
    return encoder.encode(png);
}

QString MimeMessage::htmlSection(const QString& html)
{
    QString encoded = quotedPrintable(htmlDocument(html).toUtf8());
    // The document's last line end closes the HTML lines of the body.
    if (encoded.endsWith(QLatin1Char('\n')))
        encoded.chop(1);
    // The delimiter is two hyphens and the boundary; two more hyphens after it close the inner
    // part.
    const QString inner = QStringLiteral("--") + alternativeBoundary();
    return QStringLiteral("This is a multi-part message in MIME format.\n")
        + QLatin1Char('\n')
        + QStringLiteral("--") + Smtp::boundary() + QLatin1Char('\n')
        + QStringLiteral("Content-Type: multipart/alternative;\n")
        + QStringLiteral("    boundary=\"") + alternativeBoundary() + QStringLiteral("\"\n")
        + QLatin1Char('\n')
        + inner + QLatin1Char('\n')
        + QStringLiteral("Content-Type: text/html; charset=\"utf-8\"\n")
        + QStringLiteral("Content-Transfer-Encoding: quoted-printable\n")
        + QLatin1Char('\n')
        + encoded + QLatin1Char('\n')
        + QLatin1Char('\n')
        + inner + QStringLiteral("--\n")
        + QLatin1Char('\n');
}

// The html must already hold its "cid:" references, since nothing here replaces the picture names.
QString MimeMessage::body(const QString& html, const QString& logoBase64, const QString& centerLogoBase64,
                          const QString& snapScanBase64)
{
    QString text = htmlSection(html);
    text += picturePart(QStringLiteral("logo.png"), QStringLiteral("Logo"), logoBase64);
    text += picturePart(QStringLiteral("clogo.png"), QStringLiteral("CLogo"), centerLogoBase64);
    text += picturePart(QStringLiteral("snap.png"), QStringLiteral("SnapScan"), snapScanBase64);
    text += QStringLiteral("--") + Smtp::boundary() + QStringLiteral("--\n");
    return text;
}
