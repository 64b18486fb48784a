/*
 * Supplies the list view and drag-and-drop tests with playlists whose items are cheap to create
 * and easy to compare by title. An environment object joins a fake instance to a factory; tests
 * build playlists through it and read them back as plain title lists. The view class turns a
 * node's item into its title and records whether the drag now over it was accepted. The
 * environment has to outlive the playlists and views made from it, as they work with its instance
 * and factory.
 */
#pragma once

// Playlists of fake items for the list view and drag-and-drop tests: an
// instance with the real playlists, the fake items registered by class ID
// (so lists load them from XML and JSON), and a view that shows titles.

#include "Classes/Fakes/FakeFactoryClass.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/Fakes/RealPlaylists.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/InstanceObject.h"
#include "GUI/Controls/BaseListTreeView.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QString>
#include <QStringList>

#include <memory>

class TListTestEnvironment
{
public:
    // The factory is built on the instance and then handed back to it, so code that only has the
    // instance can still create objects. Both fake classes are registered under the same interface
    // ID and are told apart by their class names, "FakeItem" and "FakeFile".
    TListTestEnvironment()
    {
        fFactory = std::make_unique<TFactory>(&fInstance, RealPlaylistConstructors());
        fInstance.SetFactory(fFactory.get());
        fFactory->RegisterClass(IPlaylistItem::InterfaceID(),
                                MakeRef<TFakeFactoryClass>(QStringLiteral("FakeItem"),
                                                           [](IInstanceData* iInstance) -> TRef<IInterface> {
                                                               return MakeInstanceObject<TFakePlaylistItem>(iInstance);
                                                           }),
                                0);
        fFactory->RegisterClass(IPlaylistItem::InterfaceID(),
                                MakeRef<TFakeFactoryClass>(QStringLiteral("FakeFile"),
                                                           [](IInstanceData* iInstance) -> TRef<IInterface> {
                                                               return MakeInstanceObject<TFakeFilePlaylistItem>(iInstance);
                                                           }),
                                0);
    }
    // Runs before the members are destroyed, so the instance never holds a pointer to a factory
    // that is already gone.
    ~TListTestEnvironment() { fInstance.SetFactory(nullptr); }

    TFakeInstanceData& Instance() { return fInstance; }
    TFactory& Factory() { return *fFactory; }

    // Items titled by iTitles; with a folder, file items of "<title>.wav" in it.
    TRef<IPlaylist> PlaylistOf(const QStringList& iTitles, const QString& iFolder = QString())
    {
        const TRef<IPlaylist> playlist = fFactory->CreatePlaylist();
        for (const QString& title : iTitles)
            playlist->Add(NewItem(title, iFolder).Get());
        return playlist;
    }
    // An empty folder gives a dummy item without a file. Otherwise the path is joined from its
    // parts: title "a" in folder "/tmp/x" becomes "/tmp/x/a.wav". The title is set in both cases,
    // so the two kinds compare alike.
    TRef<IPlaylistItem> NewItem(const QString& iTitle, const QString& iFolder = QString())
    {
        TRef<IPlaylistItem> item;
        if (iFolder.isEmpty()) {
            item = fFactory->CreateDummyPlaylistItem();
        } else {
            const TRef<TFakeFilePlaylistItem> file = MakeInstanceObject<TFakeFilePlaylistItem>(&fInstance);
            file->SetFilename(iFolder + u'/' + iTitle + QStringLiteral(".wav"));
            item = file;
        }
        item->SetTitle(iTitle);
        return item;
    }

    // Keeps list order and duplicates. The forced query means that each entry is expected to be a
    // playlist item.
    static QStringList TitlesOf(const IBaseList* iList)
    {
        QStringList result;
        for (int index = 0; index < iList->GetCount(); ++index)
            result.append(QueryForced<IPlaylistItem>(iList->GetListItem(index).Get())->GetTitle());
        return result;
    }

private:
    // Members are destroyed in reverse order: the factory goes first, then the instance it was
    // built on, and the playlist runtime last.
    TRealPlaylistRuntime fRuntime;
    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
};

// Shows each item's title.
class TTitleListTreeView : public TSerializableListTreeView
{
public:
    using TSerializableListTreeView::TSerializableListTreeView;

    QString GetCellText(const TListTreeNode& iNode, int iColumn) const override
    {
        if (iColumn != 0)
            return {};
        // Unlike the forced query in TitlesOf, an item without this interface is allowed here and
        // shows an empty cell.
        const TRef<IPlaylistItem> item = Query<IPlaylistItem>(iNode.Item.Get());
        return item ? item->GetTitle() : QString();
    }
    using TSerializableListTreeView::SelectedNodes;

    // Whether a drag that the view would take is over it now.
    bool Hovered() const { return fHovered; }

protected:
    void dragMoveEvent(QDragMoveEvent* iEvent) override
    {
        // The base class decides first; only after that does isAccepted() hold the view's answer
        // for this position. A move over a place that refuses the drag clears the flag again.
        TSerializableListTreeView::dragMoveEvent(iEvent);
        fHovered = iEvent->isAccepted();
    }
    void dragLeaveEvent(QDragLeaveEvent* iEvent) override
    {
        TSerializableListTreeView::dragLeaveEvent(iEvent);
        fHovered = false;
    }
    void dropEvent(QDropEvent* iEvent) override
    {
        // A drop ends the drag without a leave event, so the flag is cleared here too, before the
        // base class changes the list.
        fHovered = false;
        TSerializableListTreeView::dropEvent(iEvent);
    }

private:
    bool fHovered = false;
};
