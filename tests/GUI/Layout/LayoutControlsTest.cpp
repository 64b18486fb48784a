/*
 * Registers plain widgets with TLayoutControls and checks where they end up: geometry, stacking,
 * visibility and parent. Registration is the moment the stored values take effect, so a test that
 * needs a layout.ini writes it first, then registers controls by section name and sends LAYOUT
 * command lines. A control without stored values is placed by its registration index. The
 * background picture is tested apart from this, by calling CreateLayoutBackground on the host
 * directly.
 */
#include "GUI/Layout/LayoutControls.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "GUI/GUITestSupport.h"
#include "GUI/Layout/DetachedScreenObjectContainerForm.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class LayoutControlsTest : public testing::Test
{
protected:
    LayoutControlsTest()
    {
        fConfig = MakeRef<TIniFileConfiguration>(fTest.RootFolder() + QStringLiteral("config"));
        fTest.Instance().SetConfig(fConfig.Get());
        fHost.resize(1000, 800);
    }
    // Clears the instance's config while fConfig still lives. Members are destroyed in reverse
    // order, so fConfig goes before fTest and the instance would keep a pointer to it.
    ~LayoutControlsTest() override { fTest.Instance().SetConfig(nullptr); }

    void WriteLayout(const QByteArray& iText)
    {
        fTest.WriteConfigFile(QStringLiteral("layout.ini"), iText);
        // Makes the configuration let go of its files, so the next read meets the new text and not
        // one held from before.
        fConfig->ReleaseAllFiles();
    }
    QWidget* NewControl()
    {
        auto* control = new QWidget(&fHost);
        control->show();
        return control;
    }

    TGUITestInstance fTest;
    TRef<TIniFileConfiguration> fConfig;
    QWidget fHost;
};

TEST_F(LayoutControlsTest, AControlWithoutSectionGoesToItsRegistrationPlace)
{
    WriteLayout("[Toolbar]\r\nLeft=0\r\nTop=0\r\nWidth=1000\r\nHeight=40\r\n");
    TLayoutControls controls(&fHost, &fTest.Instance());
    QWidget* toolbar = controls.RegisterControl(QStringLiteral("Toolbar"), {}, false, NewControl());
    controls.RegisterControl(QStringLiteral("Playlist0"), {}, false, NewControl());
    controls.RegisterControl(QStringLiteral("Player0_0"), {}, false, NewControl());
    QWidget* second = controls.RegisterControl(QStringLiteral("Player0_1"), {}, false, NewControl());
    EXPECT_EQ(toolbar->geometry(), QRect(0, 0, 1000, 40));
    // The registration index times 20 gives both coordinates: Player0_1 is the fourth control,
    // index 3, so 3 * 20 = 60. The size falls back to 200 x 100, and the index also serves as the
    // stacking number.
    EXPECT_EQ(second->geometry(), QRect(60, 60, 200, 100));
    EXPECT_EQ(controls.ZOrders().at(3).ZOrder, 3);
}

TEST_F(LayoutControlsTest, TheAlternativeIDsSectionBeatsTheNumberedOne)
{
    WriteLayout("[ScreenObject0]\r\nLeft=5\r\nTop=6\r\nWidth=70\r\nZOrder=9\r\n"
                "[Clock0]\r\nLeft=50\r\nTop=60\r\n");
    TLayoutControls controls(&fHost, &fTest.Instance());
    QWidget* clock = controls.RegisterControl(QStringLiteral("Clock0"), {QStringLiteral("ScreenObject0")}, false,
                                              NewControl());
    // Values are merged key by key. Left and Top of [Clock0] win over the 5 and 6 of
    // [ScreenObject0], Width 70 and ZOrder 9 come from [ScreenObject0], and Height, stored in
    // neither, stays at 100.
    EXPECT_EQ(clock->geometry(), QRect(50, 60, 70, 100));
    EXPECT_EQ(controls.ZOrders().at(0).ZOrder, 9);
}

