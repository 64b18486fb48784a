/*
 * Writes a playlist as text by expanding one configured pattern for each item, then saving the
 * collected lines in a single write.
 */
#include "Playlist/Formats/CustomTextPlaylistExporter.h"

#include "Classes/Lists/BaseList.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/ExpandVariables.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/FileTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Formats/LineBasedPlaylistImporter.h"

KV_DEFINE_CLASS(TCustomTextPlaylistExporter, [](TClassInfoBuilder<TCustomTextPlaylistExporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("CustomText")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Custom Text File")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("txt")));
})

void TCustomTextPlaylistExporter::SavePlaylist(IPlaylist* iPlaylist, const QString& iFilename, IProgressIndicator*)
{
    IConfiguration* config = Instance()->GetConfig();
    // Without a configuration or a stored format the pattern is empty; the loop still adds one
    // line per item.
    const QString pattern =
        config ? config->ReadString(QStringLiteral("Kestrova"), QStringLiteral("CustomTextExport"),
                                    QStringLiteral("Format"), QString())
               : QString();
    TExpandVariablesContext context;
    QStringList lines;
    {
        // The count and the indexes belong together, so both are used under one read lock. The
        // block ends before the file is written, which keeps slow disk access out of the lock.
        TListReadLock lock(iPlaylist);
        const int count = iPlaylist->GetCount();
        for (int index = 0; index < count; ++index) {
            const TRef<IPlaylistItem> item = iPlaylist->GetItem(index);
            // The context is reused, so both values must be set again before each expansion.
            context.CurrentTime = iPlaylist->GetStartTime(index, sttCalculated);
            context.ActualDuration = item->GetDuration();
            lines.append(ExpandVariablesEx(Instance(), context, item.Get(), pattern));
        }
    }
    WriteFileBytes(iFilename, EncodeTextLines(lines, TTextEncoding::Ansi, false));
}
