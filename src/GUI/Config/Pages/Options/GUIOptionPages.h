#pragma once

// The option pages of the "GUI" branch beside the main window's:
// - TScreenObjectsConfigPageForm "GUI\Screen Objects": the screen objects
//   of the playout window (numbered sections "ScreenObject" of category
//   "screenobjects") in the configuration-object list page.
// - TGlobalProgressBarConfigPageForm "GUI\Progress Bar": the global
//   progress bar's options (category "gui", section "ProgressBar").
// - TBrowserConfigPageForm "GUI\Browser": the browser side panel's options
//   (section "Browser"), the additional audio file extensions
//   ("ExtraFileExtensions" of the main category's "Options", blank-
//   separated) and the quick folders (section "HotDirs").

#include "Foundation/Interface.h"
#include "GUI/BaseConfigForm.h"
#include "GUI/Config/ConfigPage/ConfigObjectListConfigPageForm.h"

#include <functional>

class TOptionCheckList;
class TToolWindowList;
class QLineEdit;
class QListWidget;
class QPushButton;

class TScreenObjectsConfigPageForm : public TConfigObjectListConfigPageForm
{
    KV_CLASS(TScreenObjectsConfigPageForm, TConfigObjectListConfigPageForm)

public:
    TScreenObjectsConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TScreenObjectsConfigPageForm() override;

    void SaveConfig() override;

private:
    TRef<TToolWindowList> fObjects;
};

class TGlobalProgressBarConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TGlobalProgressBarConfigPageForm, TBaseConfigPageForm)

public:
    TGlobalProgressBarConfigPageForm(QWidget* iParent, IInstanceData* iInstance);

    void SaveConfig() override;

    TOptionCheckList* OptionsList() const { return fOptions; }

private:
    TOptionCheckList* fOptions = nullptr;
};

class TBrowserConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TBrowserConfigPageForm, TBaseConfigPageForm)

public:
    TBrowserConfigPageForm(QWidget* iParent, IInstanceData* iInstance);

    void SaveConfig() override;

    TOptionCheckList* OptionsList() const { return fOptions; }
    QLineEdit* ExtensionsEdit() const { return fExtensions; }
    QListWidget* QuickFolders() const { return fQuickFolders; }
    QPushButton* AddButton() const { return fAdd; }
    QPushButton* RemoveButton() const { return fRemove; }
    // The folder asked by "Add..."; empty for Cancel (tests answer it).
    std::function<QString()> SelectFolder;

private:
    TOptionCheckList* fOptions = nullptr;
    QLineEdit* fExtensions = nullptr;
    QListWidget* fQuickFolders = nullptr;
    QPushButton* fAdd = nullptr;
    QPushButton* fRemove = nullptr;
};
