#pragma once

// The configuration forms of the actions that work on a database:
// - TDatabaseActionConfigForm, of every database action: the page
//   "Database" with the connection ("(First active connection)" or one of
//   the instance's databases the form accepts) and the sub-playlist
//   ("Master Playlist", "Sub-playlist 1" to 64). A stored connection that
//   is gone opens as the first active one; a sub-playlist beyond 64 shows
//   and saves as 64.
// - TBaseDBActionConfigForm, of the actions on the program's own library
//   databases: only library connections are offered.
// - TDBGeneratePlaylistsActionConfigForm: its first page "General" adds the
//   options of generating playlists ahead.
// - TDatabasePlaylistActionConfigForm, of the database playlist actions:
//   the playlist options, the post-processing script and the number of
//   hours to load, on the tab "General".

#include "Actions/Forms/ActionConfigForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>

class IDatabase;

class TDatabaseActionConfigForm : public TBaseActionConfigForm
{
    KV_CLASS(TDatabaseActionConfigForm, TBaseActionConfigForm)

public:
    static constexpr int cMaxSubPlaylist = 64;

    TDatabaseActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TDatabaseActionConfigForm() override;

    QWidget* DatabasePage() const { return fDatabasePage; }
    QComboBox* DatabaseCombo() const { return fDatabaseCombo; }
    QComboBox* SubPlaylistCombo() const { return fSubPlaylistCombo; }

protected:
    // Whether iDatabase of the instance's list is offered.
    virtual bool AcceptsDatabase(IDatabase* iDatabase) const;
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QWidget* fDatabasePage = nullptr;
    QComboBox* fDatabaseCombo = nullptr;
    QComboBox* fSubPlaylistCombo = nullptr;
    // The connection ID of each entry of the combo box; "" the first active one.
    QStringList fDatabaseIDs;
};

class TBaseDBActionConfigForm : public TDatabaseActionConfigForm
{
    KV_CLASS(TBaseDBActionConfigForm, TDatabaseActionConfigForm)

public:
    using TDatabaseActionConfigForm::TDatabaseActionConfigForm;

protected:
    bool AcceptsDatabase(IDatabase* iDatabase) const override;
};

class TDBGeneratePlaylistsActionConfigForm : public TBaseDBActionConfigForm
{
    KV_CLASS(TDBGeneratePlaylistsActionConfigForm, TBaseDBActionConfigForm)

public:
    TDBGeneratePlaylistsActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TDBGeneratePlaylistsActionConfigForm() override;

    QSpinBox* HoursEdit() const { return edHours; }
    QCheckBox* IncludeCurrentCheck() const { return cbIncludeCurrent; }
    QCheckBox* OverwriteCheck() const { return cbOverwrite; }
    QCheckBox* DebugLogCheck() const { return cbDebugLog; }
    QCheckBox* OverwriteErrorsCheck() const { return cbOverwriteErrors; }

private:
    QSpinBox* edHours = nullptr;
    QCheckBox* cbIncludeCurrent = nullptr;
    QCheckBox* cbOverwrite = nullptr;
    QCheckBox* cbDebugLog = nullptr;
    QCheckBox* cbOverwriteErrors = nullptr;
};

class TDatabasePlaylistActionConfigForm : public TDatabaseActionConfigForm
{
    KV_CLASS(TDatabasePlaylistActionConfigForm, TDatabaseActionConfigForm)

public:
    TDatabasePlaylistActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TDatabasePlaylistActionConfigForm() override;

    QListWidget* PlaylistOptionList() const { return fPlaylistOptionList; }
    QLineEdit* PostprocessingScriptEdit() const { return fPostprocessingScriptEdit; }
    QSpinBox* HoursEdit() const { return fHoursEdit; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QListWidget* fPlaylistOptionList = nullptr;
    QLineEdit* fPostprocessingScriptEdit = nullptr;
    QSpinBox* fHoursEdit = nullptr;
};
