#pragma once

// The two stand-alone run modes of the Nexus link.
//
// "nexusimporter" offers the audio files of a connection's audio folder
// that the server does not know yet (by file name) and adds the chosen ones
// as new songs. "nexuseditor" opens one server song ("-songid") in the item
// properties dialog and writes the edits back. Both choose the connection
// with "-database" (station ID, alias, or full URL directly followed by the
// station ID, in any letter case) among the enabled ones; the importer asks
// when several are left and none is named.
//
// The folder walk stays inside the audio folder: a linked folder or file
// whose target lies outside it is passed over, and the walk goes no deeper
// than cMaxFolderDepth folders. Requests run on the GUI thread; progress
// windows keep the user informed meanwhile.

#include "Classes/Instance/BaseMainWindow.h"

#include <QList>
#include <QStringList>

#include <functional>

class INexusBackendSettings;
class IPlaylistItem;
class IProgressIndicator;

// What a run meets beside the server, replaceable by tests.
struct TNexusRunModeHooks
{
    std::function<void(const QString& iMessage)> ShowMessage;
    // "Select Nexus API" over the captions; false on cancel.
    std::function<bool(const QStringList& iCaptions, int& oIndex)> SelectConnection;
    // The files offered, all selected at first; the chosen rows, false on cancel.
    std::function<bool(const QStringList& iFiles, QList<int>& oChosen)> SelectFiles;
    // The item properties dialog on iItem; true on OK (the edits in the item).
    std::function<bool(IPlaylistItem* iItem)> EditItem;
    // A progress display titled iTitle; none shows nothing.
    std::function<TRef<IProgressIndicator>(const QString& iTitle)> Progress;

    // The program's own dialogs where a hook is not set.
    static TNexusRunModeHooks Defaults(IInstanceData* iInstance);
    TNexusRunModeHooks WithDefaults(IInstanceData* iInstance) const;
};

class TBaseNexusMainWindow : public TBaseMainWindow
{
    KV_CLASS(TBaseNexusMainWindow, TBaseMainWindow)

public:
    static constexpr int cMaxFolderDepth = 64;

    using TBaseMainWindow::TBaseMainWindow;

    // True and the chosen connection; false after its message or a cancel.
    static bool SelectBackendSettings(IInstanceData* iInstance, const QStringList& iParameters, bool iAllowChoice,
                                      TRef<INexusBackendSettings>& oSettings, const TNexusRunModeHooks& iHooks);
    // The audio files below iBaseFolder, sorted, as the importer walks them.
    static QStringList FindAudioFiles(IInstanceData* iInstance, const QString& iBaseFolder);
    static void RunImporter(IInstanceData* iInstance, const QStringList& iParameters, const TNexusRunModeHooks& iHooks);
    static void RunEditor(IInstanceData* iInstance, const QStringList& iParameters, const TNexusRunModeHooks& iHooks);

protected:
    static QStringList ParameterList(const IStrings* iParameters);
};

class TNexusImporterMainWindow : public TBaseNexusMainWindow
{
    KV_CLASS(TNexusImporterMainWindow, TBaseNexusMainWindow)

public:
    using TBaseNexusMainWindow::TBaseNexusMainWindow;
    void Run(const IStrings* iParameters) override;
};

class TNexusEditorMainWindow : public TBaseNexusMainWindow
{
    KV_CLASS(TNexusEditorMainWindow, TBaseNexusMainWindow)

public:
    using TBaseNexusMainWindow::TBaseNexusMainWindow;
    void Run(const IStrings* iParameters) override;
};
