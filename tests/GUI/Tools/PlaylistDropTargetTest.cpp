/*
 * Checks how a playlist drop target turns dragged data into playlist items. Drag events are sent
 * straight to a plain widget; its target reads the data, lets the OnCanDrop callback refuse it and
 * hands the items to OnDrop. The data comes from a list view of this process, from playlist XML or
 * from local files, and what arrives is a copy that leaves the source list as it was.
 */
#include "GUI/Tools/PlaylistDropTarget.h"

#include "Classes/Config/EnumerationTables.h"
#include "GUI/Controls/ListViewTestSupport.h"
#include "GUI/GUIEnumerationTables.h"
#include "Classes/Persistence/ClipboardAccess.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// DropOn plays a whole drag for the plain cases; a test that needs certain keys, buttons or
// actions builds its own events.
class PlaylistDropTargetTest : public testing::Test
{
protected:
    PlaylistDropTargetTest()
    {
        BuildEnumerationTables();
        RegisterGUIEnumerationTables();
    }

    // Sends a drag entering and a drop of iData; whether the drop was taken.
    bool DropOn(QWidget& iControl, const QMimeData& iData)
    {
        // Both events point at iData without owning it, so it has to live until the call returns.
        // Copy and move are both on offer, which gives the check for Qt::CopyAction below its
        // meaning.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &iData, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&iControl, &enter);
        // Qt sends no drop to a widget that refused the drag on entering, so the helper stops here
        // too.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &iData, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&iControl, &drop);
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
        return drop.isAccepted();
    }

    TListTestEnvironment fEnvironment;
};

