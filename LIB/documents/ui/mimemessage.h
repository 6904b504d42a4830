// The MIME body of a mailed document: a multipart/related body (the boundary that Smtp
// declares) holding a multipart/alternative with the HTML in quoted-printable, then three
// inline PNG pictures with the Content-IDs Logo, CLogo and SnapScan.
#ifndef MIMEMESSAGE_H
#define MIMEMESSAGE_H

#include <QByteArray>
#include <QString>

class QPixmap;

class MimeMessage
{
public:
    // The boundary of the inner multipart/alternative part.
    static QString alternativeBoundary();

    // Quoted-printable (RFC 2045) of the bytes: printable ASCII stays, "=" and every other byte
    // become "=XX"; line feeds (or CR LF) stay line ends, written as "\n"; a blank or tab
    // before a line end is encoded; soft line breaks keep every line within 76 characters.
    static QString quotedPrintable(const QByteArray& bytes);

    // The HTML document that is mailed around the document's own HTML.
    static QString htmlDocument(const QString& html);

    // The preview text with the picture names turned into quoted "cid:" references:
    // PrintCenterLogo, then PrintLogo, then SnapScanQR (quoted or not in the text).
    static QString cidReferences(QString html);

    // The Base64 text (OvBase64) of the picture saved as PNG; empty for a null picture.
    static QString pngBase64(const QPixmap& picture);

    // The body's opening up to the pictures: the preamble, then the multipart/alternative part
    // with the HTML document around html in quoted-printable UTF-8, closed, and an empty line.
    static QString htmlSection(const QString& html);

    // The whole body for html (the document's own HTML, not yet wrapped) and the Base64 texts
    // of the three pictures (Logo, CLogo, SnapScan; the last may be empty).
    static QString body(const QString& html, const QString& logoBase64, const QString& centerLogoBase64,
                        const QString& snapScanBase64);
};

#endif
