#pragma once

// TDatabasePlaylistBrowserForm ("DatabasePlaylistBrowser", "Database
// Playlist"): the stored playlist of one database's hour, picked by date,
// hour (or "Now") and database, with the actions that load it into the
// first on-air playlist. A database with several sub-playlists gives one
// entry per sub-playlist. When the shown hour is saved elsewhere (the
// database's playlist-change network message) the pane reloads it.
//
// GUI thread only.

#include "GUI/Browsers/BasePlaylistBrowserForm.h"
#include "Foundation/DateTimeTools.h"

class IDatabase;
class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QToolButton;

class TDatabasePlaylistBrowserForm : public TBasePlaylistBrowserForm
{
    KV_CLASS(TDatabasePlaylistBrowserForm, TBasePlaylistBrowserForm)

public:
    TDatabasePlaylistBrowserForm(QWidget* iOwner, const QString& iCustomCaption, IInterface* iContext,
                                 IInstanceData* iInstance);
    TDatabasePlaylistBrowserForm(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext, IInstanceData* iInstance);
    ~TDatabasePlaylistBrowserForm() override;

    TBrowserImage GetImage() const override { return biFile; }
    QString ColumnConfigSection() const override { return QStringLiteral("DatabasePlaylistBrowser"); }
    void Reload() override;

    // Shows the hour nearest to iTime (halves to the even hour).
    void LoadPlaylistSlot(TDateTime iTime);
    TDateTime PlaylistSlot() const { return fPlaylistSlot; }
    void PreviousHour();
    void NextHour();

    // The actions of the menu button.
    void LoadIntoPlaylist();
    void InsertIntoPlaylist();
    void AppendToPlaylist();
    void CopyToClipboard();

    QComboBox* DatabaseBox() const { return cbDatabase; }
    QComboBox* HourBox() const { return cbHour; }
    QDateEdit* DatePicker() const { return dtpDate; }
    QLabel* ErrorLabel() const { return lblError; }
    QMenu* ActionMenu() const { return fActionMenu; }
    QAction* MergeAction() const { return fMergeAction; }
    QAction* InsertAction() const { return fInsertAction; }
    // The database and sub-playlist of the selected entry; null without one.
    IDatabase* SelectedDatabase(int* oSubPlaylist = nullptr) const;
    // The database box anew from the database list.
    void FillDatabaseBox();

protected:
    void DoProcessMessage(const TMessageRec& iMessage) override;
    TTextPlaylistTreeViewOptions TreeOptions() const override;

private:
    void FormCreate();
    void FillHourBox();

    TDateTime fPlaylistSlot;
    QList<TRef<IDatabase>> fDatabases;
    QComboBox* cbDatabase = nullptr;
    QComboBox* cbHour = nullptr;
    QDateEdit* dtpDate = nullptr;
    QToolButton* btnPrevious = nullptr;
    QToolButton* btnNext = nullptr;
    QToolButton* btnMenu = nullptr;
    QLabel* lblError = nullptr;
    QMenu* fActionMenu = nullptr;
    QAction* fInsertAction = nullptr;
    QAction* fMergeAction = nullptr;
    bool fLoading = false;
};
