/*
 * Loads a playlist file into a temporary playlist and hands that playlist to the base pane for
 * display. Both constructors set fFilename in their initialiser lists and then run FormCreate,
 * which builds the tree before the first Reload. The error message and the file dialog go through
 * two process-wide function slots that callers can replace or reset. SaveAsXML writes the path
 * under the same attribute name the XML constructor reads, so a saved pane finds its file again.
 */
#include "GUI/Browsers/PlaylistFileBrowserForm.h"

#include "Classes/Instance/DefaultDirectories.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/SXMLDocument.h"
#include "GUI/TextPlaylistTreeView.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>

namespace {

const QString cFilename = QStringLiteral("Filename");

QString Tr(const char* iText) { return QCoreApplication::translate("TPlaylistFileBrowserForm", iText); }

std::function<void(const QString&)> DefaultErrorHandler()
{
    return [](const QString& iMessage) { QMessageBox::warning(nullptr, QStringLiteral("Kestrova"), iMessage); };
}

std::function<void(const QString&)>& ErrorHandler()
{
    // Created on first use and returned by reference, so SetErrorHandler can assign to the same
    // object that Reload calls.
    static std::function<void(const QString&)> handler = DefaultErrorHandler();
    return handler;
}

// "Text|*.a;*.b|..." as Qt's "Text (*.a *.b);;...".
QString QtFilterOf(const QString& iFilter)
{
    const QStringList parts = iFilter.split(u'|');
    QStringList filters;
    // Takes the parts in pairs. The bound i + 1 < size drops a last label that has no pattern, and
    // an empty filter gives an empty string.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters.append(parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') + u')');
    return filters.join(QStringLiteral(";;"));
}

TPlaylistFilePicker DefaultFilePicker()
{
    return [](QWidget* iOwner, const QString& iFolder, IInstanceData* iInstance) {
        return QFileDialog::getOpenFileName(iOwner, Tr("Add Playlist"), iFolder,
                                            QtFilterOf(GetPlaylistImportFilterText(iInstance)));
    };
}

TPlaylistFilePicker& FilePicker()
{
    static TPlaylistFilePicker picker = DefaultFilePicker();
    return picker;
}

} // namespace

KV_DEFINE_CLASS(TPlaylistFileBrowserForm, [](TClassInfoBuilder<TPlaylistFileBrowserForm>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("PlaylistFileBrowser")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Playlist")));
    b.Attribute(BrowserPaneAttribute(
        PathPaneConstructors<TPlaylistFileBrowserForm>(&TPlaylistFileBrowserForm::PickFile)));
})

TPlaylistFileBrowserForm::TPlaylistFileBrowserForm(QWidget* iOwner, const QString& iFilename,
                                                   const QString& iCustomCaption, IInterface* iContext,
                                                   IInstanceData* iInstance)
    : TBasePlaylistBrowserForm(iOwner, iCustomCaption, iContext, iInstance)
    , fFilename(iFilename)
{
    // While the constructor runs, the virtual Reload inside FormCreate resolves to this class's
    // version, not to that of a subclass.
    FormCreate();
}

// A null node gives an empty filename, and Reload then leaves the pane without a file.
TPlaylistFileBrowserForm::TPlaylistFileBrowserForm(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext,
                                                   IInstanceData* iInstance)
    : TBasePlaylistBrowserForm(iOwner, iXML, iContext, iInstance)
    , fFilename(iXML ? iXML->GetAttribute(cFilename) : QString())
{
    FormCreate();
}

TPlaylistFileBrowserForm::~TPlaylistFileBrowserForm() = default;

void TPlaylistFileBrowserForm::SetErrorHandler(std::function<void(const QString&)> iHandler)
{
    // An empty function restores the default, so the slot always holds something Reload can call
    // unchecked.
    ErrorHandler() = iHandler ? std::move(iHandler) : DefaultErrorHandler();
}

void TPlaylistFileBrowserForm::SetFilePicker(TPlaylistFilePicker iPicker)
{
    FilePicker() = iPicker ? std::move(iPicker) : DefaultFilePicker();
}

QString TPlaylistFileBrowserForm::PickFile(QWidget* iOwner, IInstanceData* iInstance)
{
    const QString start =
        GetDefaultDirectory(iInstance ? iInstance->GetConfig() : nullptr, ddAddPlaylistBrowser, QString());
    return FilePicker()(iOwner, start, iInstance);
}

void TPlaylistFileBrowserForm::FormCreate()
{
    CreateTree(NewPlaylist().Get());
    Reload();
}

void TPlaylistFileBrowserForm::Reload()
{
    if (fFilename.isEmpty())
        return;
    // Without an instance, a factory or a new playlist, Reload returns early and the playlist on
    // show stays, as does the last error.
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    const TRef<IPlaylist> loaded = factory ? factory->CreateTemporaryPlaylist() : TRef<IPlaylist>();
    if (!loaded)
        return;
    fLastError.clear();
    try {
        const QFileInfo file(fFilename);
        // A missing file has size 0 in QFileInfo, so it passes this check and goes on to the load.
        // The shift turns bytes into megabytes for the message: 64 * 1024 * 1024 >> 20 is 64.
        if (file.size() > cMaxPlaylistFileSize)
            throw EMessage(
                Tr("The playlist file %1 is larger than %2 MB").arg(fFilename).arg(cMaxPlaylistFileSize >> 20));
        loaded->LoadFromFileEx(fFilename, nullptr, nullptr);
    } catch (const Exception& e) {
        fLastError = e.Message();
        ErrorHandler()(fLastError);
    }
    // Runs after a failed load too. The handler has returned by then, so the default message box
    // is closed before the tree changes.
    SetPlaylist(loaded.Get());
}

TRef<ISXMLNode> TPlaylistFileBrowserForm::SaveAsXML(ISXMLDocument* iDocument)
{
    const TRef<ISXMLNode> node = TBasePlaylistBrowserForm::SaveAsXML(iDocument);
    node->SetAttribute(cFilename, fFilename);
    return node;
}
