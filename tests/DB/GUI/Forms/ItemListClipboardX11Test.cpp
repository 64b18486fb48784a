// The library item list's clipboard on a real X server: what Copy offers to
// other processes (xclip), and a cut from folder A that another process
// hands back, pasted into folder B, moving the items (checked in SQL); and
// rows dragged by mouse (xdotool) into another process's drop window, and
// files another program's list drags over it; and items of the side panel's
// database tree dragged by mouse onto a playlist drop window, its own and
// another process's.

#include "GUI/Support/X11DragTestSupport.h"

#include <QDeadlineTimer>

#include <algorithm>

#include <gtest/gtest.h>

using namespace X11DragTest;

namespace {

class ItemListClipboardX11Test : public TX11DragTestBase
{
protected:
    ItemListClipboardX11Test()
        : TX11DragTestBase(QStringLiteral(KESTROVA_TEST_BUILD_DIR "/ItemListClipboardProgram"),
                           {QStringLiteral("Xvfb"), QStringLiteral("xclip"), QStringLiteral("xdotool")},
                           {QStringLiteral("a"), QStringLiteral("b")})
    {
    }

    static QStringList Targets()
    {
        const TProcessResult result = RunExternal(
            QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                      QStringLiteral("TARGETS"), QStringLiteral("-o")});
        return QString::fromUtf8(result.Output).split(u'\n', Qt::SkipEmptyParts);
    }
    // Asks until the program answers iExpected or the time is up; the last answer.
    static QString WaitForAnswer(TDragTestProgram& iProgram, const QByteArray& iCommand, const QString& iExpected)
    {
        QDeadlineTimer deadline(cTimeout);
        QString answer = iProgram.Ask(iCommand);
        while (answer != iExpected && !deadline.hasExpired()) {
            QThread::msleep(100);
            answer = iProgram.Ask(iCommand);
        }
        return answer;
    }
    // Polls until the clipboard offers iFormat or the time is up.
    static bool WaitForTarget(const QString& iFormat)
    {
        QDeadlineTimer deadline(cTimeout);
        while (!Targets().contains(iFormat)) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(100);
        }
        return true;
    }
};

TEST_F(ItemListClipboardX11Test, CopyOffersTheListsFormatBesideThePlaylistFormats)
{
    TDragTestProgram& list = Start(0, QString());
    const QString format = list.Ask("format").mid(7);
    ASSERT_TRUE(format.startsWith(QLatin1String("KestrovaDB_LibraryTreeView_"))) << format.toStdString();
    const QString copied = list.Ask("copy");
    ASSERT_TRUE(copied.startsWith(QLatin1String("COPIED "))) << copied.toStdString();
    const QStringList formats = copied.mid(7).split(u'|', Qt::SkipEmptyParts);
    ASSERT_TRUE(formats.contains(format));
    ASSERT_TRUE(std::any_of(formats.begin(), formats.end(),
                            [](const QString& f) { return f.startsWith(QLatin1String("application/x-kestrova-")); }))
        << copied.toStdString();
    ASSERT_TRUE(WaitForTarget(format));
    const QStringList targets = Targets();
    for (const QString& offered : formats)
        EXPECT_TRUE(targets.contains(offered)) << offered.toStdString() << " in " << targets.join(u' ').toStdString();
}

TEST_F(ItemListClipboardX11Test, ACutHandedBackByAnotherProcessMovesTheItemsIntoAnotherFolder)
{
    TDragTestProgram& list = Start(0, QString());
    const QString format = list.Ask("format").mid(7);
    const QString ids = list.Ask("ids").mid(6);
    ASSERT_EQ(ids.split(u'|').size(), 2);
    ASSERT_EQ(list.Ask("items A").mid(6), ids);
    ASSERT_EQ(list.Ask("cut"), QStringLiteral("CUT"));
    ASSERT_TRUE(WaitForTarget(format));
    const TProcessResult document = RunExternal(
        QStringLiteral("xclip"),
        {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), format, QStringLiteral("-o")});
    ASSERT_FALSE(document.Output.isEmpty()) << document.Errors.constData();

    // Another process owns the clipboard with the document from here on.
    EXPECT_EQ(list.Ask("clear"), QStringLiteral("CLEARED"));
    // Ends the owner however the test ends.
    struct TOwner
    {
        QProcess Process;
        ~TOwner()
        {
            Process.terminate();
            if (!Process.waitForFinished(cTimeout)) {
                Process.kill();
                Process.waitForFinished();
            }
        }
    } ownerGuard;
    QProcess& owner = ownerGuard.Process;
    owner.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                          QStringLiteral("clipboard"), QStringLiteral("-t"), format, QStringLiteral("-i")});
    ASSERT_TRUE(owner.waitForStarted(cTimeout));
    owner.write(document.Output);
    // Without an event loop here the bytes go out only while waited for.
    ASSERT_TRUE(owner.waitForBytesWritten(cTimeout));
    owner.closeWriteChannel();
    ASSERT_TRUE(WaitForTarget(format)) << "xclip " << (owner.state() == QProcess::Running ? "runs" : "ended") << ": "
                                       << owner.readAllStandardError().constData() << " offers "
                                       << Targets().join(u' ').toStdString();

    EXPECT_EQ(list.Ask("canpaste"), QStringLiteral("CANPASTE 0")) << "not back into A";
    EXPECT_EQ(list.Ask("show B"), QStringLiteral("ROWS 0"));
    EXPECT_EQ(list.Ask("canpaste"), QStringLiteral("CANPASTE 1"));
    EXPECT_EQ(list.Ask("paste"), QStringLiteral("PASTED"));
    EXPECT_EQ(list.Ask("items B").mid(6), ids);
    EXPECT_EQ(list.Ask("items A").mid(6), QString());
    EXPECT_EQ(list.Ask("show B"), QStringLiteral("ROWS 2"));
}

