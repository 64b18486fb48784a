// The comment viewer on a real X server: a row dragged with xdotool from
// the playlist grid onto the viewer shows that item's comment (the test
// program is tests/Playout/Forms/Programs/CommentViewerProgram.cpp).

#include "GUI/Support/X11DragTestSupport.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>

namespace {

using namespace X11DragTest;

class CommentViewerX11Test : public TX11DragTestBase
{
protected:
    CommentViewerX11Test()
        : TX11DragTestBase(QStringLiteral(KESTROVA_TEST_BUILD_DIR "/CommentViewerProgram"),
                           {QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("sox")}, {})
    {
    }

    static QPoint At(TDragTestProgram& iProgram, const QByteArray& iCommand)
    {
        return ParsePoint(iProgram.Ask(iCommand).section(u' ', 1, 1));
    }
};

TEST_F(CommentViewerX11Test, ARowDraggedFromTheGridShowsItsComment)
{
    TDragTestProgram& program = Start(0, QStringLiteral("-"));
    ASSERT_EQ(program.Ask("text").trimmed(), QStringLiteral("TEXT"));
    Drag(At(program, "row 1"), At(program, "viewer"), program);
    QDeadlineTimer deadline(cTimeout);
    QString text = program.Ask("text");
    while (text != QLatin1String("TEXT Notes of the second song") && !deadline.hasExpired()) {
        QThread::msleep(100);
        text = program.Ask("text");
    }
    EXPECT_EQ(text, QStringLiteral("TEXT Notes of the second song"));
}

} // namespace
