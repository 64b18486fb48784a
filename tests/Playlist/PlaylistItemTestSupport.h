#pragma once

// What item tests share: an instance with a real factory that knows the
// simple item kinds (and a fake action list), the enumeration tables the
// stored forms need, a recorder of the change messages an item posts, and
// short forms of the XML texts.

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/ObjectTestSupport.h"
#include "Foundation/SXMLDocument.h"
#include "Playlist/Fakes/FakeActionList.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QList>
#include <QString>

#include <memory>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& iText, std::ostream* oStream)
{
    *oStream << '"' << iText.toStdString() << '"';
}

class TItemTestEnvironment
{
public:
    TItemTestEnvironment()
    {
        BuildEnumerationTables();
        RegisterPlaylistItemEnumerations();
        InitializeSharedMessageDispatchers();
        fFactory = std::make_unique<TFactory>(&fInstance, FakeItemFactoryConstructors());
        fInstance.SetFactory(fFactory.get());
        RegisterPlaylistItemClasses(*fFactory);
    }
    ~TItemTestEnvironment()
    {
        fInstance.SetFactory(nullptr);
        fFactory.reset();
        FinalizeSharedMessageDispatchers();
    }
    TItemTestEnvironment(const TItemTestEnvironment&) = delete;
    TItemTestEnvironment& operator=(const TItemTestEnvironment&) = delete;

    TFakeInstanceData& Instance() { return fInstance; }
    TFactory& Factory() { return *fFactory; }

    TRef<IPlaylistItem> Create(const QString& iClassID)
    {
        return QueryForced<IPlaylistItem>(
            fFactory->CreateObjectByClassID(IPlaylistItem::InterfaceID(), iClassID));
    }
    TRef<IPlaylistItem> FromXML(const QString& iXML) { return fFactory->CreatePlaylistItemFromXMLString(iXML); }

private:
    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
};

// The element alone, without indentation or declaration.
inline QString ElementXML(const IPlaylistItem& iItem, quint32 iFilter = 0)
{
    const TRef<ISXMLDocument> document = CreateXMLDoc();
    return iItem.SaveAsXML(document.Get(), iFilter)->GetXML(false);
}

// Records the change messages of one item: Data[0] of each, in order.
class TChangeRecorder
{
public:
    TChangeRecorder(TFakeInstanceData& iInstance, IPlaylistItem& iItem)
        : fRecorder(iInstance.Dispatcher())
        , fItem(iItem)
    {
        fItem.AddObserver(fRecorder.Handle());
    }
    ~TChangeRecorder() { fItem.RemoveObserver(fRecorder.Handle()); }
    TChangeRecorder(const TChangeRecorder&) = delete;
    TChangeRecorder& operator=(const TChangeRecorder&) = delete;

    QList<quint32> Changes() const
    {
        QList<quint32> result;
        for (const TMessageRec& message : fRecorder.MessagesOf(MSG_PLAYLISTITEM_CHANGE))
            result.append(message.Data.value(0).toUInt());
        return result;
    }

private:
    TPostRecorder fRecorder;
    IPlaylistItem& fItem;
};