TEST_F(ItemListClipboardX11Test, FilesDraggedFromAnotherProgramReachTheListsFileDrop)
{
    TDragTestProgram& list = Start(0, QString());
    // A playlist of a.wav and b.wav in the test's folder, beside the list.
    fPrograms.push_back(std::make_unique<TDragTestProgram>(QStringLiteral(KESTROVA_GUI_TEST_BUILD_DIR "/ListDragDropProgram"),
                                                           fDisplay, 850, QStringLiteral("a,b"), fFolder.path()));
    TDragTestProgram& source = *fPrograms.back();
    ASSERT_TRUE(source.WaitReady());
    ASSERT_EQ(source.Ask("select 0 1"), QStringLiteral("OK"));
    const TRows rows = source.Rows();
    ASSERT_EQ(rows.Centres.size(), 2);
    const QPoint target = ParsePoint(list.Ask("centre").mid(6));
    ASSERT_FALSE(target.isNull());
    Drag(rows.Centres[0], target, list);
    const QString expected = QStringLiteral("DROPPED ") + QStringList{fFolder.filePath(QStringLiteral("a.wav")),
                                                                      fFolder.filePath(QStringLiteral("b.wav"))}
                                                              .join(u'|');
    EXPECT_EQ(WaitForAnswer(list, "dropped", expected), expected);
}

TEST_F(ItemListClipboardX11Test, RowsDraggedIntoAnotherProcessArriveAsAPlaylist)
{
    TDragTestProgram& source = Start(0, QString());
    TDragTestProgram& target = Start(520, QString());
    const TRows rows = source.Rows();
    ASSERT_EQ(rows.Centres.size(), 2);
    // Rows "A" and "B": the drag takes the selection, both rows.
    ASSERT_EQ(source.Ask("copy").left(6), QStringLiteral("COPIED")) << "selects every row";
    const QPoint drop = ParsePoint(target.Ask("target").mid(6));
    ASSERT_FALSE(drop.isNull());
    Drag(rows.Centres[0], drop, target);
    const QString expected = QStringLiteral("RECEIVED A|B");
    EXPECT_EQ(WaitForAnswer(target, "received", expected), expected);
}

TEST_F(ItemListClipboardX11Test, ItemsDragFromTheDatabaseTreeAsAPlaylist)
{
    TDragTestProgram& tree = Start(0, QStringLiteral("tree"));
    const TRows rows = tree.Rows();
    ASSERT_EQ(rows.Centres.size(), 2) << "the items A and B of folder A";
    const QPoint drop = ParsePoint(tree.Ask("target").mid(6));
    ASSERT_FALSE(drop.isNull());
    // A press on item B selects it alone: the drag carries B.
    Drag(rows.Centres[1], drop, tree);
    const QString expected = QStringLiteral("RECEIVED B");
    EXPECT_EQ(WaitForAnswer(tree, "received", expected), expected);
}

TEST_F(ItemListClipboardX11Test, ItemsOfTheDatabaseTreeDragIntoAnotherProcessAsAPlaylist)
{
    TDragTestProgram& tree = Start(0, QStringLiteral("tree"));
    // Its drop window lies below its list, clear of the tree program's windows.
    TDragTestProgram& other = Start(520, QString());
    const TRows rows = tree.Rows();
    ASSERT_EQ(rows.Centres.size(), 2);
    const QPoint drop = ParsePoint(other.Ask("target").mid(6));
    ASSERT_FALSE(drop.isNull());
    Drag(rows.Centres[0], drop, other);
    const QString expected = QStringLiteral("RECEIVED A");
    EXPECT_EQ(WaitForAnswer(other, "received", expected), expected);
    EXPECT_EQ(tree.Ask("received"), QStringLiteral("RECEIVED")) << "not its own window";
}

} // namespace
