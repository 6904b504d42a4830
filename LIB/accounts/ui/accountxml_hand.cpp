// The hand-over of a finished accounts document to the one document engine.
#include "accountxml.h"

#include "docprint.h"
#include "runcursor.h"
#include "utility.h"

namespace {
AccountXml::Observer& observer()
{
    static AccountXml::Observer o;
    return o;
}
} // namespace

int AccountXml::hand(QString xml, RunCursor* cursor)
{
    if (observer())
        observer()(xml);
    if (!utils || !utils->docPrint) {
        if (cursor)
            cursor->off();
        return 0;
    }
    utils->docPrint->parseXml(xml, false);
    if (cursor)
        cursor->off();
    return utils->docPrint->exec();
}

void AccountXml::setObserver(Observer o)
{
    observer() = std::move(o);
}
