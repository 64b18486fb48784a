#pragma once

// TDBPlaylistPage: the database window's Playlist tab as far as it goes
// today: the stored playlist of one hour of the current station, shown in
// the text grid and not editable, with the hour it shows and the previous
// and next hour. Editing, generation and the hour buttons come with the
// window's playlist editor.
//
// A load that fails (a station without playlists, a lost connection) keeps
// the hour shown before and writes the error in the page's own line, so
// browsing the library is never interrupted by it.
//
// GUI thread only.

#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"

#include <QWidget>

#include <memory>

class IDBAccess;
class IInstanceData;
class QLabel;
class QMenu;
class TDBPlaylistEditor;
class TTextPlaylistTreeView;

class TDBPlaylistPage : public QWidget
{
public:
    TDBPlaylistPage(QWidget* iParent, IInstanceData* iInstance, IDBAccess* iAccess, const QString& iStation);
    ~TDBPlaylistPage() override;

    // The hour of iSlot (rounded to whole hours), sub-playlist 0.
    void ShowHour(TDateTime iSlot);
    void ShowNextHour(int iHours);
    void SetStation(const QString& iStation);

    TDBPlaylistEditor& Editor() const { return *fEditor; }
    TTextPlaylistTreeView* Grid() const { return fGrid; }
    QLabel* HourLabel() const { return fHour; }
    QLabel* ErrorLabel() const { return fError; }
    // The drop-down of the "Import" button; the window adds its imports.
    QMenu* ImportMenu() const { return fImportMenu; }

private:
    void Load(TDateTime iSlot, bool iForce);
    void UpdateHourLabel();

    std::unique_ptr<TDBPlaylistEditor> fEditor;
    TTextPlaylistTreeView* fGrid = nullptr;
    QLabel* fHour = nullptr;
    QLabel* fError = nullptr;
    QMenu* fImportMenu = nullptr;
    TDateTime fShownSlot;
};
