#pragma once

// "Playlist Editor": a small playlist editor that dialogs embed to edit a
// playlist belonging to an object (the fixed items of an external hour-
// template item). A list page over the text-mode playlist grid: Add (the
// addable item classes, "File(s)..." and "File on HTTP/FTP server..."),
// "Delete", "Properties...", "Load..." and "Save As...". New items and
// properties go through the item properties dialog; a new item joins the
// playlist only when that dialog closes with OK. The page works on the
// playlist it is given: a host that must support Cancel hands in a copy.
//
// GUI thread.

#include "GUI/Config/BaseListConfigPageForm.h"
#include "GUI/Tools/PlaylistDialogs.h"

#include <QString>
#include <QStringList>

#include <functional>

class IPlaylist;
class IPlaylistItem;
class QPushButton;

class TPlaylistEditorForm : public TBaseListConfigPageForm
{
    KV_CLASS(TPlaylistEditorForm, TBaseListConfigPageForm)

public:
    // The item properties dialog on iItem; true after OK.
    using TEditItem = std::function<bool(IPlaylistItem* iItem, bool iIsNew)>;
    // The files of "Insert Files" (empty: cancelled).
    using TSelectFiles = std::function<QStringList()>;
    // The answer of "Insert remote file"; false when cancelled.
    using TAskURL = std::function<bool(QString& oURL)>;

    TPlaylistEditorForm(QWidget* iParent, IInstanceData* iInstance, IInterface* iContext,
                        const QString& iConfigSection);
    ~TPlaylistEditorForm() override;

    static TPlaylistEditorForm* CreateWithConfigSection(QWidget* iOwner, const QString& iConfigSection,
                                                        IInterface* iContext, IInstanceData* iInstance)
    {
        return new TPlaylistEditorForm(iOwner, iInstance, iContext, iConfigSection);
    }

    QString ConfigSection() const { return fConfigSection; }
    IPlaylist* Playlist() const;
    void SetList(IBaseList* iList) override;

    // The properties dialog of a new item first; appended only after OK.
    bool AddObject(IInterface* iObject) override;
    void ConfigureSelected() override;
    // "File(s)...": the chosen files appended with the default import tasks.
    void InsertFiles();
    // "File on HTTP/FTP server...": an item of the URL, added as AddObject does.
    void InsertRemoteFile();
    // "Load...": the playlist takes over the loaded one's content; a
    // cancelled or failed load changes nothing.
    bool LoadPlaylist();
    bool SavePlaylistAs();

    QPushButton* LoadButton() const { return fLoadButton; }
    QPushButton* SaveAsButton() const { return fSaveAsButton; }

    void SetEditItem(TEditItem iValue) { fEditItem = std::move(iValue); }
    void SetSelectFiles(TSelectFiles iValue) { fSelectFiles = std::move(iValue); }
    void SetAskURL(TAskURL iValue) { fAskURL = std::move(iValue); }
    void SetFileDialog(TFileDialogRunner iValue) { fFileDialog = std::move(iValue); }

protected:
    TBaseListTreeView* CreateTreeView() override;
    QList<TRef<IFactoryClass>> LoadAddClasses() override;
    void UpdateActions() override;
    // "File(s)...", "File on HTTP/FTP server..." and a separator.
    void AddMenuEntries(QMenu* iMenu) override;

private:
    bool EditItem(IPlaylistItem* iItem, bool iIsNew);

    const QString fConfigSection;
    QPushButton* fLoadButton = nullptr;
    QPushButton* fSaveAsButton = nullptr;
    TEditItem fEditItem;
    TSelectFiles fSelectFiles;
    TAskURL fAskURL;
    TFileDialogRunner fFileDialog;
};
