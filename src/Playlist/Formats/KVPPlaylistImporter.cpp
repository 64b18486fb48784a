/*
 * Reads and writes the program's own playlist formats, as XML or as JSON. The playlist object does
 * the conversion itself; the code here opens the file, finds the node or storage that holds the
 * playlist and hands it over. Most readers take a file as a whole, while the package reader keeps
 * the parsed document and picks playlists from it by hour and block.
 */
#include "Playlist/Formats/KVPPlaylistImporter.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

KV_DEFINE_CLASS(TKVPPlaylistExporter, [](TClassInfoBuilder<TKVPPlaylistExporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("KVP")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Playlist")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("kvp")));
})

void TKVPPlaylistExporter::SavePlaylist(IPlaylist* iPlaylist, const QString& iFilename, IProgressIndicator*)
{
    const TRef<ISXMLDocument> document = Factory().CreateXMLDocument();
    // The node is made for this document and has to become its root element before saving, or the
    // file would lack the playlist.
    const TRef<ISXMLNode> root = iPlaylist->SaveAsXML(document.Get(), 0);
    document->SetDocumentElement(root.Get());
    document->SaveToFile(iFilename, true);
}

KV_DEFINE_CLASS(TKVPJPlaylistExporter, [](TClassInfoBuilder<TKVPJPlaylistExporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("KVPJ")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Playlist (JSON)")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("kvpj")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("json")));
})

void TKVPJPlaylistExporter::SavePlaylist(IPlaylist* iPlaylist, const QString& iFilename, IProgressIndicator*)
{
    // The playlist first turns itself into a storage object, which then writes the file; the JSON
    // reader below goes the opposite way through LoadPersistentStorageFromFile.
    iPlaylist->Save(0)->Save(iFilename);
}

// Registers neither an ID nor an extension, unlike the concrete formats, because it just supplies
// shared behaviour.
KV_DEFINE_CLASS(TWholeFilePlaylistImporter, [](TClassInfoBuilder<TWholeFilePlaylistImporter>&) {})

TRef<IPlaylist> TWholeFilePlaylistImporter::DoLoadPlaylistPart(const QString& iFilename, int, int,
                                                               IProgressIndicator* iProgress)
{
    // Never reached through the hour and block loads (no filter attribute).
    return DoLoadPlaylist(iFilename, iProgress);
}

KV_DEFINE_CLASS(TKVPPlaylistImporter, [](TClassInfoBuilder<TKVPPlaylistImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("KVP")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Playlist")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("kvp")));
    // Ties the reader to the class that writes this format.
    b.Attribute(HasExporterAttribute(ClassOf<TKVPPlaylistExporter>()));
})

TRef<IPlaylist> TKVPPlaylistImporter::DoLoadPlaylist(const QString& iFilename, IProgressIndicator*)
{
    const TRef<IPlaylist> playlist = Factory().CreatePlaylist();
    const TRef<ISXMLDocument> document = CreateXMLDocFromFile(iFilename);
    const TRef<ISXMLNode> root = document->GetDocumentElement();
    // A document without a root raises, so that it is not mistaken for an empty playlist.
    if (!root)
        throw EXMLDocError(QStringLiteral("%1 holds no XML element").arg(iFilename));
    playlist->LoadFromXML(root.Get());
    return playlist;
}

KV_DEFINE_CLASS(TKVPJPlaylistImporter, [](TClassInfoBuilder<TKVPJPlaylistImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("KVPJ")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Playlist (JSON)")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("kvpj")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("json")));
    // Saved back as XML.
    b.Attribute(HasExporterAttribute(ClassOf<TKVPPlaylistExporter>()));
})

TRef<IPlaylist> TKVPJPlaylistImporter::DoLoadPlaylist(const QString& iFilename, IProgressIndicator*)
{
    const TRef<IPlaylist> playlist = Factory().CreatePlaylist();
    const TRef<IPersistentStorage> value = LoadPersistentStorageFromFile(iFilename);
    // Load is the counterpart of the Save call in the JSON exporter.
    playlist->Load(value.Get());
    return playlist;
}

