// Drag and drop between processes on an X server of the test's own: two
// programs with a playlist grid each and a third that drags files as a
// desktop does, driven by xdotool. Skipped where Xvfb or xdotool is missing.

#include "GUI/Support/X11DragTestSupport.h"
#include "Support/ExternalProcess.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

namespace {

using namespace X11DragTest;

using TGridProgram = TDragTestProgram;

class PlaybackTreeViewX11Test : public TX11DragTestBase
{
protected:
    PlaybackTreeViewX11Test()
        : TX11DragTestBase(QStringLiteral(KESTROVA_TEST_BUILD_DIR "/PlaybackTreeViewDragProgram"), {QStringLiteral("Xvfb"), QStringLiteral("xdotool")}, {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")})
    {
    }
};

TEST_F(PlaybackTreeViewX11Test, RowsAreCopiedToAnotherGridAndFilesLandOnAnUnderrunRow)
{
    TGridProgram& a = Start(0, QStringLiteral("a,b,c"));
    TGridProgram& b = Start(400, QStringLiteral("x,y"));
    const TRows rowsA = a.Rows();
    ASSERT_EQ(rowsA.Centres.size(), 3);

    // Two rows from A to the end of B: copied, A keeps its items.
    EXPECT_EQ(a.Ask("select 0 1"), QStringLiteral("OK"));
    Drag(rowsA.Centres[0], b.Rows().End, b);
    EXPECT_EQ(b.WaitForItems({"x", "y", "a", "b"}), (QStringList{"x", "y", "a", "b"}));
    EXPECT_EQ(a.Items(), (QStringList{"a", "b", "c"}));

    // Three files dropped on the underrun row above y go before y.
    EXPECT_EQ(b.Ask("underrun 1"), QStringLiteral("OK"));
    const TRows rowsB = b.Rows();
    ASSERT_EQ(rowsB.Centres.size(), 5);
    const QDir folder(fFolder.path());
    TGridProgram& files = Start(
        0, QStringLiteral("files:%1,%2,%3")
               .arg(folder.filePath("one.wav"), folder.filePath("two.wav"), folder.filePath("three.wav")));
    Drag(files.Rows().End, rowsB.Centres[1], b);
    EXPECT_EQ(b.WaitForItems({"x", "file", "file", "file", "y", "a", "b"}),
              (QStringList{"x", "file", "file", "file", "y", "a", "b"}));
}

} // namespace
