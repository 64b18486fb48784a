// The grid's drops on a real X server: files dragged from another program
// onto a region row, and rows dragged between two grids, by xdotool.
// Skipped where Xvfb, xdotool or sox is missing.

#include "GUI/Support/X11DragTestSupport.h"
#include "Support/ExternalProcess.h"

#include <gtest/gtest.h>

namespace {

using namespace X11DragTest;

class TextPlaylistTreeViewX11Test : public TX11DragTestBase
{
protected:
    TextPlaylistTreeViewX11Test()
        : TX11DragTestBase(QStringLiteral(KESTROVA_TEST_BUILD_DIR "/TextGridDragProgram"),
                           {QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("sox")},
                           {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")})
    {
    }

    void SetUp() override
    {
        TX11DragTestBase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Real sound instead of the empty files.
        for (const char* name : {"one", "two", "three"}) {
            const TProcessResult made = RunExternal(
                QStringLiteral("sox"), {"-n", "-r", "8000", "-c", "1", fFolder.filePath(QString::fromLatin1(name) + ".wav"),
                                        "synth", "0.5", "sine", "440"});
            ASSERT_EQ(made.ExitCode, 0) << made.Errors.constData();
        }
    }

    static QPoint PointOf(const QString& iAnswer)
    {
        return ParsePoint(iAnswer.section(u' ', 1, 1));
    }
    static QStringList Content(TDragTestProgram& iGrid)
    {
        const QString answer = iGrid.Ask("content");
        return answer.mid(6).split(u'|', Qt::SkipEmptyParts);
    }
};

TEST_F(TextPlaylistTreeViewX11Test, FilesFromAnotherProgramJoinTheRegionTheyAreDroppedOn)
{
    TDragTestProgram& grid = Start(0, QStringLiteral("a,b"));
    TDragTestProgram& files = Start(500, QStringLiteral("files"));
    const QPoint region = PointOf(grid.Ask("region"));
    ASSERT_FALSE(region.isNull());
    Drag(files.Rows().End, region, grid);
    QDeadlineTimer deadline(cTimeout);
    QStringList content = Content(grid);
    while (content.size() < 3 && !deadline.hasExpired()) {
        QThread::msleep(100);
        content = Content(grid);
    }
    EXPECT_EQ(content, (QStringList{"one.wav", "two.wav", "three.wav"}));
    EXPECT_EQ(grid.Items(), (QStringList{"a", "b", "regions"})) << "nothing went to the top level";
}

TEST_F(TextPlaylistTreeViewX11Test, RowsMoveInsideAGridAndCopyBetweenGrids)
{
    TDragTestProgram& a = Start(0, QStringLiteral("a,b,c"));
    TDragTestProgram& b = Start(500, QStringLiteral("-"));

    // Inside a grid a plain drag moves, with Ctrl it copies.
    EXPECT_EQ(a.Ask("select 0"), QStringLiteral("OK"));
    Drag(a.Rows().Centres[0], a.Rows().Centres[2] + QPoint(0, 6), a);
    EXPECT_EQ(a.WaitForItems({"b", "c", "a", "regions"}), (QStringList{"b", "c", "a", "regions"}));
    EXPECT_EQ(a.Ask("select 0"), QStringLiteral("OK"));
    Drag(a.Rows().Centres[0], a.Rows().Centres[1] + QPoint(0, 6), a, true);
    EXPECT_EQ(a.WaitForItems({"b", "c", "b", "a", "regions"}), (QStringList{"b", "c", "b", "a", "regions"}));

    // To another grid: a copy, the source keeps its rows.
    EXPECT_EQ(a.Ask("select 3"), QStringLiteral("OK"));
    Drag(a.Rows().Centres[3], b.Rows().Centres[0] + QPoint(0, -6), b);
    EXPECT_EQ(b.WaitForItems({"a", "regions"}), (QStringList{"a", "regions"}));
    EXPECT_EQ(a.Items(), (QStringList{"b", "c", "b", "a", "regions"}));
}

} // namespace
