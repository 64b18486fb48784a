/*
 * Drives the settings page of the voice tracking module as a user would, on a started module.
 * Changed items reach the module's options through ApplyConfig and the configuration through
 * SaveConfig, so the test checks each stage after its own call. Items are addressed by row, which
 * makes their order in the lists part of what is tested.
 */
#include "VTTestSupport.h"

#include "modules/BassAudio/Encoding/FileEncoderIntf.h"
#include "modules/VoiceTracking/VTConfigPageForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

class VTConfigPageFormTest : public VTTestBase
{
};

TEST_F(VTConfigPageFormTest, ShowsTheSettingsAndAppliesAndSavesThem)
{
    UseModule();
    TVTConfigPageForm page(nullptr, &fInstance);
    // Stops the test on a wrong count, because item() returns null for a row that does not exist.
    ASSERT_EQ(page.OptionList()->count(), 7);
    EXPECT_EQ(page.OptionList()->item(3)->text(), QStringLiteral("Use cartwall (requires VTCartwall module)"));
    EXPECT_EQ(page.OptionList()->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(page.OptionList()->item(2)->checkState(), Qt::Unchecked);
    // Auto-hide is not offered.
    ASSERT_EQ(page.ProgressBarList()->count(), 4);
    EXPECT_EQ(page.ProgressBarList()->item(3)->text(), QStringLiteral("Show only nearest ramp"));
    EXPECT_EQ(page.FormatLabel()->text(), fVT->GetFileEncoderSettings()->GetSummary());

    // One option goes from on to off and another from off to on, so both directions are covered.
    page.OptionList()->item(0)->setCheckState(Qt::Unchecked);
    page.OptionList()->item(2)->setCheckState(Qt::Checked);
    page.ProgressBarList()->item(3)->setCheckState(Qt::Checked);
    page.FolderEdit()->setText(Path(QStringLiteral("Elsewhere")));
    page.ApplyConfig();
    EXPECT_FALSE(fVT->GetOptions().Contains(vtoShowTitle));
    EXPECT_TRUE(fVT->GetOptions().Contains(vtoAutoFadeOutPlayerA));
    EXPECT_TRUE(fVT->GetProgressBarOptions().Contains(pboNearestRamp));
    EXPECT_EQ(fVT->GetOutputFolder(), Path(QStringLiteral("Elsewhere")));
    page.SaveConfig();
    // With false as the fallback, a key that was never written fails the check.
    EXPECT_TRUE(fConfig->ReadOnOff(cVTCategory, QStringLiteral("Options"), QStringLiteral("AutoFadeOutPlayerA"), false));
    EXPECT_TRUE(fConfig->ReadOnOff(cVTCategory, QStringLiteral("ProgressBar"), QStringLiteral("NearestRamp"), false));
}

} // namespace