TEST_F(LayoutControlsTest, CommandsAddressControlsByTheirExactName)
{
    TLayoutControls controls(&fHost, &fTest.Instance());
    QWidget* playlist = controls.RegisterControl(QStringLiteral("Playlist0"), {}, false, NewControl());
    // The order of the rows matters, as each starts from the geometry the one before left.
    // playlist0 and Playlist1 match no control, yet the command still counts as executed.
    const struct
    {
        const char* Command;
        QRect Expected;
        bool Visible;
    } rows[] = {
        {"LAYOUT MOVE Playlist0 10 20", QRect(10, 20, 200, 100), true},
        {"LAYOUT MOVE playlist0 30 40", QRect(10, 20, 200, 100), true},
        {"LAYOUT RESIZE Playlist0 300 400", QRect(10, 20, 300, 400), true},
        {"LAYOUT SET Playlist0 1 2 3 4", QRect(1, 2, 3, 4), true},
        {"LAYOUT SET Playlist1 9 9 9 9", QRect(1, 2, 3, 4), true},
        {"LAYOUT HIDE Playlist0", QRect(1, 2, 3, 4), false},
        {"LAYOUT SHOW Playlist0", QRect(1, 2, 3, 4), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Command);
        EXPECT_TRUE(controls.ExecuteCommand(QString::fromLatin1(row.Command)));
        EXPECT_EQ(playlist->geometry(), row.Expected);
        // The host is never shown in this test, so isVisible() would be false for each row;
        // isHidden() reflects the control's own state.
        EXPECT_EQ(!playlist->isHidden(), row.Visible);
    }
    EXPECT_FALSE(controls.ExecuteCommand(QStringLiteral("PLAYLIST 1 NEXT")));
}

TEST_F(LayoutControlsTest, TheHigherStackingNumberLiesOnTop)
{
    WriteLayout("[A]\r\nLeft=0\r\nTop=0\r\nWidth=100\r\nHeight=100\r\nZOrder=5\r\n"
                "[B]\r\nLeft=50\r\nTop=50\r\nWidth=100\r\nHeight=100\r\nZOrder=1\r\n"
                "[C]\r\nLeft=25\r\nTop=25\r\nWidth=100\r\nHeight=100\r\nZOrder=3\r\n");
    fHost.show();
    TLayoutControls controls(&fHost, &fTest.Instance());
    QWidget* a = controls.RegisterControl(QStringLiteral("A"), {}, false, NewControl());
    QWidget* b = controls.RegisterControl(QStringLiteral("B"), {}, false, NewControl());
    QWidget* c = controls.RegisterControl(QStringLiteral("C"), {}, false, NewControl());
    controls.ApplyStackingOrder();
    // Children are stacked in list order, the last one on top.
    const QObjectList children = fHost.children();
    EXPECT_LT(children.indexOf(b), children.indexOf(c));
    EXPECT_LT(children.indexOf(c), children.indexOf(a));
    // On both axes A covers 0 to 99, B 50 to 149 and C 25 to 124. Point 60 lies in all three, so A
    // (5) wins; 110 is outside A, so C (3) must cover B (1).
    EXPECT_EQ(fHost.childAt(60, 60), a);
    EXPECT_EQ(fHost.childAt(110, 110), c);

    controls.ExecuteCommand(QStringLiteral("LAYOUT BRINGTOFRONT B"));
    EXPECT_EQ(fHost.childAt(60, 60), b);
}

TEST_F(LayoutControlsTest, SendingToBackKeepsTheBackgroundLowest)
{
    fHost.show();
    auto* background = NewControl();
    background->setGeometry(fHost.rect());
    TLayoutControls controls(&fHost, &fTest.Instance());
    controls.SetBackground(background);
    QWidget* a = controls.RegisterControl(QStringLiteral("A"), {}, false, NewControl());
    // The background fills the host, so if A went below it, childAt(10, 10) would return the
    // background.
    controls.ExecuteCommand(QStringLiteral("LAYOUT SENDTOBACK A"));
    EXPECT_EQ(fHost.childAt(10, 10), a);
}

