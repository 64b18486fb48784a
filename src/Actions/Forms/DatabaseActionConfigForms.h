#pragma once

// The configuration form of the database playlist actions: the playlist
// options, the post-processing script and the number of hours to load, on
// the tab "General" in front of the action's "Options". Which database and
// sub-playlist the action uses is stored with it ("DatabaseID",
// "SubPlaylist") and left as it is here.

#include "Actions/Forms/ActionConfigForms.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

class TDatabasePlaylistActionConfigForm : public TBaseActionConfigForm
{
    KV_CLASS(TDatabasePlaylistActionConfigForm, TBaseActionConfigForm)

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