TEST_F(PlaylistDropTargetTest, ItemsFromViewsOtherProgramsAndLocalFilesArriveAsCopies)
{
    QWidget panel;
    TPlaylistDropTarget target(&fEnvironment.Instance(), &panel);
    QStringList dropped;
    bool refuse = false;
    // The target accepts unless the callback clears ioAccept, so leaving it alone means yes.
    target.SetOnCanDrop([&](QWidget* iSender, const TPlaylistDropInfo&, bool& ioAccept) {
        EXPECT_EQ(iSender, &panel);
        if (refuse)
            ioAccept = false;
    });
    target.SetOnDrop([&](QWidget*, const TPlaylistDropInfo& iInfo) {
        dropped = TListTestEnvironment::TitlesOf(iInfo.Items.Get());
    });

    // From a view of this process.
    const TRef<IPlaylist> source = fEnvironment.PlaylistOf({"a", "b"});
    TTitleListTreeView view(nullptr, &fEnvironment.Instance());
    view.SetList(source.Get());
    view.selectionModel()->select(view.Model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    {
        // Row 1 is "b". The token leads back to the view, whose selection decides what arrives:
        // source holds two items, yet one is dropped.
        std::unique_ptr<QMimeData> data(CreateListDataObject(&fEnvironment.Instance(), view.DragToken(), source.Get()));
        EXPECT_TRUE(DropOn(panel, *data));
        EXPECT_EQ(dropped, QStringList{"b"});
        refuse = true;
        EXPECT_FALSE(DropOn(panel, *data));
        refuse = false;
        ReleaseDragDataObject();
    }
    // A move would have taken "b" out of the source.
    EXPECT_EQ(TListTestEnvironment::TitlesOf(source.Get()), (QStringList{"a", "b"}));

    // The playlist format of another program.
    QMimeData foreign;
    // There is no drag token in this data, so the items have to be rebuilt from the XML alone.
    foreign.setData(ListXMLFormat(source.Get()), StringToGlobalMemory(fEnvironment.PlaylistOf({"c"})->GetXML(true)));
    EXPECT_TRUE(DropOn(panel, foreign));
    EXPECT_EQ(dropped, QStringList{"c"});

    // Plain text and remote files are nothing to drop.
    QMimeData other;
    other.setText(QStringLiteral("hello"));
    other.setUrls({QUrl(QStringLiteral("http://example.org/a.mp3"))});
    EXPECT_FALSE(DropOn(panel, other));
    view.SetList(nullptr);
}

TEST_F(PlaylistDropTargetTest, FilesAndFoldersAreReadAgainOnTheDropAndOnlyAudioCounts)
{
    // The files made below are empty, so it is the registered extension and not the content that
    // makes a file count as audio.
    fEnvironment.Factory().RegisterAudioFileExtension(QStringLiteral("wav"));
    QTemporaryDir folder;
    const auto touch = [&](const QString& iName) {
        const QString path = folder.filePath(iName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    };
    const QString one = touch(QStringLiteral("one.wav"));
    const QString notes = touch(QStringLiteral("notes.txt"));
    // QFile creates no folders, so this one has to exist before files are made in it.
    QDir(folder.path()).mkdir(QStringLiteral("more"));
    touch(QStringLiteral("more/two.wav"));
    touch(QStringLiteral("more/three.wav"));

    QWidget panel;
    TPlaylistDropTarget target(&fEnvironment.Instance(), &panel);
    QList<TRef<IPlaylist>> offered;
    Qt::KeyboardModifiers keys;
    Qt::MouseButtons buttons;
    // Keeping a reference to the offered items holds their memory, so the playlist made on the
    // drop cannot get the same address by chance. The comparison of the two pointers further down
    // rests on this.
    target.SetOnCanDrop([&](QWidget*, const TPlaylistDropInfo& iInfo, bool&) {
        offered << iInfo.Items;
        keys = iInfo.Modifiers;
        buttons = iInfo.Buttons;
    });
    TRef<IPlaylist> dropped;
    int drops = 0;
    target.SetOnDrop([&](QWidget*, const TPlaylistDropInfo& iInfo) {
        ++drops;
        dropped = iInfo.Items;
        EXPECT_EQ(iInfo.SourceType, stFiles);
    });

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(one), QUrl::fromLocalFile(notes), QUrl::fromLocalFile(folder.filePath("more"))});
    const TPlaylistDropInfo info = target.InfoOf(&files, false);
    EXPECT_EQ(info.SourceType, stFiles);
    ASSERT_TRUE(info.Items);
    EXPECT_EQ(info.Items->GetCount(), 3) << "one file and the folder's two; the text file is no item";

    // Ctrl, Shift and the buttons reach the owner and change nothing else.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton | Qt::RightButton,
                          Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::sendEvent(&panel, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    // Checked before the drop is sent: OnCanDrop overwrites keys and buttons when it is called,
    // and the drop carries other values.
    EXPECT_TRUE(keys.testFlag(Qt::ControlModifier) && keys.testFlag(Qt::ShiftModifier));
    EXPECT_EQ(buttons, Qt::LeftButton | Qt::RightButton);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_EQ(drops, 1);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->GetCount(), 3);
    ASSERT_FALSE(offered.isEmpty());
    EXPECT_NE(dropped.Get(), offered.last().Get()) << "the drop makes the items again, with the import tasks";

    // Only files the factory does not take: nothing to drop, no OnDrop.
    QMimeData text;
    text.setUrls({QUrl::fromLocalFile(notes)});
    // DropOn already ends at the refused entry, and drops still counts the one drop from above.
    EXPECT_FALSE(DropOn(panel, text));
    EXPECT_EQ(drops, 1);

    // A source that only moves is refused.
    QDragEnterEvent moveOnly(QPoint(5, 5), Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
    // The same files were accepted above with copy and move on offer, so the missing copy action
    // is what refuses them here.
    QCoreApplication::sendEvent(&panel, &moveOnly);
    EXPECT_FALSE(moveOnly.isAccepted());

    // A playlist that does not read falls through to the files beside it.
    QMimeData broken;
    // An empty playlist is enough to get the name of the format. The data is then found under that
    // name, but its cut-off XML cannot be read.
    broken.setData(ListXMLFormat(fEnvironment.PlaylistOf({}).Get()), StringToGlobalMemory(QStringLiteral("<no")));
    broken.setUrls({QUrl::fromLocalFile(one)});
    const TPlaylistDropInfo fallback = target.InfoOf(&broken, false);
    // The unreadable playlist must neither raise nor leave the info empty: one.wav alone makes the
    // single item.
    EXPECT_EQ(fallback.SourceType, stFiles);
    ASSERT_TRUE(fallback.Items);
    EXPECT_EQ(fallback.Items->GetCount(), 1);
}

} // namespace
