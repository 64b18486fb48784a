/*
 * Keeps holders from containing themselves and limits how deep they nest, by two separate means.
 * LinkContainerItem and its counterparts maintain a process-wide graph that is checked before a
 * link is added. TContainerNestingLevel counts running work per thread and kind, and needs no
 * lock. Both compare against cMaxContainerNesting and raise the same text through RaiseTooDeep.
 */
#include "Playlist/Containers/ContainerNesting.h"

#include "Playlist/Items/PlaylistItemIntf.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>

#include <algorithm>
#include <array>
#include <mutex>

namespace {

thread_local std::array<int, cwCount> tDepth{};

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

[[noreturn]] void RaiseTooDeep()
{
    throw EContainerNesting(Tr("Containers are nested more than %1 levels deep.").arg(cMaxContainerNesting));
}

bool HoldsItems(IPlaylistItem* iItem)
{
    return Supports<IContainerLikePlaylistItem>(iItem) || Supports<IAggregatedPlaylistItem>(iItem);
}

using TNode = const IPlaylistItem*;

// Which holder holds which, with a count per link (an item may stand in a
// list more than once). Acyclic and at most cMaxContainerNesting deep by
// construction, so the recursions below are bounded.
class TContainerGraph
{
public:
    static TContainerGraph& Get()
    {
        // Never destroyed: holders may go during static destruction.
        static TContainerGraph* graph = new TContainerGraph();
        return *graph;
    }

    // Check and insertion share one lock. Otherwise two threads linking A into B and B into A
    // could both pass the check and close a circle.
    void Link(TNode iHolder, TNode iItem)
    {
        std::lock_guard lock(fLock);
        if (iItem == iHolder || Reaches(iItem, iHolder))
            throw EContainerNesting(Tr("A container cannot hold itself."));
        QHash<TNode, int> depths;
        QHash<TNode, int> heights;
        // A holder with 2 levels above it taking an item 3 deep gives 2 + 1 + 3 = 6. An item
        // without links has depth 1, so 30 levels above still fit and 31 do not.
        if (LevelsAbove(iHolder, Parents(), heights) + 1 + Depth(iItem, depths) > cMaxContainerNesting)
            RaiseTooDeep();
        // Comes after both checks, so a refused link leaves the graph as it was. A new pair starts
        // at 0 and becomes 1.
        ++fChildren[iHolder][iItem];
    }

    // An unknown pair is ignored. UnlinkContainerItem relies on this, as it also passes items that
    // never got a link.
    void Unlink(TNode iHolder, TNode iItem)
    {
        std::lock_guard lock(fLock);
        const auto holder = fChildren.find(iHolder);
        if (holder == fChildren.end())
            return;
        const auto link = holder->find(iItem);
        if (link == holder->end())
            return;
        if (--*link == 0)
            holder->erase(link);
        if (holder->isEmpty())
            fChildren.erase(holder);
    }

    // Removes the links down from iHolder only. Those from its own holders stay until each is
    // unlinked.
    void Forget(TNode iHolder)
    {
        std::lock_guard lock(fLock);
        fChildren.remove(iHolder);
    }

private:
    bool Reaches(TNode iFrom, TNode iTo) const
    {
        const auto children = fChildren.constFind(iFrom);
        if (children == fChildren.cend())
            return false;
        for (auto child = children->cbegin(); child != children->cend(); ++child) {
            if (child.key() == iTo || Reaches(child.key(), iTo))
                return true;
        }
        return false;
    }

    // Links are stored downwards only, so the upward view is built anew for each check.
    QHash<TNode, QList<TNode>> Parents() const
    {
        QHash<TNode, QList<TNode>> result;
        for (auto holder = fChildren.cbegin(); holder != fChildren.cend(); ++holder) {
            for (auto child = holder->cbegin(); child != holder->cend(); ++child)
                result[child.key()].append(holder.key());
        }
        return result;
    }

    // Holders on the deepest path down from iNode, iNode counted.
    int Depth(TNode iNode, QHash<TNode, int>& ioKnown) const
    {
        // A holder reached by several paths is worked out once per check.
        if (const auto known = ioKnown.constFind(iNode); known != ioKnown.cend())
            return *known;
        int deepest = 0;
        const auto children = fChildren.constFind(iNode);
        if (children != fChildren.cend()) {
            for (auto child = children->cbegin(); child != children->cend(); ++child)
                deepest = std::max(deepest, Depth(child.key(), ioKnown));
        }
        return ioKnown[iNode] = deepest + 1;
    }

    // Holders on the longest chain above iNode.
    int LevelsAbove(TNode iNode, const QHash<TNode, QList<TNode>>& iParents, QHash<TNode, int>& ioKnown) const
    {
        if (const auto known = ioKnown.constFind(iNode); known != ioKnown.cend())
            return *known;
        int highest = 0;
        for (const TNode parent : iParents.value(iNode))
            highest = std::max(highest, LevelsAbove(parent, iParents, ioKnown) + 1);
        return ioKnown[iNode] = highest;
    }

    // Not recursive: the private methods expect it to be held and must not lock it themselves.
    std::mutex fLock;
    QHash<TNode, QHash<TNode, int>> fChildren;
};

} // namespace

TContainerNestingLevel::TContainerNestingLevel(TContainerWork iWork)
    : fWork(iWork)
{
    // Tested before counting, since a constructor that throws gets no destructor call to undo the
    // increment. The 32nd level is granted, the 33rd raises.
    if (tDepth[fWork] >= cMaxContainerNesting)
        RaiseTooDeep();
    ++tDepth[fWork];
}

TContainerNestingLevel::~TContainerNestingLevel()
{
    // Has to run on the thread that constructed the guard, because the counters are per thread.
    --tDepth[fWork];
}

void LinkContainerItem(IPlaylistItem* iHolder, IPlaylistItem* iItem)
{
    if (iHolder && iItem && HoldsItems(iItem))
        TContainerGraph::Get().Link(iHolder, iItem);
}

void UnlinkContainerItem(IPlaylistItem* iHolder, IPlaylistItem* iItem)
{
    if (iHolder && iItem)
        TContainerGraph::Get().Unlink(iHolder, iItem);
}

void ForgetContainer(const IPlaylistItem* iHolder)
{
    TContainerGraph::Get().Forget(iHolder);
}
