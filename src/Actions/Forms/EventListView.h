#pragma once

// TEventListView: the scheduled events of an event list, one row each with
// a check box (the event's Enabled) and the columns "Next Execution",
// "Last Execution" (short date and long time; empty when there is none or
// the event never ran), "Description" and "Actions" (the actions' titles,
// or captions while untitled, joined by ", "). Sorted by "Next Execution"
// at start; a header click sorts by its column: the two times with the
// empty ones first, the texts in natural order.
//
// GUI thread only.

#include "GUI/Controls/BaseListTreeView.h"

class IEventList;
class IEventListItem;

class TEventListView : public TSerializableListTreeView
{
public:
    enum TColumn
    {
        colNextExecution,
        colLastExecution,
        colDescription,
        colActions
    };

    TEventListView(QWidget* iOwner, IInstanceData* iInstance);
    ~TEventListView() override;

    void SetEventList(IEventList* iList);
    // Null for a row that holds no event.
    TRef<IEventListItem> EventOfNode(const TListTreeNode* iNode) const;
    // The selected events in list order.
    QList<TRef<IEventListItem>> SelectedEvents() const;

    QString GetCellText(const TListTreeNode& iNode, int iColumn) const override;
    QVariant GetCheckState(const TListTreeNode& iNode) const override;
    bool SetCheckState(TListTreeNode& iNode, Qt::CheckState iState) override;
    Qt::ItemFlags GetNodeFlags(const TListTreeNode& iNode) const override;
    int CompareNodes(const TListTreeNode& iA, const TListTreeNode& iB, int iColumn) const override;

    // The "Actions" text of an event.
    static QString ActionsText(const IEventListItem& iEvent);
};
