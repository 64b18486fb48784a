#pragma once

// Opening and saving playlists through file dialogs. The dialog itself is
// a parameter (TFileDialogRunner, default QFileDialog), so the rules around
// it (filters and their classes, the remembered filter index, the default
// folders, the importer of each file) are tested without one.

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Interface.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class IFactoryClass;
class IItemLookup;
class IPlaylist;
class IPlaylistExporter;
class IPlaylistImporter;
class IProgressIndicator;
class IFileStorage;
class QWidget;

struct TFileDialogRequest
{
    QString Title;
    QString Folder;
    // Qt filter strings ("Description (*.a *.b)").
    QStringList Filters;
    // 1-based, as stored.
    int FilterIndex = 1;
    bool Save = false;
    bool MultiSelect = false;
    QString FileName;
    QString DefaultSuffix;
};

struct TFileDialogResult
{
    bool Accepted = false;
    QStringList Files;
    int FilterIndex = 1;
};

using TFileDialogRunner = std::function<TFileDialogResult(const TFileDialogRequest&)>;
// The QFileDialog runner (modal, on iParent).
TFileDialogRunner StandardFileDialog(QWidget* iParent);

struct TImportedPlaylistInfo
{
    // Empty for a merged result.
    QString Filename;
    TRef<IPlaylistImporter> Importer;
    TRef<IPlaylist> Playlist;
};

// The open dialog over every importer ("All supported files", one entry
// per importer, "All files"); the chosen filter's importer loads each file,
// the two all-files entries choose by extension (raising EMessage "Unknown
// file extension: %s"). The filter index is kept in "preferences",
// "OpenPlaylist", "FilterIndex". False when cancelled.
bool SelectAndLoadPlaylistFiles(IInstanceData* iInstance, const QString& iTitle, bool iMultiSelect,
                                IItemLookup* iItemLookup, IProgressIndicator* iProgress,
                                QList<TImportedPlaylistInfo>& oInfos, const TFileDialogRunner& iDialog);
// One file's record, or for several a new playlist of all of them in order
// (no file name, no importer).
bool OpenPlaylistInteractive(IInstanceData* iInstance, const QString& iTitle, bool iMultiSelect,
                             IItemLookup* iItemLookup, IProgressIndicator* iProgress, TImportedPlaylistInfo& oInfo,
                             const TFileDialogRunner& iDialog);
// Opens and assigns the result to ioTarget (one change for its observers).
bool LoadPlaylistInteractive(IInstanceData* iInstance, IPlaylist* ioTarget, const QString& iTitle,
                             IItemLookup* iItemLookup, IProgressIndicator* iProgress, bool iMultiSelect,
                             const TFileDialogRunner& iDialog);
// One file filter line of a registered playlist exporter class, in factory
// order: its description and the extension of its pattern, with the dot.
struct TPlaylistExportFormat
{
    TRef<IFactoryClass> Class;
    QString Description;
    QString Extension;
};
QList<TPlaylistExportFormat> PlaylistExportFormats(IInstanceData* iInstance);

// The save dialog over every exporter; the current storage's format is
// preselected, else the index kept in "preferences", "SavePlaylist",
// "FilterIndex".
bool SelectPlaylistSaveFile(IInstanceData* iInstance, const QString& iTitle, IFileStorage* iCurrentStorage,
                            QString& oFilename, TRef<IPlaylistExporter>& oExporter, const QString& iDefaultFilename,
                            const TFileDialogRunner& iDialog);
bool SavePlaylistInteractive(IInstanceData* iInstance, IPlaylist* iPlaylist, const QString& iTitle,
                             IProgressIndicator* iProgress, const TFileDialogRunner& iDialog);
