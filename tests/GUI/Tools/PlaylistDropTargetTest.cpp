#include "GUI/Tools/PlaylistDropTarget.h"

#include "Classes/Config/EnumerationTables.h"
#include "GUI/Controls/ListViewTestSupport.h"
#include "GUI/GUIEnumerationTables.h"
#include "Classes/Persistence/ClipboardAccess.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QUrl>

namespace {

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
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &iData, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&iControl, &enter);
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
        std::unique_ptr<QMimeData> data(CreateListDataObject(&fEnvironment.Instance(), view.DragToken(), source.Get()));
        EXPECT_TRUE(DropOn(panel, *data));
        EXPECT_EQ(dropped, QStringList{"b"});
        refuse = true;
        EXPECT_FALSE(DropOn(panel, *data));
        refuse = false;
        ReleaseDragDataObject();
    }
    EXPECT_EQ(TListTestEnvironment::TitlesOf(source.Get()), (QStringList{"a", "b"}));

    // The playlist format of another program.
    QMimeData foreign;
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

TEST_F(PlaylistDropTargetTest, LocalFilesAreOfferedByName)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("one.wav"));
    QFile(file).open(QIODevice::WriteOnly);
    QWidget panel;
    TPlaylistDropTarget target(&fEnvironment.Instance(), &panel);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(file)});
    const TPlaylistDropInfo info = target.InfoOf(&files, false);
    EXPECT_EQ(info.Files, QStringList{file});
    EXPECT_FALSE(info.Items);
    EXPECT_EQ(info.Source, nullptr);
}

} // namespace
