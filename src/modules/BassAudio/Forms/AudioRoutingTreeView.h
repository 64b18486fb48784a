#pragma once

// TAudioRoutingTreeView: the routing nodes of a playback or record routing
// as a tree along their readable paths ("Studio\Player 1"), with the device
// each node resolves to in the second column. A node that has nodes below
// it becomes a folder whose first child "Default" is the node itself.
// Nodes whose device is missing are marked invalid, nodes matched only by
// their device's old name fuzzy; a folder carries the marks of everything
// below it and shows them while collapsed.
//
// Read-only (a chooser): only routing nodes take the focus. Editable: a
// double click on a node's device cell calls the select-device handler.

#include "GUI/AudioRoutingTreeViewTypes.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"

#include <QString>
#include <QTreeWidget>

#include <functional>

class TAudioRoutingTreeView : public QTreeWidget
{
public:
    // The image index of a cell's icon (a TAudioRoutingNodeKind in column 0,
    // a TAudioRoutingStatus in column 1), -1 for none.
    static constexpr int cImageIndexRole = Qt::UserRole + 1;

    // Loads the tree at once.
    TAudioRoutingTreeView(QWidget* iOwner, TRef<IAudioRouting> iRouting);
    ~TAudioRoutingTreeView() override;

    bool IsReadOnly() const { return fReadOnly; }
    void SetReadOnly(bool iValue) { fReadOnly = iValue; }
    void SetOnSelectDevice(std::function<void()> iHandler) { fOnSelectDevice = std::move(iHandler); }
    // Every other double click, with the item under the mouse (null for none).
    void SetOnDoubleClick(std::function<void(QTreeWidgetItem*)> iHandler) { fOnDoubleClick = std::move(iHandler); }

    // Rebuilds the tree from the routing's nodes; the focused node keeps the focus.
    void ReloadTree();
    // Resolves every node again and renews the device cells and marks.
    void ReloadResolveResults();
    void FocusRoutingNode(const QString& iNodeID);
    // True with a copy of the node when a routing node has the focus.
    bool GetFocusedRoutingNode(TAudioRoutingNode& oNode) const;
    QString GetFocusedRoutingNodeID() const;
    bool HasInvalidNodes() const { return fHasInvalidNodes; }
    bool HasFuzzyNodes() const { return fHasFuzzyNodes; }
    TAudioRoutingNodeKind RoutingNodeKind() const { return fRoutingNodeKind; }

    // The tree item of a routing node; null when the tree has none.
    QTreeWidgetItem* FindRoutingNodeItem(const QString& iNodeID) const;
    static bool IsRoutingNodeItem(const QTreeWidgetItem* iItem);

protected:
    void mouseDoubleClickEvent(QMouseEvent* iEvent) override;

private:
    class TItem;

    TItem* ChildByCaption(QTreeWidgetItem* iParent, const QString& iCaption) const;
    TItem* AddItem(QTreeWidgetItem* iParent, const QString& iCaption);
    void InsertNode(const TAudioRoutingNode& iNode);
    void SplitParentNodes(QTreeWidgetItem* iParent);
    // Marks of iItem and everything below; returns {invalid, fuzzy}.
    std::pair<bool, bool> UpdateMarks(QTreeWidgetItem* iItem);
    void UpdateItemCells(TItem* iItem);
    void UpdateStatusIcon(QTreeWidgetItem* iItem);
    void FocusChanged(QTreeWidgetItem* iCurrent, QTreeWidgetItem* iPrevious);

    const TRef<IAudioRouting> fRouting;
    const TAudioRoutingNodeKind fRoutingNodeKind;
    bool fReadOnly = false;
    QString fFocusNodeID;
    bool fHasInvalidNodes = false;
    bool fHasFuzzyNodes = false;
    bool fRevertingFocus = false;
    std::function<void()> fOnSelectDevice;
    std::function<void(QTreeWidgetItem*)> fOnDoubleClick;
};
