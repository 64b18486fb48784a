#pragma once

// TPlaylistFileBrowserForm ("PlaylistFileBrowser", "Playlist"): the items
// of one playlist file (kept as "Filename" in the preset). Reload reads the
// file again into a new playlist; a file that fails to load (also one
// larger than cMaxPlaylistFileSize) shows its error and what was read.
// CreateInstanceInteractive asks for the file, starting in the default
// directory AddPlaylistBrowser.
//
// GUI thread only.

#include "GUI/Browsers/BasePlaylistBrowserForm.h"

#include <QtGlobal>

// Playlist files beyond this size are refused before they are parsed.
inline constexpr qint64 cMaxPlaylistFileSize = 64ll * 1024 * 1024;

// Asks for a playlist file: owner, start folder, the instance; empty when cancelled.
using TPlaylistFilePicker = std::function<QString(QWidget* iOwner, const QString& iFolder, IInstanceData* iInstance)>;

class TPlaylistFileBrowserForm : public TBasePlaylistBrowserForm
{
    KV_CLASS(TPlaylistFileBrowserForm, TBasePlaylistBrowserForm)

public:
    TPlaylistFileBrowserForm(QWidget* iOwner, const QString& iFilename, const QString& iCustomCaption,
                             IInterface* iContext, IInstanceData* iInstance);
    TPlaylistFileBrowserForm(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext, IInstanceData* iInstance);
    ~TPlaylistFileBrowserForm() override;

    QString Filename() const { return fFilename; }
    TBrowserImage GetImage() const override { return biFile; }
    QString ColumnConfigSection() const override { return QStringLiteral("PlaylstFileBrowser"); }
    void Reload() override;
    TRef<ISXMLNode> SaveAsXML(ISXMLDocument* iDocument) override;

    // The message of the last failed load (empty after a good one).
    QString LastError() const { return fLastError; }
    // How load errors are shown (tests replace it; default a message box).
    static void SetErrorHandler(std::function<void(const QString& iMessage)> iHandler);
    static void SetFilePicker(TPlaylistFilePicker iPicker);
    static QString PickFile(QWidget* iOwner, IInstanceData* iInstance);

private:
    void FormCreate();

    QString fFilename;
    QString fLastError;
};
