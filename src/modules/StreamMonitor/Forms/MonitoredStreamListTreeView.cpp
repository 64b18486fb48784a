/*
 * Supplies the common look of stream trees: columns, cell texts and row colours come from static
 * functions, and Apply installs them on a given tree. The tree keeps the functions as callbacks
 * and passes them row objects, which are queried for the stream interface.
 */
#include "modules/StreamMonitor/Forms/MonitoredStreamListTreeView.h"

#include "Foundation/EnumHelpers.h"
#include "GUI/Controls/BaseListTreeView.h"
#include "modules/StreamMonitor/StreamMonitorIntf.h"

#include <QCoreApplication>
#include <QHeaderView>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

// The order must match CellTexts, which fills cells by position: stream, priority, then state if
// iPlayoutMode is set.
QList<TListColumn> TMonitoredStreamListTreeView::Columns(bool iPlayoutMode)
{
    QList<TListColumn> columns{{Tr("Stream"), 150}, {Tr("Priority"), 64}};
    if (iPlayoutMode)
        columns.append({Tr("State"), 120});
    return columns;
}

QStringList TMonitoredStreamListTreeView::CellTexts(IInterface* iObject, bool iPlayoutMode)
{
    const TRef<IMonitoredStream> stream = Query<IMonitoredStream>(iObject);
    if (!stream)
        return {};
    const QString description = stream->GetDescription();
    const QString url = stream->GetURL();
    // Description "News" with URL "u" gives "News (u)"; with an empty description the cell is just
    // "u".
    QStringList cells{description.isEmpty() ? url : QStringLiteral("%1 (%2)").arg(description, url),
                      QString::number(stream->GetPriority())};
    if (iPlayoutMode)
        cells.append(TEnum<TMonitoredStreamState>::ToKey(stream->GetState()));
    return cells;
}

QVariant TMonitoredStreamListTreeView::RowBackground(IInterface* iObject)
{
    const TRef<IMonitoredStream> stream = Query<IMonitoredStream>(iObject);
    if (!stream)
        return {};
    switch (stream->GetState()) {
    case mssAvailable:
        return AvailableColor();
    case mssOnAir:
        return OnAirColor();
    default:
        return {};
    }
}

void TMonitoredStreamListTreeView::Apply(TConfigObjectListTreeView* iTree, bool iPlayoutMode)
{
    const QList<TListColumn> columns = Columns(iPlayoutMode);
    QStringList captions;
    for (const TListColumn& column : columns)
        captions.append(column.Caption);
    // The mode is captured by value, as the callback runs after Apply has returned.
    iTree->SetCellTexts([iPlayoutMode](IInterface* iObject) { return CellTexts(iObject, iPlayoutMode); });
    iTree->SetRowBackground(&RowBackground);
    iTree->SetColumns(captions);
    // Widths follow SetColumns, since a width can only be given to a column that exists.
    for (int column = 0; column < columns.size(); ++column)
        iTree->setColumnWidth(column, columns.at(column).Width);
    iTree->header()->setVisible(true);
    iTree->header()->setSortIndicatorShown(false);
    iTree->header()->setStretchLastSection(false);
    // Stretching takes over from the width of 150 set above for the first column; the others keep
    // theirs.
    iTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
}
