// The widget-free part of ClientFields: the text of a stored date (the engine's stores use it);
// the fields' readers are clientfields.cpp.
#include "clientfields.h"

#include "storedvalues.h"

QString ClientFields::dateText(const QVariant& value)
{
    return StoredValues::date(value);
}
