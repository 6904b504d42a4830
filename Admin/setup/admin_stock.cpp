// The price list's stock-level audit: the quiet check that colours the stock field and the list
// rows, and the detailed trace behind the stock-trace button with its "Trace" and "Adjust".
#include "admin.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTextDocument>

#include "dialogseam.h"
#include "ovlistitem.h"
#include "quantitytext.h"
#include "stockaudit.h"
#include "utility.h"

// Compares the stock quantity shown in the entry field with the level the item's records give,
// colours the field, and on request explains or corrects a difference. Quantities are compared as
// display text, so figures that read the same agree. The quiet check returns true just for a
// mismatch; a failed calculation gives false and leaves the colour alone.
bool Admin::checkLevelTrace()
{
    bool ok = false;
    const double level = utils->getStockLevelFromTrace(code_tf->text(), getCurrentCategory(), &ok);
    if (!ok)
        return false;
    if (QuantityText::shown(level) != quantity_tf->text()) {
        setStockColour(QColor(255, 0, 0));
        return true;
    }
    setStockColour(QColor(0, 0, 255));
    return false;
}

void Admin::stockLevelCheck(bool)
{
    categorySelected(getCurrentCategory());
}

void Admin::stockLevelTrace()
{
    const QString code = code_tf->text();
    const QString category = getCurrentCategory();
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    StockAudit::Figures figures;
    QSqlQuery failed;
    if (!StockAudit::trace(code, category, &figures, &failed)) {
        if (!utils->showDBError(failed))
            QApplication::restoreOverrideCursor();
        return;
    }
    QApplication::restoreOverrideCursor();

    const QString caption = tr("Stock level Calculation");
    const QString onHand = QuantityText::shown(figures.onHand());
    const bool mismatch = onHand != quantity_tf->text();
    // The values go into one arg call, which fills the places in a single pass, so a %3 typed into
    // a description is not taken for a place.
    const QString text = (mismatch ? tr("Stock Level Calculation Mismatch\n%1 - %2 \nReceived: %3\nDispensed: %4\nOn Hand: %5")
                                   : tr("%1 - %2 \nReceived: %3\nDispensed: %4\nOn Hand: %5"))
                             .arg(code, description_tf->text(), QuantityText::shown(figures.received),
                                 QuantityText::shown(figures.dispensed), onHand);
    // Rich text with the line breaks and blanks kept; the code and description show as typed.
    const QString shown = Qt::convertFromPlainText(text);
    const int answer = mismatch
        ? DialogSeam::message(QMessageBox::Warning, this, caption, shown, {tr("Close"), tr("Trace"), tr("Adjust")}, 0, 0)
        : DialogSeam::message(QMessageBox::Information, this, caption, shown, {tr("Close"), tr("Trace")}, 0, 0);
    // Answer 0 closes. Answer 2 needs the mismatch, as the other message has no Adjust button.
    if (answer == 1) {
        utils->stockItemTraceAudit(code, category);
    } else if (answer == 2 && mismatch) {
        quantity_tf->setText(onHand);
        if (!StockAudit::adjust(category, code, figures.onHand(), &failed)) {
            utils->showDBError(failed);
            return;
        }
        setStockColour(QColor(0, 0, 255));
        // Takes away the mark categorySelected gave the mismatched row; the cast gives null when
        // no row is current.
        if (auto* row = dynamic_cast<OvListItem*>(list->currentItem()))
            row->setAltVisual(0);
    }
}
