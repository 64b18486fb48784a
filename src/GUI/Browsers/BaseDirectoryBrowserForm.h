#pragma once

// The folder panes of the browser panel:
// - TBaseDirectoryBrowserForm: a file-system tree on fDirectory that shows
//   folders and the files the factory takes as audio or playlist files; a
//   double click on a file inserts the selection (ipAuto), which is the
//   selected paths made into items with the default import tasks (under a
//   progress window "Insert Files"). With the option DirectoryAutoUpdate
//   the tree follows the folder on disk. Reload forgets the durations and
//   reads the folder again. The pane's caption is its custom caption, else
//   its folder; the preset keeps the folder as "Directory".
// - TDirectoryBrowserForm ("DirectoryBrowser", "Folder"): a flat list with
//   the columns "Name" and, with the option FileDuration, "Duration". The
//   durations are read on a worker thread (the file item the factory makes
//   without auto cue or normalisation; 0 on any error) and kept per path
//   until Reload; the column fills in as they arrive.
// - TDirectoryTreeBrowserForm ("DirectoryTreeBrowser", "Folder Tree"): the
//   folders expandable, the watcher over the whole subtree; its hint is
//   "%s (Tree)".
//
// CreateInstanceInteractive asks for the folder ("Add Folder", starting in
// the default directory AddDirectoryBrowser); cancelling makes nothing.
//
// GUI thread only (the durations' worker reports back to it).

#include "GUI/Browsers/BaseVTBrowserForm.h"

#include <QHash>
#include <QSet>

#include <atomic>
#include <memory>

class TFileSystemTreeView;
class QThreadPool;

// Asks for a folder: owner, title, start folder; empty when cancelled.
using TFolderPicker = std::function<QString(QWidget* iOwner, const QString& iTitle, const QString& iFolder)>;

class TBaseDirectoryBrowserForm : public TBaseVTBrowserForm
{
    KV_CLASS(TBaseDirectoryBrowserForm, TBaseVTBrowserForm)

public:
    TBaseDirectoryBrowserForm(QWidget* iOwner, const QString& iDirectory, const QString& iCustomCaption,
                              IInterface* iContext, IInstanceData* iInstance);
    TBaseDirectoryBrowserForm(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseDirectoryBrowserForm() override;

    QString Directory() const { return fDirectory; }
    TFileSystemTreeView* Tree() const { return fTree; }

    QString GetCaption() const override;
    TBrowserImage GetImage() const override { return biDirectory; }
    TRef<IPlaylist> GetSelection() override;
    void Reload() override;
    TRef<ISXMLNode> SaveAsXML(ISXMLDocument* iDocument) override;

    // The folder dialog of the interactive creation (tests replace it;
    // an empty one restores the standard dialog).
    static void SetFolderPicker(TFolderPicker iPicker);
    static QString PickFolder(QWidget* iOwner, IInstanceData* iInstance);

protected:
    // Descendants finish their constructor with it.
    void CreateTree();
    // Client-aligned, the audio and playlist filter, the double click.
    virtual void DoConfigureTree();

private:
    QString fDirectory;
    TFileSystemTreeView* fTree = nullptr;
};

class TDirectoryBrowserForm : public TBaseDirectoryBrowserForm
{
    KV_CLASS(TDirectoryBrowserForm, TBaseDirectoryBrowserForm)

public:
    TDirectoryBrowserForm(QWidget* iOwner, const QString& iDirectory, const QString& iCustomCaption,
                          IInterface* iContext, IInstanceData* iInstance);
    TDirectoryBrowserForm(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext, IInstanceData* iInstance);
    ~TDirectoryBrowserForm() override;

    void Reload() override;
    // The cached duration in seconds; -1 while it is not known yet (then it
    // is asked for once).
    double GetFileDuration(const QString& iPath, bool iIsFolder);
    // Waits for the worker (tests, the benchmark).
    void WaitForDurations();
    int PendingDurations() const { return fPending.size(); }

    static constexpr int cDurationColumn = 1;

protected:
    void DoConfigureTree() override;

private:
    void RequestDuration(const QString& iPath);
    void DurationArrived(const QString& iPath, double iSeconds);

    QHash<QString, double> fDurationCache;
    QSet<QString> fPending;
    std::unique_ptr<QThreadPool> fWorker;
    // Bumped by Reload: results of older requests are dropped.
    std::shared_ptr<std::atomic<int>> fGeneration = std::make_shared<std::atomic<int>>(0);
    bool fColumnUpdatePosted = false;
};

class TDirectoryTreeBrowserForm : public TBaseDirectoryBrowserForm
{
    KV_CLASS(TDirectoryTreeBrowserForm, TBaseDirectoryBrowserForm)

public:
    TDirectoryTreeBrowserForm(QWidget* iOwner, const QString& iDirectory, const QString& iCustomCaption,
                              IInterface* iContext, IInstanceData* iInstance);
    TDirectoryTreeBrowserForm(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext, IInstanceData* iInstance);
    ~TDirectoryTreeBrowserForm() override;

    QString GetHintCaption() const override;

protected:
    void DoConfigureTree() override;
};
