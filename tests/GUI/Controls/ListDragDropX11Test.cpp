// Drag and drop and the clipboard between two processes on an X server of
// the test's own: real XDND drags made by xdotool, the clipboard read by
// xclip. Skipped where Xvfb, xdotool or xclip is missing.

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
#include <QUrl>

#include <functional>
#include <memory>

namespace {

using namespace X11DragTest;

using TListProgram = TDragTestProgram;

class ListDragDropX11Test : public TX11DragTestBase
{
protected:
    ListDragDropX11Test()
        : TX11DragTestBase(QStringLiteral(KESTROVA_TEST_BUILD_DIR "/ListDragDropProgram"), {QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("xclip")}, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
    {
    }
};

TEST_F(ListDragDropX11Test, ListsTravelBetweenProcessesAndInsideAView)
{
    TListProgram& a = Start(0, QStringLiteral("a,b,c"));
    TListProgram& b = Start(400, QStringLiteral("-"));
    const TRows rowsA = a.Rows();
    ASSERT_EQ(rowsA.Centres.size(), 3);

    // Two items from A to B: B loads copies from the XML, A keeps its items.
    EXPECT_EQ(a.Ask("select 0 1"), QStringLiteral("OK"));
    Drag(rowsA.Centres[0], b.Rows().End, b);
    EXPECT_EQ(b.WaitForItems({"a", "b"}), (QStringList{"a", "b"}));
    EXPECT_EQ(a.Items(), (QStringList{"a", "b", "c"}));

    // Inside A a plain drag moves, with Ctrl it copies.
    EXPECT_EQ(a.Ask("select 0"), QStringLiteral("OK"));
    Drag(rowsA.Centres[0], a.Rows().End, a);
    EXPECT_EQ(a.WaitForItems({"b", "c", "a"}), (QStringList{"b", "c", "a"}));
    EXPECT_EQ(a.Ask("select 0"), QStringLiteral("OK"));
    Drag(a.Rows().Centres[0], a.Rows().End, a, true);
    EXPECT_EQ(a.WaitForItems({"b", "c", "a", "b"}), (QStringList{"b", "c", "a", "b"}));
    EXPECT_EQ(b.Items(), (QStringList{"a", "b"}));
}

TEST_F(ListDragDropX11Test, ACopiedPlaylistOffersItsFormatsAndFilesToOtherPrograms)
{
    TListProgram& a = Start(0, QStringLiteral("a,b,c"));
    EXPECT_EQ(a.Ask("select 0 1 2"), QStringLiteral("OK"));
    EXPECT_EQ(a.Ask("copy"), QStringLiteral("OK"));

    // The program may not have handed the clipboard to the server yet.
    const auto readClipboard = [](const char* iTarget, const QByteArray& iExpected) {
        QDeadlineTimer deadline(cTimeout);
        TProcessResult result;
        do {
            result = RunExternal(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", iTarget, "-o"}, {}, cTimeout);
            if (result.ExitCode == 0 && result.Output.contains(iExpected))
                break;
            QThread::msleep(100);
        } while (!deadline.hasExpired());
        return result;
    };
    const TProcessResult targets = readClipboard("TARGETS", "text/uri-list");
    ASSERT_EQ(targets.ExitCode, 0) << targets.Errors.constData();
    const QStringList offered = QString::fromUtf8(targets.Output).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(offered.contains(QStringLiteral("application/x-kestrova-kestrova-playlist"))) << targets.Output.constData();
    EXPECT_TRUE(offered.contains(QStringLiteral("application/x-kestrova-kestrova-playlist-json")));
    EXPECT_TRUE(offered.contains(QStringLiteral("text/uri-list")));

    const TProcessResult files = readClipboard("text/uri-list", "c.wav");
    ASSERT_EQ(files.ExitCode, 0) << files.Errors.constData();
    QStringList names;
    for (const QString& line : QString::fromUtf8(files.Output).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        names.append(QUrl(line.trimmed()).toLocalFile());
    const QDir folder(fFolder.path());
    EXPECT_EQ(names, (QStringList{folder.filePath("a.wav"), folder.filePath("b.wav"), folder.filePath("c.wav")}));
}

} // namespace
