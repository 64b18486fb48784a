/*
 * Tests the volume fader from its level arithmetic up to mouse input, painting and skins. The
 * geometry tests convert levels to pixel rows and back, and the mouse tests rely on the same rows
 * to aim their clicks. Levels set by code and by the user are kept apart, because only the latter
 * are reported through OnChange. The skin tests first start a GUI module on a written skin file
 * and create the fader after that.
 */
#include "GUI/Controls/VolumeFader.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Objects/ModuleList.h"
#include "GUI/Core/CoreGUIModule.h"
#include "GUI/GUITestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// A fader of 40 x 200 pixels: the travel runs from y 5 (top) to 195.
class VolumeFaderTest : public testing::Test
{
protected:
    // The fader is built on the test instance, so fTest has to be declared before it; it is then
    // also destroyed after it.
    VolumeFaderTest() : fFader(nullptr, &fTest.Instance()) { fFader.resize(40, 200); }

    TGUITestInstance fTest;
    TVolumeFader fFader;
};

TEST_F(VolumeFaderTest, LevelsAndPixelRowsFollowEachCurve)
{
    struct TRow
    {
        TFaderCurve Curve;
        float Level;
    };
    const TRow rows[] = {
        {fcDefault, 0.0f},     {fcDefault, -10.0f},     {fcDefault, -40.0f},    {fcDefault, -200.0f},
        {fcDHD, 10.0f},        {fcDHD, 0.0f},           {fcDHD, -20.0f},        {fcDHD, -200.0f},
        {fcRodecaster, 6.0f},  {fcRodecaster, 0.0f},    {fcRodecaster, -30.0f}, {fcRodecaster, -200.0f},
    };
    for (const TRow& row : rows) {
        const QString key = TEnum<TFaderCurve>::ToKey(row.Curve);
        TVolumeFaderSkin skin = TVolumeFaderSkin::CreateDefault();
        // The curve is chosen through its skin key and not set directly, so reading the key is
        // tested along with the arithmetic.
        skin.LoadSkin(*MakeRef<TConfigStringList>(QStringList{QStringLiteral("Curve=") + key}), QString());
        ASSERT_EQ(skin.Curve, row.Curve) << key.toStdString();
        TVolumeFader fader(nullptr, &fTest.Instance());
        fader.resize(40, 200);
        fader.Skin() = skin;
        const int y = fader.LevelToY(row.Level);
        // The travel is 195 - 5 = 190 pixels and rows count downwards: position 1 gives row 5,
        // position 0.5 row 100 and position 0 row 195.
        EXPECT_EQ(y, 195 - int(std::lround(FaderCurveLevelToPosition(row.Curve, row.Level) * 190.0f)))
            << key.toStdString() << " " << row.Level;
        // The row's level lies between those of its neighbours.
        const float level = fader.YToLevel(y);
        // Levels fall as rows grow. At either end the neighbouring row is clamped to the same
        // level, so equality must pass; the small margin absorbs float rounding.
        EXPECT_LE(level, fader.YToLevel(y - 1) + 1e-3f);
        EXPECT_GE(level, fader.YToLevel(y + 1) - 1e-3f);
        // Compared as positions on the travel and not in dB, because one pixel covers a different
        // number of dB along the curve. The round trip may be off by one pixel at most.
        EXPECT_NEAR(FaderCurveLevelToPosition(row.Curve, level), FaderCurveLevelToPosition(row.Curve, row.Level),
                    1.0f / 190.0f)
            << key.toStdString() << " " << row.Level;
    }
    EXPECT_EQ(fFader.YToLevel(-50), fFader.YToLevel(5)) << "beyond the top clamps to the top";
    EXPECT_EQ(fFader.YToLevel(500), fFader.YToLevel(195));
}

