/*
 * Writes file items as Raduga album lines or numbered rotation entries and registers the exporter
 * classes. The plain and the shuffled variant of a format share a file extension, so the class ID
 * is what tells them apart. Both formats take the name from FileOfItem, which raises for an item
 * that is no file. Rotation numbering lives in fIndex, so BeginExport has to run before the first
 * DoGenerateLine; shuffling then works on the finished lines.
 */
#include "DB/Exchange/RadugaLibraryExporters.h"

#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"

#include <QCoreApplication>

#include <algorithm>
#include <random>

namespace {

QString FileOfItem(IPlaylistItem* iItem)
{
    // Must come before AsFile, whose result is used without a check.
    if (!iItem->IsFile())
        throw EMessage(QCoreApplication::translate("LibraryExport",
                                                   "Error: Cannot export the item \"%1\" - only files are supported.")
                           .arg(iItem->GetTitle()));
    return iItem->AsFile()->GetFilename();
}

} // namespace

KV_DEFINE_CLASS(TBaseRadugaAlbumDBExporter, [](TClassInfoBuilder<TBaseRadugaAlbumDBExporter>&) {})
KV_DEFINE_CLASS(TRadugaAlbumDBExporter, [](TClassInfoBuilder<TRadugaAlbumDBExporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("RadugaAlbum")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Raduga Album")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("alb")));
})
KV_DEFINE_CLASS(TShuffledRadugaAlbumDBExporter, [](TClassInfoBuilder<TShuffledRadugaAlbumDBExporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("ShuffledRadugaAlbum")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Raduga Album, shuffled")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("alb")));
})

void TBaseRadugaAlbumDBExporter::DoGenerateLine(IDBAccess*, IPlaylistItem* iItem, QString& oLine)
{
    oLine = FileOfItem(iItem);
}

KV_DEFINE_CLASS(TBaseRadugaRotationDBExporter, [](TClassInfoBuilder<TBaseRadugaRotationDBExporter>&) {})
KV_DEFINE_CLASS(TRadugaRotationDBExporter, [](TClassInfoBuilder<TRadugaRotationDBExporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("RadugaRotation")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Raduga Rotation")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("rotation")));
})
KV_DEFINE_CLASS(TShuffledRadugaRotationDBExporter, [](TClassInfoBuilder<TShuffledRadugaRotationDBExporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("ShuffledRadugaRotation")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Raduga Rotation, shuffled")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("rotation")));
})

void TBaseRadugaRotationDBExporter::BeginExport(IDBAccess*)
{
    // Every export numbers its entries from 1, also a second one.
    fIndex = 0;
}

void TBaseRadugaRotationDBExporter::GetHeaderLines(IDBAccess*, int iCount, QStringList& ioLines)
{
    // The count comes from the caller, not from fIndex: for 3 items the second line reads
    // "NumberOfEntries=3".
    ioLines << QStringLiteral("[playlist]") << QStringLiteral("NumberOfEntries=%1").arg(iCount)
            << QStringLiteral("NextIndex=1");
}

void TBaseRadugaRotationDBExporter::DoGenerateLine(IDBAccess*, IPlaylistItem* iItem, QString& oLine)
{
    // Fetched before the counter moves, so an item that raises uses up no number.
    const QString filename = FileOfItem(iItem);
    ++fIndex;
    // The number is filled in first and the name last, so a "%1" inside a file name is left as it
    // is.
    oLine = QStringLiteral("File%1=%2").arg(fIndex).arg(filename);
}

void TBaseRadugaRotationDBExporter::ShuffleItemLines(QStringList& ioLines, quint32 iSeed)
{
    QStringList files;
    // Cuts at the first equals sign, so a name may contain more of them: "File2=a=b.mp3" gives
    // "a=b.mp3".
    for (const QString& line : ioLines)
        files << line.mid(line.indexOf(u'=') + 1);
    // The order depends on the seed alone, so the same list and seed give the same result again
    // with the same standard library.
    std::mt19937 generator(iSeed);
    std::shuffle(files.begin(), files.end(), generator);
    // Numbers are given anew by position: a, b, c shuffled to c, a, b becomes "File1=c",
    // "File2=a", "File3=b".
    for (qsizetype index = 0; index < files.size(); ++index)
        ioLines[index] = QStringLiteral("File%1=%2").arg(index + 1).arg(files[index]);
}
