#pragma once

// What the tests of the scheduler formats share: the storage environment
// with the scheduler module's classes, a lookup double with items "item N"
// under the IDs 1 to 3 and "CB 42", and a way to write a log.

#include "Classes/Objects/Module.h"
#include "Playlist/Importers/PlaylistImportProModule.h"
#include "Playlist/PlaylistStorageTestSupport.h"
#include "Support/TestFiles.h"

#include <gtest/gtest.h>

// Makes the factory's plain containers test containers that only hold a
// playlist, as the formats that put breaks or shows into containers need.
void AddTestContainers(TFactoryConstructors& ioConstructors);

class TSchedulerImportTest : public testing::Test
{
protected:
    explicit TSchedulerImportTest(const std::function<void(TFactoryConstructors&)>& iAmend = {})
        : fEnvironment(iAmend)
    {
        for (const TClass providedClass : PlaylistImportProClasses())
            ProvideClass(&fEnvironment.Factory(), providedClass, 0);
        for (const QString id : {"1", "2", "3", "CB 42"})
            fLookup->Add(id, fEnvironment.BreaksTitled({"item " + id})->GetItem(0));
    }

    TRef<IPlaylistImporter> Importer(const QString& iClassID)
    {
        const TRef<IPlaylistImporter> importer = fEnvironment.ImporterOf(iClassID);
        importer->SetItemLookup(fLookup.Get());
        return importer;
    }

    QString Write(const QString& iName, const QByteArray& iBytes)
    {
        const QString path = fEnvironment.Path(iName);
        WriteTestFile(path, iBytes);
        return path;
    }

    // The whole file, one hour (iBlock -1) or one block.
    TRef<IPlaylist> Load(const QString& iClassID, const QString& iFile, int iHour, int iBlock)
    {
        const TRef<IPlaylistImporter> importer = Importer(iClassID);
        if (iHour == -1 && iBlock == -1)
            return importer->LoadPlaylist(iFile, nullptr);
        if (iBlock == -1)
            return importer->LoadPlaylistHour(iFile, iHour, nullptr);
        return importer->LoadPlaylistBlock(iFile, iHour, iBlock, nullptr);
    }

    // Titles in order; error items as "!" and their message.
    static QStringList Titles(IPlaylist* iPlaylist)
    {
        QStringList result;
        for (int index = 0; index < iPlaylist->GetCount(); ++index) {
            const TRef<IPlaylistItem> item = iPlaylist->GetItem(index);
            result.append((Supports<IErrorPlaylistItem>(item) ? QStringLiteral("!") : QString()) + item->GetTitle());
        }
        return result;
    }

    static QString FilenameOf(IPlaylistItem* iItem)
    {
        const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(iItem);
        return file ? file->GetFilename() : QString();
    }

    TPlaylistStorageEnvironment fEnvironment;
    TRef<TFakeItemLookup> fLookup = MakeRef<TFakeItemLookup>();
};