TEST_F(VolumeFaderTest, ClicksSetTheLevelAndOnlyTheUserFiresOnChange)
{
    QList<float> changes;
    fFader.OnChange = [&](QObject*, float iLevel) { changes.append(iLevel); };
    QTest::mouseClick(&fFader, Qt::LeftButton, {}, QPoint(20, 5));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0], 0.0f) << "the top of the default curve is 0 dB";
    EXPECT_EQ(fFader.toolTip(), QStringLiteral("0.0 dB"));

    QTest::mouseClick(&fFader, Qt::LeftButton, {}, QPoint(20, 195));
    ASSERT_EQ(changes.size(), 2);
    // The bottom row stands for silence, so any level at or below -200 is accepted; the hint then
    // reads "OFF" and not a number.
    EXPECT_LE(changes[1], -200.0f);
    EXPECT_EQ(fFader.toolTip(), QStringLiteral("OFF"));

    // The level and the hint both follow a change made by code, although the callback stays
    // silent.
    fFader.SetLevel(-6.0f);
    EXPECT_EQ(fFader.GetLevel(), -6.0f);
    EXPECT_EQ(fFader.toolTip(), QStringLiteral("-6.0 dB"));
    EXPECT_EQ(changes.size(), 2) << "a level set by code fires nothing";

    // While the user drags, the program's level waits.
    QTest::mousePress(&fFader, Qt::LeftButton, {}, QPoint(20, 100));
    ASSERT_TRUE(fFader.IsDragging());
    const float dragged = fFader.GetLevel();
    // Applying this level would pull the knob away from under the pointer, so it must have no
    // effect until the button is released.
    fFader.SetLevel(-30.0f);
    EXPECT_EQ(fFader.GetLevel(), dragged);
    QTest::mouseRelease(&fFader, Qt::LeftButton, {}, QPoint(20, 100));
    EXPECT_FALSE(fFader.IsDragging());
    // The level is set anew after the release; the test does not depend on what became of the one
    // sent during the drag.
    fFader.SetLevel(-30.0f);
    EXPECT_EQ(fFader.GetLevel(), -30.0f);
}

TEST_F(VolumeFaderTest, GrabbingTheKnobKeepsItsDistanceToThePointer)
{
    fFader.SetLevel(-10.0f);
    const int knob = fFader.LevelToY(-10.0f);
    // 3 pixels below the knob's centre: the knob does not jump.
    QTest::mousePress(&fFader, Qt::LeftButton, {}, QPoint(20, knob + 3));
    // The comparison is in pixel rows because the level may be rounded to its row; the next check
    // therefore allows half a dB.
    EXPECT_EQ(fFader.LevelToY(fFader.GetLevel()), knob);
    EXPECT_NEAR(fFader.GetLevel(), -10.0f, 0.5f);
    // The pointer is now 23 below the old centre. Less the 3 pixels at which the knob was grabbed,
    // the knob has moved by 20.
    QTest::mouseMove(&fFader, QPoint(20, knob + 23));
    EXPECT_EQ(fFader.LevelToY(fFader.GetLevel()), knob + 20);
    QTest::mouseRelease(&fFader, Qt::LeftButton, {}, QPoint(20, knob + 23));
}

TEST(VolumeFaderTextTest, HintTexts)
{
    // The rows surround the borders: -200 and below read "OFF" while -199.9 is still a number,
    // only positive levels get a sign, and -3.04 is rounded to one decimal.
    const std::pair<float, const char*> rows[] = {
        {-200.0f, "OFF"}, {-250.0f, "OFF"}, {0.0f, "0.0 dB"}, {1.5f, "+1.5 dB"}, {-3.04f, "-3.0 dB"}, {-199.9f, "-199.9 dB"}};
    for (const auto& [level, text] : rows)
        EXPECT_EQ(TVolumeFader::LevelText(level), QString::fromUtf8(text)) << level;
}

