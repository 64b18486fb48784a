/*
 * Writes a playlist together with its local audio files into one folder and reads such a folder
 * back. The export works on a clone: it first reserves the names already in use in the folder,
 * then gives the items bare target names and notes which files to copy, then copies them, and
 * writes the XML last. The import reverses the naming by joining the stored names to the folder in
 * which the package now lies. Names that are not local files pass through both directions
 * unchanged.
 */
#include "Playlist/Formats/KVPEPlaylistImporter.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/FileTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PathTools.h"
#include "Foundation/ProgressIndicator.h"
#include "Playlist/Formats/KVPPlaylistImporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSet>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

bool IsLocalFile(const QString& iName)
{
    return ClassifyFileName(iName) == fnkLocal;
}

// "name.mp3", then "name (2).mp3", "name (3).mp3" ... : the first target
// name no other file of the package has taken.
QString UniqueTargetName(const QString& iName, const QSet<QString>& iTaken)
{
    // iTaken holds lower-case names, so "Song.mp3" and "song.mp3" count as the same target and
    // cannot overwrite each other where the file system ignores case.
    if (!iTaken.contains(iName.toLower()))
        return iName;
    const QFileInfo info(iName);
    // Just the last extension is split off: "a.b.mp3" becomes "a.b (2).mp3", and a name without an
    // extension gets no trailing dot.
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    for (int number = 2;; ++number) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(info.completeBaseName()).arg(number).arg(suffix);
        if (!iTaken.contains(candidate.toLower()))
            return candidate;
    }
}

} // namespace

KV_DEFINE_CLASS(TKVPEPlaylistExporter, [](TClassInfoBuilder<TKVPEPlaylistExporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("KVPEExport")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Export Playlist")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("kvpe")));
})

void TKVPEPlaylistExporter::SavePlaylist(IPlaylist* iPlaylist, const QString& iFilename,
                                         IProgressIndicator* iProgress)
{
    const TRef<IProgressIndicator> progress = ProgressOrDummy(iProgress);
    const QString folder = QFileInfo(iFilename).absolutePath();
    // The items lose their database link and their paths below, so this must happen on a copy and
    // not on the caller's playlist.
    const TRef<IPlaylist> clone = QueryForced<IPlaylist>(iPlaylist->CloneList());

    // Source (case ignored) to the bare name it gets in the package; files
    // with the same bare name from different folders are numbered rather
    // than written over each other.
    QMap<QString, QString> copies;
    // The keys are lower-case, so the path in its real spelling is kept here for the copy itself;
    // a case-sensitive file system would not find the file by its key.
    QMap<QString, QString> sources;
    // Covers files that need no copy as well. Items that share a source find their target here, so
    // the file is copied once and they all get the same name.
    QHash<QString, QString> targetOfSource;
    QSet<QString> taken;
    // Files already in the package folder keep their names, so no copy may take them.
    clone->Traverse([&](IPlaylistItem* iItem) {
        TRef<IFilePlaylistItem> file;
        if (Supports<IFilePlaylistItem>(iItem, file) && IsLocalFile(file->GetFilename()) &&
            QFileInfo(file->GetFilename()).absolutePath() == folder)
            taken.insert(QFileInfo(file->GetFilename()).fileName().toLower());
    });
    // Needs the complete set of reserved names from the first pass. If the playlist uses
    // "Song.mp3" from the package folder and another "Song.mp3" from elsewhere, the second becomes
    // "Song (2).mp3", whichever comes first in the list.
    clone->Traverse([&](IPlaylistItem* iItem) {
        // Cleared before the file check, so items without a file lose their database reference
        // too; the package must not depend on IDs of a database on this machine.
        iItem->SetDatabase(QString());
        iItem->SetDatabaseID(QString());
        TRef<IFilePlaylistItem> file;
        if (!Supports<IFilePlaylistItem>(iItem, file) || !IsLocalFile(file->GetFilename()))
            return;
        const QString source = QFileInfo(file->GetFilename()).absoluteFilePath();
        const QString key = source.toLower();
        QString target = targetOfSource.value(key);
        if (target.isEmpty()) {
            const QString bare = QFileInfo(source).fileName();
            // A file already in the package folder keeps its name.
            const bool inFolder = QFileInfo(source).absolutePath() == folder;
            target = inFolder ? bare : UniqueTargetName(bare, taken);
            taken.insert(target.toLower());
            targetOfSource.insert(key, target);
            // A file that already lies in the folder would be copied onto itself, so it is left
            // out of the copy list.
            if (!inFolder) {
                copies.insert(key, target);
                sources.insert(key, source);
            }
        }
        file->SetFilename(target);
    });

    // Counts distinct files to copy, not playlist items.
    const TRef<ISimpleProgressIndicatorAccess> access = progress->StartSimpleProgress(copies.size(), rmNumber);
    for (auto entry = copies.cbegin(); entry != copies.cend(); ++entry) {
        const QString source = sources.value(entry.key());
        const QString target = QDir(folder).filePath(entry.value());
        if (access)
            access->SetCurrentItem(entry.value());
        // Runs until the copy succeeds or the user gives up on it; the answer "retry" matches
        // neither test below and so starts the next round.
        for (;;) {
            try {
                CopyFileOrRaise(source, target, true);
                break;
            } catch (const Exception& e) {
                // Without progress access nobody can be asked, so the failed copy is skipped and
                // the export goes on.
                const TAbortRetryIgnore answer =
                    access ? access->QueryAbortRetryIgnore(
                                 Tr("Error copying %1 to %2: %3").arg(source, target, e.Message()))
                           : ariIgnore;
                // Leaves before the package file is written; copies made up to here stay in the
                // folder.
                if (answer == ariAbort)
                    throw EAbort(Tr("Process aborted."));
                if (answer == ariIgnore)
                    break;
            }
        }
        if (access)
            access->StepIt();
    }
    // The clone now holds bare names, so the ordinary playlist writer produces the package file.
    const TRef<TKVPPlaylistExporter> writer = MakeInstanceObject<TKVPPlaylistExporter>(Instance());
    writer->SavePlaylist(clone.Get(), iFilename, progress.Get());
}

