/*
 * Translates column layouts between preset attributes and the header picture, as comma-separated
 * text. Reading only copies the attribute texts; the numbers are parsed when ApplyColumnSettings
 * merges them into an existing layout. ColumnSettingsOf and WriteColumnSettings make the reverse
 * trip, with width 0 standing for a hidden column both ways.
 */
#include "GUI/Browsers/BrowserColumnSettings.h"

#include "Foundation/SXMLDocument.h"

#include <QStringList>

#include <algorithm>

namespace {

const QString cColumnWidths = QStringLiteral("ColumnWidths");
const QString cColumnOrder = QStringLiteral("ColumnOrder");
const QString cSortColumn = QStringLiteral("SortColumn");
const QString cSortDirection = QStringLiteral("SortDirection");

// On failure oValue stays untouched, and callers rely on this by passing in the value to keep.
// Spaces around the number are accepted, but "80px" or a number too large for int fails.
bool ParseInt(const QString& iText, int& oValue)
{
    bool ok = false;
    const int value = iText.trimmed().toInt(&ok);
    if (ok)
        oValue = value;
    return ok;
}

} // namespace

TBrowserColumnSettings ReadColumnSettings(const ISXMLNode* iNode)
{
    TBrowserColumnSettings settings;
    // A null node gives empty settings, which ApplyColumnSettings then ignores.
    if (!iNode)
        return settings;
    settings.Widths = iNode->GetAttribute(cColumnWidths);
    settings.Order = iNode->GetAttribute(cColumnOrder);
    settings.SortColumn = iNode->GetAttribute(cSortColumn);
    settings.SortDirection = iNode->GetAttribute(cSortDirection);
    return settings;
}

void ApplyColumnSettings(THeaderLayout& ioLayout, const TBrowserColumnSettings& iSettings)
{
    if (iSettings.IsEmpty())
        return;
    const int count = int(ioLayout.Widths.size());
    const QStringList widths = iSettings.Widths.split(u',');
    // With widths of 80 each, "120,0,x" gives 120 for the first column, hides the second and
    // leaves the third at 80.
    for (int column = 0; column < std::min(count, int(widths.size())); ++column) {
        int width = ioLayout.Widths[column];
        ParseInt(widths[column], width);
        // The stored width survives hiding, so the column has a size to return with.
        if (width == 0) {
            ioLayout.Visible[column] = false;
            continue;
        }
        ioLayout.Visible[column] = true;
        // A negative width ends up as 1, not as hidden.
        ioLayout.Widths[column] = std::clamp(width, 1, cMaxColumnWidth);
    }
    const QStringList order = iSettings.Order.isEmpty() ? QStringList() : iSettings.Order.split(u',');
    for (int position = 0; position < int(order.size()); ++position) {
        int column = -1;
        if (!ParseInt(order[position], column) || column < 0 || column >= count)
            continue;
        // Order must already hold each column index once, since the result of the search is erased
        // unchecked. Taking the column out before inserting it keeps that true even for repeated
        // entries: "0,0" on 0, 1, 2 gives 1, 0, 2.
        auto& layout = ioLayout.Order;
        layout.erase(std::find(layout.begin(), layout.end(), column));
        layout.insert(layout.begin() + std::min(position, int(layout.size())), column);
    }
    if (!ioLayout.SortGlyphs)
        return;
    ParseInt(iSettings.SortColumn, ioLayout.SortColumn);
    if (iSettings.SortDirection == QLatin1String("Ascending"))
        ioLayout.SortOrder = Qt::AscendingOrder;
    else if (iSettings.SortDirection == QLatin1String("Descending"))
        ioLayout.SortOrder = Qt::DescendingOrder;
}

TBrowserColumnSettings ColumnSettingsOf(const THeaderLayout& iLayout)
{
    TBrowserColumnSettings settings;
    QStringList widths;
    // A visible column is written as at least 1, because 0 would hide it on the next load. Visible
    // widths 120 and 0 plus a hidden 80 become "120,1,0".
    for (size_t column = 0; column < iLayout.Widths.size(); ++column)
        widths.append(QString::number(iLayout.Visible[column] ? std::max(1, iLayout.Widths[column]) : 0));
    QStringList order;
    for (const int column : iLayout.Order)
        order.append(QString::number(column));
    settings.Widths = widths.join(u',');
    settings.Order = order.join(u',');
    if (iLayout.SortGlyphs) {
        settings.SortColumn = QString::number(iLayout.SortColumn);
        settings.SortDirection =
            iLayout.SortOrder == Qt::DescendingOrder ? QStringLiteral("Descending") : QStringLiteral("Ascending");
    }
    return settings;
}

void WriteColumnSettings(ISXMLNode* iNode, const TBrowserColumnSettings& iSettings)
{
    iNode->SetAttribute(cColumnWidths, iSettings.Widths);
    iNode->SetAttribute(cColumnOrder, iSettings.Order);
    // An empty sort column means the header showed no sort glyphs, so neither sort attribute is
    // written.
    if (!iSettings.SortColumn.isEmpty()) {
        iNode->SetAttribute(cSortColumn, iSettings.SortColumn);
        iNode->SetAttribute(cSortDirection, iSettings.SortDirection);
    }
}
