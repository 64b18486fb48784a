// The clock, LED clock and comment viewer panes: the clock follows the
// instance's time correction, the comment viewer shows the first dropped
// item's comment and takes its look from the skin only where the skin has
// one.

#include "GUI/Browsers/BrowserTestSupport.h"

#include "GUI/Browsers/ClockBrowserForm.h"
#include "GUI/Browsers/CommentViewerBrowserForm.h"
#include "GUI/Browsers/LEDClockBrowserForm.h"
#include "GUI/ScreenObjects/Clocks/LEDClock.h"
#include "GUI/Skins/SkinManager.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

// Drives three browser panes through the test instance that BrowserTest provides and checks what
// their widgets show. The clock test fixes the instance's time before the pane is built and then
// calls Tick by hand, so no real time has to pass. The comment viewer tests hand the pane a
// playlist made by Items as a drop, or write a skin with UseSkin before the pane is made.
class ClockPanesTest : public BrowserTest
{
protected:
    // Makes one dummy item per comment, in the given order; an empty list gives an empty playlist,
    // which stands for an empty drop.
    TRef<IPlaylist> Items(const QStringList& iComments)
    {
        const TRef<IPlaylist> list = fFactory->CreatePlaylist();
        for (const QString& comment : iComments) {
            const TRef<IPlaylistItem> item = fFactory->CreateDummyPlaylistItem();
            item->SetComment(comment);
            list->Add(item.Get());
        }
        return list;
    }
    void UseSkin(const QByteArray& iSkin)
    {
        // Written before the Reload, which has to find the new text on disk.
        fTest.WriteConfigFile(QStringLiteral("skin.ini"), iSkin);
        fEnvironment.fGUIModule->GetSkinManager()->Reload();
    }
};

TEST_F(ClockPanesTest, TheClockShowsTheInstanceTimeWithItsCorrection)
{
    Instance().SetClockFollowsCorrection(true);
    Instance().SetNow(TDateTime::Encode(TDateTimeParts{2030, 1, 2, 10, 20, 30, 0}));
    TClockBrowserForm pane(nullptr, QString(), nullptr, &Instance());
    EXPECT_EQ(pane.GetCaption(), QStringLiteral("Clock"));
    EXPECT_EQ(pane.GetImage(), biClock);
    EXPECT_EQ(pane.Timer()->interval(), 100);
    EXPECT_TRUE(pane.Timer()->isActive());
    EXPECT_EQ(pane.Format(), QLocale::system().timeFormat(QLocale::LongFormat));
    // Built with the system locale and the pane's own format, so the expected text fits whatever
    // locale the tests run under.
    EXPECT_EQ(pane.Label()->text(), QLocale::system().toString(QTime(10, 20, 30), pane.Format()));

    // Two hours and five seconds ahead.
    Instance().SetTimeCorrection((2 * 3600 + 5) / 86400.0);
    // The correction is a fraction of a day: 7205 seconds over 86400, which turns 10:20:30 into
    // 12:20:35. No event loop runs here, so the label changes only through this call.
    pane.Tick();
    EXPECT_EQ(pane.Label()->text(), QLocale::system().toString(QTime(12, 20, 35), pane.Format()));
}

TEST_F(ClockPanesTest, TheLEDClockPaneHoldsTheInstancesLEDClock)
{
    TLEDClockBrowserForm pane(nullptr, QStringLiteral("Studio"), nullptr, &Instance());
    EXPECT_EQ(pane.GetCaption(), QStringLiteral("Studio"));
    EXPECT_EQ(pane.ClassDescription(), QStringLiteral("LED Clock"));
    ASSERT_NE(pane.Clock(), nullptr);
    EXPECT_EQ(pane.Clock()->parentWidget(), &pane);
}

TEST_F(ClockPanesTest, ADropShowsTheFirstComment)
{
    TCommentViewerBrowserForm pane(nullptr, QString(), nullptr, &Instance());
    pane.show();
    ASSERT_NE(pane.DropTarget(), nullptr);
    EXPECT_TRUE(pane.Memo()->isReadOnly());
    // The cases share one pane and depend on their order: the empty drop expects the "first" that
    // the case before it left in the memo.
    const struct
    {
        const char* Name;
        QStringList Comments;
        QString Shown;
    } cases[] = {
        {"several items", {QStringLiteral("first"), QStringLiteral("second")}, QStringLiteral("first")},
        {"an empty drop changes nothing", {}, QStringLiteral("first")},
        {"an item without comment empties it", {QString(), QStringLiteral("other")}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TPlaylistDropInfo info;
        info.Items = Items(c.Comments);
        pane.HandleDrop(info);
        EXPECT_EQ(pane.Memo()->toPlainText(), c.Shown);
    }
}

TEST_F(ClockPanesTest, TheSkinSetsOnlyWhatItHas)
{
    // Reads the memo's look before and after show(), so each skin is compared with the defaults of
    // the very same pane.
    const auto shownLook = [&](const QByteArray& iSkin) {
        UseSkin(iSkin);
        auto pane = std::make_unique<TCommentViewerBrowserForm>(nullptr, QString(), nullptr, &Instance());
        const QFont before = pane->Memo()->font();
        const QColor base = pane->Memo()->palette().color(QPalette::Base);
        pane->show();
        return std::tuple{before, base, pane->Memo()->font(), pane->Memo()->palette().color(QPalette::Base)};
    };
    {
        // The colour stands in another section, so it must not reach the memo.
        const auto [before, base, font, background] = shownLook("[Browser]\nBackgroundColor=#102030\n");
        EXPECT_EQ(font, before);
        EXPECT_EQ(background, base);
    }
    {
        const auto [before, base, font, background] =
            shownLook("[CommentViewerBrowser]\nFontSize=31\nBackgroundColor=#102030\n");
        EXPECT_EQ(font.pointSize(), 31);
        // The section names a size but no family, so the family has to stay.
        EXPECT_EQ(font.family(), before.family());
        EXPECT_EQ(background, QColor(0x10, 0x20, 0x30));
    }
}

} // namespace