KV_DEFINE_CLASS(TKVPEPlaylistImporter, [](TClassInfoBuilder<TKVPEPlaylistImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("KPVEImport")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Export Playlist")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("kvpe")));
})

TRef<IPlaylist> TKVPEPlaylistImporter::DoLoadPlaylistPart(const QString& iFilename, int, int,
                                                          IProgressIndicator* iProgress)
{
    // Hour and block are ignored because this class registers no filter attribute for them; a
    // package is read as a whole.
    return DoLoadPlaylist(iFilename, iProgress);
}

TRef<IPlaylist> TKVPEPlaylistImporter::DoLoadPlaylist(const QString& iFilename, IProgressIndicator*)
{
    const TRef<IPlaylist> playlist = Factory().CreatePlaylist();
    const TRef<ISXMLDocument> document = CreateXMLDocFromFile(iFilename);
    const TRef<ISXMLNode> root = document->GetDocumentElement();
    if (!root)
        throw EXMLDocError(QStringLiteral("%1 holds no XML element").arg(iFilename));
    playlist->LoadFromXML(root.Get());
    // Made absolute, so the items get full paths that do not depend on the current directory.
    const QDir folder = QFileInfo(iFilename).absoluteDir();
    playlist->Traverse([&](IPlaylistItem* iItem) {
        TRef<IFilePlaylistItem> file;
        if (!Supports<IFilePlaylistItem>(iItem, file) || !IsLocalFile(file->GetFilename()))
            return;
        // Only the last component: a stored "../x" or "/etc/x" stays inside the package.
        QString name = file->GetFilename();
        // Outside Windows QFileInfo does not treat a backslash as a separator, so without this
        // "x\a.mp3" would count as one file name instead of giving "a.mp3".
        name.replace(u'\\', u'/');
        file->SetFilename(folder.filePath(QFileInfo(name).fileName()));
    });
    return playlist;
}
