#pragma once

// The library databases' windows that the on-air window opens from its
// "Database" menu. The database window lives above the GUI framework, so
// its library registers how to make one: whether a database offers a window
// at all, and the window itself, a free-standing sub-window on the
// database's own access whose inserts go to the on-air playlists.
//
// GUI thread only.

#include <QString>

#include <functional>

class IDatabase;
class IInstanceData;
class IPlaylist;
class QWidget;

struct TDatabaseWindowProvider
{
    using TInsertItems = std::function<void(IPlaylist* iItems)>;
    // True for a database that has a window.
    std::function<bool(IDatabase* iDatabase)> OffersWindow;
    // A new, not yet shown window of the connected iDatabase; raises when
    // it cannot be made. The caller owns it.
    std::function<QWidget*(IDatabase* iDatabase, IInstanceData* iInstance, TInsertItems iInsertItems)> CreateWindow;
};

// For every on-air window made afterwards; an empty provider removes it.
void RegisterDatabaseWindowProvider(TDatabaseWindowProvider iProvider);
const TDatabaseWindowProvider& DatabaseWindowProvider();
