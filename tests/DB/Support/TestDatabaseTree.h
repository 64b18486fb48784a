/*
 * Keeps the added nodes in one flat vector in the order of the calls; a node's number is its index
 * plus one. The hierarchy exists only in the parent numbers, which Children and Find compare in a
 * linear scan. Number 0 is never a node, so Find can return it for "no match".
 */
#pragma once

// A database tree that only records the nodes added to it, as a browser
// would show them.

#include "DB/DatabaseIntf.h"
#include "Foundation/Interface.h"

#include <QStringList>

#include <vector>

class TFakeTree : public TRefCounted, public IDatabaseTree
{
public:
    struct TNode
    {
        quint32 Parent = 0;
        TDatabaseNodeData Data;
    };

    // iParent is stored unchecked, so nodes can be added under a number that no node has, such as
    // 0.
    quint32 AddNode(quint32 iParent, IDatabase* iDatabase, TDatabaseTreeNodeType iNodeType, const QString& iCaption,
                    bool iExpectChildren, double iDuration, const QString& iData, const QString& iData2,
                    qint32 iSubType, IPlaylistItem* iItem) override
    {
        TNode node;
        node.Parent = iParent;
        node.Data.Database = TRef<IDatabase>(iDatabase);
        node.Data.NodeType = iNodeType;
        node.Data.Caption = iCaption;
        node.Data.ExpectChildren = iExpectChildren;
        node.Data.Duration = iDuration;
        node.Data.Data = iData;
        node.Data.Data2 = iData2;
        node.Data.SubType = iSubType;
        node.Data.Item = TRef<IPlaylistItem>(iItem);
        Nodes.push_back(node);
        return quint32(Nodes.size());
    }
    // Number 0 wraps to 4294967295 in the unsigned subtraction, so at() throws std::out_of_range
    // for it just as for a number past the end.
    TDatabaseNodeData GetDataOfNode(quint32 iNode) const override { return Nodes.at(iNode - 1).Data; }
    QString GetCaptionOfNode(quint32 iNode) const override { return Nodes.at(iNode - 1).Data.Caption; }

    // The children of iParent as "type:caption|data|data2|subtype".
    QStringList Children(quint32 iParent) const
    {
        QStringList result;
        for (const TNode& node : Nodes)
            if (node.Parent == iParent)
                result.append(QStringLiteral("%1:%2|%3|%4|%5")
                                  .arg(node.Data.NodeType)
                                  .arg(node.Data.Caption, node.Data.Data, node.Data.Data2)
                                  .arg(node.Data.SubType));
        return result;
    }
    // The number of the first child of iParent with that caption.
    quint32 Find(quint32 iParent, const QString& iCaption) const
    {
        for (size_t i = 0; i < Nodes.size(); ++i)
            if (Nodes[i].Parent == iParent && Nodes[i].Data.Caption == iCaption)
                return quint32(i + 1);
        return 0;
    }

    // Append only: inserting or erasing in the middle would shift the numbers of later nodes and
    // make stored Parent values point to the wrong node.
    std::vector<TNode> Nodes;
};