TEST_F(VolumeFaderTest, PaintsOnlyWithATravelAndOnlyForANewLevel)
{
    fFader.show();
    ASSERT_TRUE(ProcessEventsUntil([&] { return fFader.PaintCount() > 0; }));
    const int painted = fFader.PaintCount();
    fFader.SetLevel(fFader.GetLevel());
    // Gives a repaint that was wrongly requested the chance to run; without this the count could
    // not have changed yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(fFader.PaintCount(), painted) << "the same level repaints nothing";
    fFader.SetLevel(-3.0f);
    EXPECT_TRUE(ProcessEventsUntil([&] { return fFader.PaintCount() > painted; }));

    // No higher than its knob: nothing is drawn or computed.
    TVolumeFader low(nullptr, &fTest.Instance());
    // At 10 pixels the knob fills the whole height, so there is no row to convert. YToLevel then
    // answers with the current level, and a click leaves that level as it is.
    low.resize(40, 10);
    low.SetLevel(-3.0f);
    EXPECT_FALSE(low.HasTravel());
    EXPECT_EQ(low.YToLevel(0), -3.0f);
    // Grabbing renders the widget even though it was never shown, so a count of 0 proves that the
    // paint code was left early.
    const QImage image = low.grab().toImage();
    EXPECT_EQ(low.PaintCount(), 0);
    QTest::mouseClick(&low, Qt::LeftButton, {}, QPoint(20, 2));
    EXPECT_EQ(low.GetLevel(), -3.0f);
}

// The skin through the program's skin manager.
class VolumeFaderSkinTest : public testing::Test
{
protected:
    // The order matters: the skin file is written before the configuration is opened, and
    // configuration and module list are set on the instance before the module is initialized.
    // Faders that should see the skin are created after this call.
    void Start(const QByteArray& iSkin)
    {
        fTest.WriteConfigFile(QStringLiteral("skin.ini"), iSkin);
        fConfig = MakeRef<TIniFileConfiguration>(fTest.RootFolder() + QStringLiteral("config"));
        fTest.Instance().SetConfig(fConfig.Get());
        fModules = MakeRef<TModuleList>();
        fTest.Instance().SetModules(fModules.Get());
        fModule = MakeInstanceObject<TCoreGUIModule>(&fTest.Instance());
        fModules->Add(fModule.Get());
        fModule->Initialize();
    }
    ~VolumeFaderSkinTest() override
    {
        // The module is null if Start was never called. It is finalized while the configuration
        // and the module list are still set; only then are the instance's pointers cleared, before
        // the references below are released.
        if (fModule)
            fModule->Finalize();
        fTest.Instance().SetModules(nullptr);
        fTest.Instance().SetConfig(nullptr);
    }

    TGUITestInstance fTest;
    TRef<TIniFileConfiguration> fConfig;
    TRef<TModuleList> fModules;
    TRef<TCoreGUIModule> fModule;
};

TEST_F(VolumeFaderSkinTest, TheSkinChoosesTheCurveAndSizesWhichAreBounded)
{
    // The two sections disagree on purpose: the general one has a valid curve, while the owner's
    // has a new knob height, a width far out of range and an unknown curve.
    Start("[VolumeFader]\r\nCurve=DHD\r\nNotchWidth=2\r\n"
          "[CartPlayer]\r\nVolumeFaderKnobHeight=20\r\nVolumeFaderBarWidth=99999\r\nVolumeFaderCurve=nonsense\r\n");
    TVolumeFader fader(nullptr, &fTest.Instance());
    fader.resize(40, 200);
    EXPECT_EQ(fader.Skin().Curve, fcDHD);
    EXPECT_EQ(fader.Skin().Dimension(vfdNotchWidth), 2);
    EXPECT_EQ(fader.LevelToY(10.0f), fader.TravelTop()) << "the DHD curve reaches +10 dB at full travel";
    EXPECT_GT(fader.LevelToY(0.0f), fader.TravelTop() + 20) << "0 dB sits below the top";

    fader.AddSkinSection(QStringLiteral("CartPlayer"), QStringLiteral("VolumeFader"));
    // The travel starts half a knob below the upper edge, so a knob height of 20 moves it to row
    // 10.
    EXPECT_EQ(fader.TravelTop(), 10) << "the owner's section with its prefix comes last";
    EXPECT_EQ(fader.Skin().Dimension(vfdBarWidth), cMaxFaderDimension) << "bounded";
    EXPECT_EQ(fader.Skin().Curve, fcDHD) << "an unknown curve key keeps the curve";
    // Even the largest bar width allowed has to paint on a widget of only 40 pixels.
    EXPECT_NO_THROW(fader.grab());
}

} // namespace
