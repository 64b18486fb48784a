/*
 * Builds an icon list with one entry per enum value, in ordinal order, by asking the SVG cache for
 * a normal and a disabled image under the lower-cased prefix and key.
 */
#include "DB/GUI/Forms/TreeViews/DatabaseIcons.h"

#include "Foundation/EnumHelpers.h"
#include "GUI/Tools/SVGCache.h"

#include <QPixmap>

TDatabaseIconImageList::TDatabaseIconImageList(QObject* iOwner, int iSize)
    : QObject(iOwner)
    , fSize(iSize)
{
}

// Names and icons grow together, so one index fits both lists.
void TDatabaseIconImageList::Add(const QString& iName, const QIcon& iIcon)
{
    fNames << iName;
    fIcons << iIcon;
}

TDatabaseIconImageList* CreateDatabaseIconImageList(QObject* iOwner, int iSize, const QString& iPrefix)
{
    auto* list = new TDatabaseIconImageList(iOwner, iSize);
    TSVGCache& cache = TSVGCache::Instance();
    const QString category = iPrefix.toLower();
    for (int ordinal = TEnum<TDatabaseIcon>::Table().Info().MinValue;
         ordinal <= TEnum<TDatabaseIcon>::Table().Info().MaxValue; ++ordinal) {
        const QString key = TEnum<TDatabaseIcon>::ToKey(static_cast<TDatabaseIcon>(ordinal)).toLower();
        QIcon icon;
        if (cache.Contains(category, key)) {
            icon.addPixmap(QPixmap::fromImage(cache.GetImage(category, key, false, iSize)), QIcon::Normal);
            icon.addPixmap(QPixmap::fromImage(cache.GetImage(category, key, true, iSize)), QIcon::Disabled);
        }
        // Added even when the cache has no image; skipping it would shift all later indexes.
        list->Add(key, icon);
    }
    return list;
}
