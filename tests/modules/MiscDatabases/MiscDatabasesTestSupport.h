#pragma once

// What the tests of the other programs' databases share: an instance with
// a factory of the real playlist items and playlists, and iTunes library
// files written by Python's plistlib.

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& iText, std::ostream* oStream)
{
    *oStream << '"' << iText.toStdString() << '"';
}

inline void PrintTo(const QStringList& iTexts, std::ostream* oStream)
{
    *oStream << '[' << iTexts.join(QStringLiteral(" | ")).toStdString() << ']';
}

class TMiscDatabasesEnvironment
{
public:
    TMiscDatabasesEnvironment()
    {
        BuildEnumerationTables();
        RegisterPlaylistItemEnumerations();
        InitializeSharedMessageDispatchers();
        TFactoryConstructors constructors;
        AddPlaylistItemConstructors(constructors);
        AddPlaylistConstructors(constructors);
        fFactory = std::make_unique<TFactory>(&fInstance, std::move(constructors));
        fInstance.SetFactory(fFactory.get());
        RegisterPlaylistItemClasses(*fFactory);
    }
    ~TMiscDatabasesEnvironment()
    {
        fInstance.SetFactory(nullptr);
        fFactory.reset();
        FinalizeSharedMessageDispatchers();
    }
    TMiscDatabasesEnvironment(const TMiscDatabasesEnvironment&) = delete;
    TMiscDatabasesEnvironment& operator=(const TMiscDatabasesEnvironment&) = delete;

    TFakeInstanceData& Instance() { return fInstance; }

private:
    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
};

// Writes the Python expression iLibrary (a dict; the module unicodedata is
// imported) to iFile with plistlib.
inline void WritePlist(const QString& iFile, const QString& iLibrary)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import plistlib, sys, unicodedata\n"
                                 "with open(sys.argv[1], 'wb') as f:\n"
                                 "    plistlib.dump(%1, f)\n")
                      .arg(iLibrary),
                  iFile});
    ASSERT_TRUE(python.waitForFinished(60000)) << "python3 did not finish";
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

// The file of a file item; empty for any other item.
inline QString FileOf(IPlaylistItem* iItem)
{
    const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(iItem);
    return file ? file->GetFilename() : QString();
}

// "title|artist|duration" of every entry.
inline QStringList Entries(const IPlaylist* iPlaylist)
{
    QStringList result;
    for (int i = 0; i < iPlaylist->GetCount(); ++i) {
        const TRef<IPlaylistItem> item = iPlaylist->GetItem(i);
        result.append(QStringLiteral("%1|%2|%3").arg(item->GetTitle(), item->GetArtist()).arg(item->GetDuration()));
    }
    return result;
}
