// The hour template editor on a real X server: new items come by mouse
// drags of the new-item buttons onto the grid (xdotool), and the template
// saved with OK reads back from the library with them.

#include "GUI/Support/X11DragTestSupport.h"

#include <gtest/gtest.h>

using namespace X11DragTest;

namespace {

class HourTemplateEditorX11Test : public TX11DragTestBase
{
protected:
    HourTemplateEditorX11Test()
        : TX11DragTestBase(QStringLiteral(KESTROVA_TEST_BUILD_DIR "/HourTemplateEditorProgram"),
                           {QStringLiteral("Xvfb"), QStringLiteral("xdotool")}, {})
    {
    }
};

TEST_F(HourTemplateEditorX11Test, DraggedButtonsAddItemsThatAreSaved)
{
    TDragTestProgram& editor = Start(0, QString());
    ASSERT_EQ(editor.Items(), (QStringList{QStringLiteral("StartOfHour"), QStringLiteral("EndOfHour")}));
    // A plain click adds nothing.
    const QPoint dummy = ParsePoint(editor.Ask("button Dummy").mid(6));
    ASSERT_FALSE(dummy.isNull());
    XDoTool({QStringLiteral("mousemove"), QString::number(dummy.x()), QString::number(dummy.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_EQ(editor.Items().size(), 2);

    // Dropped at the top of the end marker's row goes before it.
    const QPoint endTop = ParsePoint(editor.Ask("endtop").mid(6));
    ASSERT_FALSE(endTop.isNull());
    Drag(dummy, endTop, editor);
    const QStringList withDummy{QStringLiteral("StartOfHour"), QStringLiteral("Dummy"), QStringLiteral("EndOfHour")};
    ASSERT_EQ(editor.WaitForItems(withDummy), withDummy);

    // Dropped on the rows' end, below the last row.
    const QPoint music = ParsePoint(editor.Ask("button MusicBlock").mid(6));
    const QPoint blank = ParsePoint(editor.Ask("blank").mid(6));
    ASSERT_FALSE(blank.isNull()) << "the grid has room below its rows";
    Drag(music, blank, editor);
    const QStringList all = withDummy + QStringList{QStringLiteral("MusicBlock")};
    ASSERT_EQ(editor.WaitForItems(all), all);

    EXPECT_EQ(editor.Ask("save"), QStringLiteral("SAVED ") + all.join(u'|'));
}

} // namespace
