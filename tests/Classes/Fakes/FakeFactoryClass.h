/*
 * TFakeFactoryClass passes CreateInstance on to the function given at construction and answers
 * identity queries from its stored IDs. TFakeFileStorageClassMixin works out filter lines and
 * default extension from the virtual GetExtensions, so TFakeFileStorageClass, which joins the two,
 * only has to supply the list. TFakePlaylistImporterBase stands apart from them: its hour and
 * block loads end in the LoadPlaylist of the derived importer.
 */
#pragma once

// A factory class whose identity a test chooses and whose objects a creator
// function makes; it counts the class initialisations. The file storage
// variant also names file extensions, as playlist importer classes do.

#include "Classes/Objects/FactoryClassAdapter.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <utility>

class IInstanceData;

class TFakeFactoryClass : public TRefCounted, public virtual IFactoryClass
{
public:
    using TCreator = std::function<TRef<IInterface>(IInstanceData* iInstance)>;

    TFakeFactoryClass(QString iClassID, TCreator iCreator, QStringList iOtherIDs = {})
        : fClassID(std::move(iClassID))
        , fOtherIDs(std::move(iOtherIDs))
        , fCreator(std::move(iCreator))
    {
    }

    QString GetClassID() const override { return fClassID; }
    QString GetClassDescription() const override { return fClassID; }
    QString GetClassTypeDescription() const override { return QString(); }
    QString GetClassCategory() const override { return QString(); }
    qint32 GetClassPriority() const override { return 0; }
    QString GetClassColor() const override { return QString(); }
    // Compared with case. The other IDs are accepted here, but GetClassID reports only the main
    // one.
    bool SupportsClassID(const QString& iID) const override { return iID == fClassID || fOtherIDs.contains(iID); }
    // Repeated calls are counted, not refused, so a test can check that a class was initialised
    // exactly once.
    void InitializeClass(IInstanceData*) override { ++fInitializeCount; }
    // The creator must hold a function by now; an empty std::function throws
    // std::bad_function_call.
    TRef<IInterface> CreateInstance(IInstanceData* iInstance) override { return fCreator(iInstance); }

    int InitializeCount() const { return fInitializeCount; }

protected:
    ~TFakeFactoryClass() override = default;

private:
    QString fClassID;
    QStringList fOtherIDs;
    TCreator fCreator;
    int fInitializeCount = 0;
};

// The filter lines and default extension from the fake's extensions.
class TFakeFileStorageClassMixin : public virtual IFileStorageClass
{
public:
    TRef<IStrings> GetFileFilter() const override
    {
        const TRef<IStrings> result = MakeRef<TStringsAdapter>();
        const TRef<IStrings> extensions = GetExtensions();
        // Extensions come without a dot. The single arg fills each %1, so "txt" becomes
        // "(*.txt)=*.txt".
        for (int index = 0; index < extensions->GetCount(); ++index)
            result->Add(QStringLiteral("(*.%1)=*.%1").arg(extensions->GetItem(index)));
        return result;
    }
    QString GetDefaultExtension() const override
    {
        const TRef<IStrings> extensions = GetExtensions();
        // The first extension is the default, so the order of the list matters; an empty list
        // gives an empty string.
        return extensions->GetCount() > 0 ? extensions->GetItem(0) : QString();
    }

protected:
    ~TFakeFileStorageClassMixin() override = default;
};

// An importer whose loads a fake decides: the other operations keep
// nothing, and hours and blocks are the whole file.
class TFakePlaylistImporterBase : public TRefCounted, public virtual IPlaylistImporter
{
public:
    TRef<IStrings> GetWarnings() const override { return MakeRef<TStringsAdapter>(); }
    void SetItemLookup(IItemLookup*) override {}
    void SetFileImportTasks(TFileImportTasks) override {}
    void SetDefaultItemType(TPlaylistItemType) override {}
    void SetHourSplitMode(TPlaylistSplitMode) override {}
    void SetHourSplitParameter(const QString&) override {}
    void SetBlockSplitMode(TPlaylistSplitMode) override {}
    void SetBlockSplitParameter(const QString&) override {}
    void SetAudioFileFolder(const QString&) override {}
    void SetAudioFileExtension(const QString&) override {}
    // Both output parameters stay untouched, so a caller must not read them after this result.
    bool FilenameToSlot(const QString&, TPlaylistImportStyle, TDateTime&, int&) override { return false; }
    TRef<IPlaylist> LoadPlaylistHour(const QString& iFilename, int, IProgressIndicator* iProgress) override
    {
        // The hour is not passed on, so a derived fake sees one full load for each hour asked for.
        return LoadPlaylist(iFilename, iProgress);
    }
    TRef<IPlaylist> LoadPlaylistBlock(const QString& iFilename, int, int, IProgressIndicator* iProgress) override
    {
        return LoadPlaylist(iFilename, iProgress);
    }
    // Null: this importer offers no exporter unless a fake overrides the call.
    TRef<IPlaylistExporter> CreateExporter() override { return {}; }

protected:
    ~TFakePlaylistImporterBase() override = default;
};

class TFakeFileStorageClass final : public TFakeFactoryClass, public TFakeFileStorageClassMixin
{
public:
    // The creator returns null, so CreateInstance gives no object here; the class serves look-ups
    // by ID and extension.
    TFakeFileStorageClass(QString iClassID, QStringList iExtensions)
        : TFakeFactoryClass(std::move(iClassID), [](IInstanceData*) { return TRef<IInterface>(); })
        , fExtensions(std::move(iExtensions))
    {
    }

    TRef<IStrings> GetExtensions() const override { return MakeRef<TStringsAdapter>(fExtensions); }
    bool SupportsExtension(const QString& iExtension) const override
    {
        // Case is ignored but a dot is not: with "m3u" in the list, "M3U" matches and ".m3u" does
        // not.
        return fExtensions.contains(iExtension, Qt::CaseInsensitive);
    }

private:
    ~TFakeFileStorageClass() override = default;

    QStringList fExtensions;
};
