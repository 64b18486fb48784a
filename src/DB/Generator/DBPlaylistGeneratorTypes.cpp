#include "DB/Generator/DBPlaylistGeneratorTypes.h"

#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

TDateTime MaxRestrictionDateTime()
{
    return TDateTime::Encode({9999, 12, 31, 23, 59, 59, 999});
}

TItemCacheEntry::TItemCacheEntry()
{
    for (auto& day : RestrictionHours)
        day.fill(true);
}

void TItemCacheEntry::AddInFolder(TFolderCacheEntry* iEntry)
{
    if (!InFolders.contains(iEntry))
        InFolders.append(iEntry);
}

// SCAFFOLD: soft filters and the title vocabulary are still to be written.
bool TSoftAttributeFilterInfo::Matches(const QString&) const { return true; }
bool TSoftAttributeFilterHistoryInfo::MustSkip(const TSoftAttributeFilterValue&) const { return false; }
void TSoftAttributeFilterHistoryInfo::Update(const TSoftAttributeFilterValue&) {}
QStringList SplitAlternatives(const QString& iText) { return {iText}; }
QString NormalizeTitle(const QString& iTitle) { return iTitle.toUpper(); }

void TMusicTemplateBlockInfo::ResetUsedItems()
{
    UsedItems.assign(Items ? static_cast<size_t>(std::max(0, Items->GetCount())) : 0, false);
}

int TMusicTemplateBlockInfo::UsedItemCount() const
{
    return static_cast<int>(std::count(UsedItems.begin(), UsedItems.end(), true));
}

int TMusicTemplateBlockInfo::GetNextUnused() const
{
    for (size_t i = 0; i < UsedItems.size(); ++i)
        if (!UsedItems[i])
            return static_cast<int>(i);
    throw EMessage(Tr("No unused item"));
}

int TMusicTemplateBlockInfo::GetRandomUnused(const std::function<int(int)>& iRandom) const
{
    const int unused = static_cast<int>(UsedItems.size()) - UsedItemCount();
    if (unused <= 0)
        throw EMessage(Tr("No unused item"));
    int r = iRandom(unused);
    for (size_t i = 0; i < UsedItems.size(); ++i)
        if (!UsedItems[i] && r-- == 0)
            return static_cast<int>(i);
    throw EMessage(Tr("No unused item"));
}

bool TMusicTemplateBlockInfo::IsUsedUp() const
{
    return UsedItemCount() == static_cast<int>(UsedItems.size());
}
