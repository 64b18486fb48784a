#pragma once

// TAudioRoutingConfigPageForm: the "Audio Routing" page, where the user
// gives the routing nodes their devices. It edits private copies of the
// instance's playback and record routings (tabs "Playback" and
// "Recording"), which ApplyConfig hands to the instance and SaveConfig
// writes as the sections "Playback" and "Recording" of category "devices".
// "Load" and "Save" read and write assignment sets as INI files; "Repair"
// gives every node whose device was only found approximately that device.
// With the item-type routing module loaded, the "Item Types" tab chooses
// the types that get routing nodes of their own (a restart applies it).
//
// When another page changes the structure (player counts), the copies are
// rebuilt from the instance's routings and the user's assignments put back.
//
// GUI thread only.

#include "GUI/BaseConfigForm.h"

#include <functional>

class IAudioRouting;
class IBassAudioModule;
class IItemTypeRoutingModule;
class QAction;
class QTabWidget;
class TAudioRoutingTreeView;
class TOptionCheckList;

class TAudioRoutingConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TAudioRoutingConfigPageForm, TBaseConfigPageForm)

public:
    TAudioRoutingConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TAudioRoutingConfigPageForm() override;

    void ApplyConfig() override;
    void SaveConfig() override;
    void ConfigChanged() override;

    // The dialogs (tests answer them): file names (empty on Cancel), the
    // repair question, and the device choice of Select... (false on Cancel).
    std::function<QString()> ChooseLoadFile;
    std::function<QString()> ChooseSaveFile;
    std::function<bool(const QString& iText)> ConfirmRepair;
    std::function<bool(bool iRecord, const QStringList& iBlockClasses, const QString& iPreselected,
                       QString& oDevice)>
        ChooseDevice;

    IAudioRouting* PlaybackRouting() const;
    IAudioRouting* RecordRouting() const;
    TAudioRoutingTreeView* PlaybackTree() const { return fPlaybackTree; }
    TAudioRoutingTreeView* RecordTree() const { return fRecordTree; }
    QTabWidget* Tabs() const { return fTabs; }
    TOptionCheckList* ItemTypesList() const { return fItemTypes; }
    QAction* SelectAction() const { return fSelectAction; }
    QAction* RepairAction() const { return fRepairAction; }

    void LoadClicked();
    void SaveClicked();
    void SelectClicked();
    void RepairClicked();
    // Enables the actions and marks the active tab.
    void UpdateActions();

private:
    bool RecordTabActive() const;
    void BuildRoutings();

    TRef<IBassAudioModule> fAudio;
    TRef<IItemTypeRoutingModule> fItemTypeRouting;
    TRef<IAudioRouting> fPlayback;
    TRef<IAudioRouting> fRecord;
    QTabWidget* fTabs = nullptr;
    QWidget* fPlaybackTab = nullptr;
    QWidget* fRecordTab = nullptr;
    TAudioRoutingTreeView* fPlaybackTree = nullptr;
    TAudioRoutingTreeView* fRecordTree = nullptr;
    TOptionCheckList* fItemTypes = nullptr;
    QAction* fSelectAction = nullptr;
    QAction* fRepairAction = nullptr;
};
