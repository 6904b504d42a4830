// Page documents: the HTML templates of a type filled from the document into the preview.
#include "docprint.h"

#include <QDomNodeList>
#include <QStringList>

#include <QComboBox>
#include <QPushButton>
#include <QTextBrowser>

#include "dialogseam.h"
#include "doctemplate.h"

// Appends the filled Head, Item and Tail templates in that order. Values come from the first head
// and tail elements of the root, and the Item template is repeated for each item element.
// emailPage also calls this for slip documents, to get HTML that can be mailed.
void DocPrint::processDocument(QString type, QDomElement root, bool customForm)
{
    QString typeAfter;
    const QString prefix = DocTemplate::lookupPrefix(type, productFolder, customForm, QStringLiteral(".html"), &typeAfter);
    const QString headFile = (prefix.isEmpty() ? type : prefix) + QStringLiteral("Head.html");
    QString text;
    QStringList lines;
    if (prefix.isEmpty() || !DocTemplate::readLines(headFile, &lines)) {
        DialogSeam::critical(this, tr("%1 Error").arg(productFolder),
                             tr("Error: Template %1 - %2 not found").arg(typeAfter, headFile));
    } else {
        text += DocTemplate::fillLines(lines, root.elementsByTagName(QStringLiteral("head")).item(0).toElement(),
                                       DocTemplate::Html);
    }
    // A head file that cannot be read is reported but does not stop the rest: with a prefix found,
    // items and tail are still rendered.
    if (!prefix.isEmpty()) {
        const QDomNodeList items = root.elementsByTagName(QStringLiteral("item"));
        if (items.count() > 0 && DocTemplate::readLines(prefix + QStringLiteral("Item.html"), &lines)) {
            for (int i = 0; i < items.count(); ++i)
                text += DocTemplate::fillLines(lines, items.item(i).toElement(), DocTemplate::Html);
        }
        if (DocTemplate::readLines(prefix + QStringLiteral("Tail.html"), &lines))
            text += DocTemplate::fillLines(lines, root.elementsByTagName(QStringLiteral("tail")).item(0).toElement(),
                                           DocTemplate::Html);
    }

    if (!concatDocuments) {
        showPreview(text);
        return;
    }
    // The rules are added after the preview is shown, so they separate this document from the next
    // one and do not trail the last one on screen.
    concatText += text;
    showPreview(concatText);
    concatText += QStringLiteral("<hr><hr>\n");
}