TEST_F(LayoutControlsTest, APresetMovesEveryControlItNamesAndOnlyAPlainNameIsAFile)
{
    TLayoutControls controls(&fHost, &fTest.Instance());
    QWidget* a = controls.RegisterControl(QStringLiteral("A"), {}, false, NewControl());
    QWidget* b = controls.RegisterControl(QStringLiteral("B"), {}, false, NewControl());
    fTest.WriteConfigFile(QStringLiteral("layout-Evening.ini"),
                          "[A]\r\nLeft=7\r\nTop=8\r\nWidth=9\r\nHeight=10\r\nDetached=on\r\n");
    // A preset name that would leave the configuration folder reads nothing.
    WriteFileBytes(fTest.RootFolder() + QStringLiteral("layout-x.ini"), "[B]\r\nLeft=99\r\n");

    controls.ExecuteCommand(QStringLiteral("LAYOUT PRESET ../layout-x"));
    controls.ExecuteCommand(QStringLiteral("LAYOUT PRESET missing"));
    EXPECT_EQ(b->geometry(), QRect(20, 20, 200, 100));

    controls.ExecuteCommand(QStringLiteral("LAYOUT PRESET Evening"));
    EXPECT_EQ(a->geometry(), QRect(7, 8, 9, 10));
    EXPECT_EQ(b->geometry(), QRect(20, 20, 200, 100));
    // The preset says Detached=on, yet A stays a child of the host: this preset load changes its
    // geometry without detaching it.
    EXPECT_EQ(a->parentWidget(), &fHost);
}

TEST_F(LayoutControlsTest, ADetachedControlMovesIntoAContainerWindow)
{
    WriteLayout("[Clock0]\r\nDetached=on\r\nLeft=100\r\nTop=110\r\nWidth=120\r\nHeight=130\r\n");
    TLayoutControls controls(&fHost, &fTest.Instance());
    QWidget* clock = NewControl();
    // For a detached control the returned widget is the container window, which from then on
    // carries position and size.
    QWidget* placed = controls.RegisterControl(QStringLiteral("Clock0"), {}, false, clock);
    ASSERT_NE(placed, clock);
    EXPECT_NE(dynamic_cast<TDetachedScreenObjectContainerForm*>(placed), nullptr);
    EXPECT_EQ(clock->parentWidget(), placed);
    EXPECT_TRUE(placed->isWindow());
    EXPECT_EQ(placed->size(), QSize(120, 130));
    EXPECT_TRUE(placed->isVisible());
}

} // namespace

#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

namespace {

QByteArray PngOf(int iWidth, int iHeight)
{
    QImage image(iWidth, iHeight, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(LayoutControlsTest, TheBackgroundPictureIsReadWithinTheCapsAndStaysLowest)
{
    // A visible widget gets its resize event at once, a hidden one not before it is shown, so the
    // host is shown before it is resized below.
    fHost.show();
    const QString folder = fTest.RootFolder() + QStringLiteral("config");
    fTest.WriteConfigFile(QStringLiteral("back.png"), PngOf(40, 30));
    QWidget* control = NewControl();
    QWidget* background = CreateLayoutBackground(&fHost, QStringLiteral("back.png"), folder);
    EXPECT_EQ(fHost.children().indexOf(background), 0);
    EXPECT_EQ(background->geometry(), fHost.rect());
    fHost.resize(700, 600);
    EXPECT_EQ(background->size(), QSize(700, 600));
    EXPECT_NE(fHost.children().indexOf(control), 0);

    // A header that claims more pixels than the cap is not decoded.
    QByteArray huge = PngOf(1, 1);
    // A PNG holds width and height as big-endian 32-bit numbers at bytes 16 and 20, behind the
    // signature and the first chunk's length and type. The tiny file now claims 20000 * 20000 =
    // 400 million pixels.
    qToBigEndian<quint32>(20000, huge.data() + 16);
    qToBigEndian<quint32>(20000, huge.data() + 20);
    fTest.WriteConfigFile(QStringLiteral("huge.png"), huge);
    EXPECT_THROW(CreateLayoutBackground(&fHost, QStringLiteral("huge.png"), folder), Exception);
    fTest.WriteConfigFile(QStringLiteral("text.png"), "[Toolbar]\r\nLeft=1\r\n");
    EXPECT_THROW(CreateLayoutBackground(&fHost, QStringLiteral("text.png"), folder), Exception);
    EXPECT_THROW(CreateLayoutBackground(&fHost, QStringLiteral("missing.png"), folder), Exception);
}

} // namespace
