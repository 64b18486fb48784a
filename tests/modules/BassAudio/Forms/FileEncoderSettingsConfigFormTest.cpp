#include "modules/BassAudio/Forms/FileEncoderSettingsConfigForm.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "modules/BassAudio/BassAudioEnumerationTables.h"
#include "modules/BassAudio/Encoding/BassFileEncoder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

TEST(FileEncoderSettingsConfigFormTest, ShowsAndStoresTheSettings)
{
    RegisterBassAudioEnumerationTables();
    TFakeInstanceData instance;
    const TRef<TBassFileEncoderSettings> settings = MakeInstanceObject<TBassFileEncoderSettings>(&instance);
    settings->SetBitrate(192);
    settings->SetMode(esmMono);
    TBassFileEncoderSettingsConfigForm form(nullptr, nullptr, &instance);
    form.Load(settings.Get());
    EXPECT_EQ(form.FormatCombo()->currentIndex(), int(effMP3));
    EXPECT_EQ(form.BitrateEdit()->value(), 192);
    EXPECT_EQ(form.ModeCombo()->currentIndex(), int(esmMono));
    form.FormatCombo()->setCurrentIndex(int(effOgg));
    form.ExtensionEdit()->setText(QStringLiteral(" ../oga "));
    form.Save(settings.Get());
    EXPECT_EQ(settings->GetAudioFormat(), effOgg);
    EXPECT_EQ(settings->GetMode(), esmMono);
    // A name part only: the dots before it and any folder go.
    EXPECT_EQ(settings->GetFileExtension(), QStringLiteral("oga"));
}

} // namespace
