/*
 * Stores pictures in two tables and reads them back, and builds the HTML header lines that go with
 * them. A save checks the sizes, then writes the details and thumbnail to Images and the full
 * picture, cut into chunks, to ImageBlobs under the same id, all in one transaction. Reading goes
 * the other way: a listing gives ids, and an id leads to the thumbnail, the remarks or the
 * rejoined chunks. Read failures go to the caller's onError, while a missing row is reported
 * through the return value alone.
 */
#include "imagerecords.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include "dbreconnect.h"
#include "accountguard.h"
#include "database.h"
#include "dbreconnect.h"
#include "setting.h"
#include "storedtext.h"

namespace {
// Translates without a QObject class. The context is fixed to "Image", so a text has to stand
// under that context in the translation catalogue to be found.
QString tr(const char* text)
{
    return QCoreApplication::translate("Image", text);
}

// Makes a stored value fit for the HTML lines below: "A<B & C" becomes "A&lt;B &amp; C", so markup
// characters in a name show as typed.
QString plain(const QString& value)
{
    return value.toHtmlEscaped();
}
} // namespace

// Returns exactly chunkCount entries however short the text is, which lets store index the list
// without a check. A text of chunkSize + 1 characters fills the first entry and puts one character
// in the second. Anything past the last chunk is dropped, so the size has to be checked
// beforehand.
QStringList ImageRecords::chunks(const QByteArray& text)
{
    QStringList list;
    for (int n = 0; n < chunkCount; ++n) {
        const qsizetype from = qsizetype(n) * chunkSize;
        list << (from < text.size() ? QString::fromLatin1(text.mid(from, chunkSize)) : QStringLiteral(""));
    }
    return list;
}

// Fits a picture into 100 by 77 with its proportions kept. 400 x 200 gives 100 x 50; 300 x 400
// gives 57 x 77, the fraction being cut off. A width or height of zero or less gives an invalid
// size.
QSize ImageRecords::thumbnailSize(QSize picture)
{
    const qint64 w = picture.width();
    const qint64 h = picture.height();
    if (w <= 0 || h <= 0)
        return QSize();
    // Compares w/h with 100/77 by cross-multiplying, in 64 bits so that large sides cannot
    // overflow. The minimum of 1 keeps a very flat picture visible: 1000 x 5 would otherwise get
    // height 0.
    if (w * 77 >= h * 100)
        return QSize(100, int(qMax<qint64>(1, h * 100 / w)));
    return QSize(int(qMax<qint64>(1, w * 77 / h)), 77);
}

// A landscape thumbnail is scaled to the full height and may be wider than 100: 100 x 50 becomes
// 154 x 77. Where covering the box would make it taller than 77, it is fitted inside instead, so
// 57 x 77 stays as it is.
QSize ImageRecords::shownSize(QSize thumbnail)
{
    if (thumbnail.isEmpty())
        return thumbnail;
    const QSize covering = thumbnail.scaled(100, 77, Qt::KeepAspectRatioByExpanding);
    if (covering.height() > 77)
        return thumbnail.scaled(100, 77, Qt::KeepAspectRatio);
    return covering;
}

// Decides which owner column store fills. The comparison is case-sensitive.
bool ImageRecords::isClientKind(QChar kind)
{
    return kind == QLatin1Char('O');
}

