#include "GUI/Windows/BaseInstanceForm.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "GUI/GUITestSupport.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

class TMultiScreenForm : public TBaseInstanceForm
{
    KV_CLASS(TMultiScreenForm, TBaseInstanceForm)

public:
    using TBaseInstanceForm::TBaseInstanceForm;
};

KV_DEFINE_CLASS(TMultiScreenForm, [](TClassInfoBuilder<TMultiScreenForm>& b) {
    b.Attribute(PreferencesSectionAttribute(QStringLiteral("MultiScreenForm")));
})

namespace {

// Runs where the platform gives two screens side by side (the ctest entry
// GUITests.MultiScreenPositions); skipped on one screen.
class MultiScreenPositionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::screens().size() < 2)
            GTEST_SKIP() << "needs two screens";
        fConfig = MakeRef<TIniFileConfiguration>(fTest.RootFolder() + QStringLiteral("config"));
        fTest.Instance().SetConfig(fConfig.Get());
    }
    void TearDown() override { fTest.Instance().SetConfig(nullptr); }

    void Save(const QRect& iRect, bool iMaximized)
    {
        const QString section = QStringLiteral("MultiScreenForm");
        const QString category = QStringLiteral("position");
        fConfig->WriteInteger(category, section, QStringLiteral("Left"), iRect.left());
        fConfig->WriteInteger(category, section, QStringLiteral("Top"), iRect.top());
        fConfig->WriteInteger(category, section, QStringLiteral("Width"), iRect.width());
        fConfig->WriteInteger(category, section, QStringLiteral("Height"), iRect.height());
        fConfig->WriteOnOff(category, section, QStringLiteral("Maximized"), iMaximized);
    }

    TGUITestInstance fTest;
    TRef<TIniFileConfiguration> fConfig;
};

TEST_F(MultiScreenPositionTest, APositionOnTheSecondScreenIsRestoredThere)
{
    Save(QRect(1500, 100, 400, 300), false);
    TMultiScreenForm form(nullptr, nullptr, &fTest.Instance());
    form.show();
    EXPECT_EQ(form.geometry(), QRect(1500, 100, 400, 300));
    EXPECT_EQ(QGuiApplication::screenAt(form.geometry().center())->name(), QStringLiteral("Right"));
}

TEST_F(MultiScreenPositionTest, AFormMaximizedOnTheSecondScreenIsMaximizedThereAgain)
{
    Save(QRect(1500, 100, 400, 300), true);
    TMultiScreenForm form(nullptr, nullptr, &fTest.Instance());
    form.show();
    ASSERT_TRUE(ProcessEventsUntil([&] { return form.isMaximized(); }));
    EXPECT_EQ(form.normalGeometry(), QRect(1500, 100, 400, 300));
}

TEST_F(MultiScreenPositionTest, APositionOnAScreenThatIsGoneIsIgnored)
{
    // A third screen right of both is not there (any more).
    Save(QRect(3300, 100, 400, 300), false);
    TMultiScreenForm form(nullptr, nullptr, &fTest.Instance());
    form.setGeometry(200, 150, 320, 240);
    form.show();
    EXPECT_EQ(form.geometry().topLeft(), QPoint(200, 150));
}

} // namespace
