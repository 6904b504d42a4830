// The value forms of ReportXml that follow the station's number locale and text escaping
// (Utility): the widget part of the report XML; the rest is reportxml.cpp (widget-free).
#include "reportxml.h"

#include <cmath>

#include "utility.h"

namespace {
// Zero for a value that two decimals show as zero, so that no "-0.00" is written.
double shown(double value)
{
    return std::fabs(value) < 0.005 ? 0.0 : value;
}
} // namespace

QString ReportXml::money(double value)
{
    return utils ? utils->numStr(shown(value), 2) : plain(value);
}

QString ReportXml::text(const QString& value)
{
    return Utility::escapeText(value, false);
}