TxResult ImageRecords::store(const NewPicture& picture, qint64* id)
{
    // Set before any check, so the caller finds -1 after every outcome except a commit.
    if (id)
        *id = -1;
    // Checked before the transaction starts, so a refusal touches no table. The thumbnail goes
    // into a single column and is held to the size of one chunk.
    if (picture.full.size() > maxText || picture.thumbnail.size() > chunkSize) {
        TxResult refused;
        refused.outcome = TxResult::Failed;
        refused.caption = tr("Clinova");
        refused.message = tr("The picture is too large to be stored: its text has %1 characters, %2 fit.")
                              .arg(qMax(picture.full.size(), picture.thumbnail.size()))
                              .arg(maxText);
        return refused;
    }
    const bool client = isClientKind(picture.kind);
    const QStringList full = chunks(picture.full);
    qint64 newId = -1;
    const TxResult result = Db::transact([&](DbWork& w) {
        // Cleared inside the function, so that a repeated run could not keep the id of an earlier
        // one.
        newId = -1;
        // The client and, for a patient picture, the patient, held against a merge or purge at
        // another station.
        if (!AccountGuard::hold(w, picture.account, client ? 0 : picture.pet))
            return false;
        // One owner column is filled and the other is 0: a client picture has PetNumber 0 and the
        // account, a patient picture has its pet and AccountNumber 0. The conditions in listing
        // depend on this.
        if (!w.exec(QStringLiteral("INSERT INTO Images (PetNumber, DateDone, ImageType, Remarks, Image, AccountNumber) "
                                   "VALUES (?, ?, ?, ?, ?, ?)"),
                    {client ? 0 : picture.pet, picture.date, QString(picture.kind), picture.remarks.trimmed(),
                     QString::fromLatin1(picture.thumbnail), client ? picture.account : 0}))
            return false;
        const qint64 key = w.lastId(QStringLiteral("images_id_seq"));
        if (key <= 0)
            return false;
        // A row left with this id (ids can come back after a delete) would be read first.
        if (!w.exec(QStringLiteral("DELETE FROM ImageBlobs WHERE id=?"), {key}))
            return false;
        // The other chunks start empty: PostgreSQL's columns have no default.
        if (!w.exec(QStringLiteral("INSERT INTO ImageBlobs (id, Image1, Image2, Image3, Image4, Image5) "
                                   "VALUES (?, ?, '', '', '', '')"),
                    {key, full.at(0)}))
            return false;
        // Columns count from 1 and the list from 0, hence n - 1. The insert above names its five
        // columns literally, so a change of chunkCount has to be matched there.
        for (int n = 2; n <= chunkCount; ++n)
            if (!w.exec(QStringLiteral("UPDATE ImageBlobs SET Image%1=? WHERE id=?").arg(n), {full.at(n - 1), key}))
                return false;
        newId = key;
        return true;
    });
    if (id && result.committed())
        *id = newId;
    return result;
}

// The reverse of chunks: reads Image1 onwards one column at a time and joins them in order. An id
// without a row gives an empty result with no error.
QByteArray ImageRecords::readChunks(int id, const std::function<void(const QSqlQuery&)>& onError)
{
    QByteArray joined;
    for (int n = 1; n <= chunkCount; ++n) {
        QSqlQuery query;
        query.setForwardOnly(true);
        if (!Db::select(query, QStringLiteral("SELECT Image%1 FROM ImageBlobs WHERE id=?").arg(n), {id})) {
            if (onError)
                onError(query);
            // The remaining chunks are still read after a failure, so a result can lack a part;
            // onError is the sign of that.
            continue;
        }
        if (query.next())
            joined += query.value(0).toByteArray();
    }
    return joined;
}

namespace {
// A forward-only read through the layer (again after a lost connection); a failure goes to
// onError.
bool run(QSqlQuery& query, const QString& sql, const QVariantList& values, const ImageRecords::OnError& onError)
{
    // Has to be set before the query is executed to take effect.
    query.setForwardOnly(true);
    if (Db::select(query, sql, values))
        return true;
    if (onError)
        onError(query);
    return false;
}
} // namespace

// For a patient, the client's own pictures are listed along with the patient's, in id order. The
// result tells whether the query ran; no matching pictures is still true.
bool ImageRecords::listing(int account, int pet, const QString& kinds, QList<Listed>* rows, const OnError& onError)
{
    QSqlQuery query;
    // A patient number of 0 or less is no patient: only the client's own pictures.
    const bool ok = pet > 0 ? run(query,
                                  QStringLiteral("SELECT DateDone, ImageType, id FROM Images "
                                                 "WHERE PetNumber=? OR (PetNumber=0 AND AccountNumber=?) ORDER BY id"),
                                  {pet, account}, onError)
                            : run(query,
                                  QStringLiteral("SELECT DateDone, ImageType, id FROM Images "
                                                 "WHERE PetNumber=0 AND AccountNumber=? ORDER BY id"),
                                  {account}, onError);
    if (!ok)
        return false;
    while (query.next()) {
        // Trimmed so that padding around the stored kind does not matter. A row whose kind is not
        // exactly one character, or not among kinds, is left out.
        const QString type = Db::storedText(query.value(1)).trimmed();
        if (type.size() == 1 && kinds.contains(type.at(0)) && rows)
            rows->append({type.at(0), query.value(2).toInt()});
    }
    return true;
}

