/*
 * Shows cue markers as rows of time, type and parameter on top of the general list tree. The
 * constructor sets the columns and the initial sort, GetCellText supplies the text per column, and
 * ItemChanged sorts again after a change.
 */
#include "GUI/Waveform/CueDataTreeView.h"

#include "Foundation/DurationTools.h"
#include "Playlist/Items/CueData/CueDataIntf.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QPalette>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

} // namespace

TCueDataTreeView::TCueDataTreeView(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext)
    : TSerializableListTreeView(iOwner, iInstance, iContext)
{
    // The order here fixes the indices 0 to 2 that GetCellText switches on and the widths below
    // refer to.
    SetColumns({Translated("Time"), Translated("Type"), Translated("Parameter")});
    header()->resizeSection(0, 80);
    header()->resizeSection(1, 100);
    header()->resizeSection(2, 200);
    header()->setStretchLastSection(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    // The selection hides while another control has the focus.
    QPalette colors = palette();
    colors.setColor(QPalette::Inactive, QPalette::Highlight, colors.color(QPalette::Inactive, QPalette::Base));
    colors.setColor(QPalette::Inactive, QPalette::HighlightedText, colors.color(QPalette::Inactive, QPalette::Text));
    setPalette(colors);
    SortByColumn(0, Qt::AscendingOrder);
}

QString TCueDataTreeView::GetCellText(const TListTreeNode& iNode, int iColumn) const
{
    const TRef<ICueDataItem> marker = Query<ICueDataItem>(iNode.Item);
    // Nodes of another kind, and items that are no cue marker, get the base class's text.
    if (iNode.Kind != cItemNodeKind || !marker)
        return TSerializableListTreeView::GetCellText(iNode, iColumn);
    switch (iColumn) {
    case 0:
        return FormatDuration(QStringLiteral("hh:nn:ss.zzz"), false, marker->GetPosition());
    case 1:
        return marker->GetDescription();
    case 2:
        return marker->GetParameters();
    default:
        return QString();
    }
}

void TCueDataTreeView::ItemChanged(IInterface* iItem, TListTreeNode* iNode)
{
    TSerializableListTreeView::ItemChanged(iItem, iNode);
    // A new position can put the marker out of order, so the current column and direction are
    // applied again; an unsorted view is left as it is.
    if (IsSorted())
        SortByColumn(header()->sortIndicatorSection(), header()->sortIndicatorOrder());
}