KV_DEFINE_CLASS(TKVDPlaylistImporter, [](TClassInfoBuilder<TKVDPlaylistImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("KVD")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Desktop")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("kvd")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("kvt")));
})

TRef<IPlaylist> TKVDPlaylistImporter::DoLoadPlaylist(const QString& iFilename, IProgressIndicator*)
{
    const TRef<IPlaylist> playlist = Factory().CreatePlaylist();
    const TRef<ISXMLDocument> document = CreateXMLDocFromFile(iFilename);
    const TRef<ISXMLNode> root = document->GetDocumentElement();
    // The path starts at the document root, so it does not matter that the search is started from
    // the root element. A missing root gives a null list, which ends in the same error as a search
    // without a match.
    const TRef<ISXMLNodeList> nodes =
        root ? root->SelectNodes(QStringLiteral("/Kestrova/PlaybackControl/Playlist")) : TRef<ISXMLNodeList>();
    if (!nodes || nodes->GetCount() == 0)
        throw Exception(Tr("Cannot find playlist in desktop file."));
    // If the desktop file holds several matching playlists, the first one is used and the others
    // are ignored.
    playlist->LoadFromXML(nodes->GetItem(0).Get());
    return playlist;
}

KV_DEFINE_CLASS(TKVPXPlaylistImporter, [](TClassInfoBuilder<TKVPXPlaylistImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("KVPX")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Playlist Package")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("kvpx")));
    // With these two attributes the format declares that it selects hours and blocks itself, so no
    // whole playlist has to be cut into parts for it.
    b.Attribute(SupportsHourFilterAttribute());
    b.Attribute(SupportsBlockFilterAttribute());
})

void TKVPXPlaylistImporter::PrepareFile(const QString& iFilename)
{
    // DoLoadPlaylistPart ignores its file name and reads fDocument, so this must have run for the
    // same file before. Several parts can then be taken from one parsed document.
    TBasePlaylistImporter::PrepareFile(iFilename);
    fDocument = CreateXMLDocFromFile(iFilename);
}

TRef<IPlaylist> TKVPXPlaylistImporter::DoLoadPlaylist(const QString& iFilename, IProgressIndicator* iProgress)
{
    // A negative hour selects all playlists of the package, so whole and partial loads share one
    // path.
    return DoLoadPlaylistPart(iFilename, -1, -1, iProgress);
}

TRef<IPlaylist> TKVPXPlaylistImporter::DoLoadPlaylistPart(const QString&, int iHour, int iBlock,
                                                          IProgressIndicator*)
{
    const TRef<IPlaylist> result = Factory().CreatePlaylist();
    const TRef<ISXMLNode> root = fDocument ? fDocument->GetDocumentElement() : TRef<ISXMLNode>();
    // No document or no root gives an empty playlist here, not an exception as in the plain XML
    // reader.
    if (!root)
        return result;
    // Hour 8 without a block gives /Playlists/Playlist[@Hour="8" ]. The value is compared as text,
    // so an attribute written "08" would not match. With a negative hour the block plays no part.
    QString path;
    if (iHour >= 0 && iBlock >= 0)
        path = QStringLiteral("/Playlists/Playlist[@Hour=\"%1\" and Block=\"%2\"]").arg(iHour).arg(iBlock);
    else if (iHour < 0)
        path = QStringLiteral("/Playlists/Playlist");
    else
        path = QStringLiteral("/Playlists/Playlist[@Hour=\"%1\" ]").arg(iHour);
    const TRef<ISXMLNodeList> nodes = root->SelectNodes(path);
    // Brackets the appends as one update. EndUpdate has to follow on both ways out, which is why
    // the handler calls it before passing the exception on.
    result->BeginUpdate();
    try {
        for (int index = 0; index < nodes->GetCount(); ++index) {
            // Each node is loaded into a playlist of its own and then appended, so loading does
            // not touch the items already gathered in result. If no node matches, result stays
            // empty.
            const TRef<IPlaylist> part = Factory().CreatePlaylist();
            part->LoadFromXML(nodes->GetItem(index).Get());
            result->Append(part.Get(), true);
        }
    } catch (...) {
        result->EndUpdate();
        throw;
    }
    result->EndUpdate();
    return result;
}