// False means either a failed query or no such id; onError is called for the first alone. Either
// output pointer may be null.
bool ImageRecords::thumbnailRecord(int id, QString* date, QByteArray* thumbnail, const OnError& onError)
{
    QSqlQuery query;
    if (!run(query, QStringLiteral("SELECT DateDone, Image FROM Images WHERE id=?"), {id}, onError) || !query.next())
        return false;
    if (date)
        *date = Db::storedText(query.value(0));
    if (thumbnail)
        *thumbnail = query.value(1).toByteArray();
    return true;
}

QString ImageRecords::species(int pet, const OnError& onError)
{
    QSqlQuery query;
    if (run(query, QStringLiteral("SELECT Species FROM Patient WHERE PetNumber=?"), {pet}, onError) && query.next())
        return Db::storedText(query.value(0));
    return QString();
}

bool ImageRecords::record(int id, Record* out, const OnError& onError)
{
    QSqlQuery query;
    if (!run(query, QStringLiteral("SELECT Remarks, PetNumber, DateDone FROM Images WHERE id=?"), {id}, onError)
        || !query.next())
        return false;
    if (out) {
        out->remarks = Db::storedText(query.value(0));
        out->pet = query.value(1).toInt();
        out->date = Db::storedText(query.value(2));
    }
    return true;
}

// The names stay empty both when the query fails and when the account has no row.
ImageRecords::OwnerNames ImageRecords::owner(int account, const OnError& onError)
{
    OwnerNames names;
    QSqlQuery query;
    if (run(query, QStringLiteral("SELECT Title, Initials, Surname FROM Owner WHERE AccountNumber=?"), {account}, onError)
        && query.next()) {
        names.title = Db::storedText(query.value(0));
        names.initials = Db::storedText(query.value(1));
        names.surname = Db::storedText(query.value(2));
    }
    return names;
}

// Values are read by position, so the column order in the SELECT and the indexes below have to
// change together.
ImageRecords::PatientDetails ImageRecords::patient(int pet, const OnError& onError)
{
    PatientDetails details;
    QSqlQuery query;
    if (run(query, QStringLiteral("SELECT Name, Weight, Colour, Sex, Breed, BirthDay FROM Patient WHERE PetNumber=?"),
            {pet}, onError)
        && query.next()) {
        details.name = Db::storedText(query.value(0));
        details.weight = Db::storedText(query.value(1));
        details.colour = Db::storedText(query.value(2));
        details.sex = Db::storedText(query.value(3));
        details.breed = Db::storedText(query.value(4));
        details.birthDay = Db::storedText(query.value(5));
    }
    return details;
}

// The stored break is the two characters backslash and n, not a line feed; each pair becomes a
// <br>.
QString ImageRecords::remarksText(const QString& storedRemarks)
{
    QString text = storedRemarks;
    text.replace(QStringLiteral("\\n"), QStringLiteral("<br>"));
    return text;
}

QString ImageRecords::clientLine(const QString& title, const QString& initials, const QString& surname, int account)
{
    return QStringLiteral("<hr><b>") + tr("Client") + QStringLiteral(":</b>&nbsp;") + plain(title)
        + QStringLiteral("&nbsp;") + plain(initials) + QStringLiteral("&nbsp;") + plain(surname)
        + QStringLiteral("&nbsp;&nbsp;<b>") + tr("Acc") + QStringLiteral(":</b>&nbsp;") + QString::number(account);
}

// Weight and unit are joined with nothing between them, so "4.2" and "kg" show as "4.2kg"; any
// space has to come with the unit.
QString ImageRecords::patientLine(const QString& name, const QString& weight, const QString& unit, const QString& colour,
                                  const QString& sex, const QString& breed, const QString& birthDay)
{
    return QStringLiteral("<br><b>") + tr("Patient") + QStringLiteral(":</b>&nbsp;<em>") + plain(name)
        + QStringLiteral("</em>&nbsp;") + plain(weight + unit) + QStringLiteral("&nbsp;") + plain(colour)
        + QStringLiteral("&nbsp;") + plain(sex) + QStringLiteral("&nbsp;") + plain(breed)
        + QStringLiteral("&nbsp;<b>") + tr("B/Day") + QStringLiteral(":</b>") + plain(birthDay);
}

// The statement depends on the database driver in use. Both a failed query and an empty result
// give -1.
int ImageRecords::lastInsertId(const OnError& onError)
{
    QSqlQuery query;
    if (!Db::select(query, Db::lastIdStatement(Db::currentDriver(Setting::store()), QStringLiteral("images_id_seq")))) {
        if (onError)
            onError(query);
        return -1;
    }
    if (!query.next())
        return -1;
    return query.value(0).toInt();
}
