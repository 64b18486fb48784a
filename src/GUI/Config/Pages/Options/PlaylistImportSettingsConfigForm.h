#pragma once

// TPlaylistImportSettingsConfigForm: the dialog "Configure Playlist Import"
// for playlist import settings, wherever they are configured: the source
// ("File" or one of the registered external importers, whose own settings
// "Configure..." edits), how files are split and read, where audio files
// are looked for and the import tasks for unknown files. The file groups
// are enabled only for the source "File"; an external importer's settings
// stay in memory when the source goes back to "File".

#include "Classes/Config/ConfigValuesIntf.h"
#include "GUI/BaseConfigForm.h"

#include <QStringList>

#include <functional>

class TOptionCheckList;
class TPathEdit;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TPlaylistImportSettingsConfigForm : public TBaseConfigForm
{
    KV_CLASS(TPlaylistImportSettingsConfigForm, TBaseConfigForm)

public:
    TPlaylistImportSettingsConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TPlaylistImportSettingsConfigForm() override;

    // Opens the chosen external importer's own dialog on the current settings.
    void ConfigureExternal();

    QComboBox* SourceBox() const { return fSource; }
    QComboBox* FormatBox() const { return fFormat; }
    QComboBox* StyleBox() const { return fStyle; }
    QComboBox* HourSplitBox() const { return fHourSplit; }
    QComboBox* BlockSplitBox() const { return fBlockSplit; }
    QComboBox* ItemTypeBox() const { return fItemType; }
    QPushButton* ConfigureButton() const { return fConfigure; }
    QGroupBox* FileGroup() const { return fFileGroup; }
    QGroupBox* LocationGroup() const { return fLocationGroup; }
    QGroupBox* TasksGroup() const { return fTasksGroup; }
    TOptionCheckList* TasksList() const { return fTasks; }
    IConfigValues* ExtConfig() const { return fExtConfig.Get(); }

    // Runs the external importer's dialog on the object (tests answer it);
    // true for OK.
    std::function<bool(IInterface* iImporter)> RunImporterDialog;

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    void UpdateGroups();

    QStringList fSourceIDs; // "" for "File", then the importer class IDs
    QStringList fFormatIDs;
    TRef<IConfigValues> fExtConfig;
    QComboBox* fSource = nullptr;
    QPushButton* fConfigure = nullptr;
    QGroupBox* fFileGroup = nullptr;
    QComboBox* fStyle = nullptr;
    QComboBox* fFormat = nullptr;
    QComboBox* fHourSplit = nullptr;
    QLineEdit* fHourParameter = nullptr;
    QComboBox* fBlockSplit = nullptr;
    QLineEdit* fBlockParameter = nullptr;
    QGroupBox* fLocationGroup = nullptr;
    TPathEdit* fSourceFolder = nullptr;
    QLineEdit* fFilenameFormat = nullptr;
    TPathEdit* fAudioFolder = nullptr;
    QLineEdit* fAudioExtension = nullptr;
    QComboBox* fItemType = nullptr;
    QGroupBox* fTasksGroup = nullptr;
    TOptionCheckList* fTasks = nullptr;
};
