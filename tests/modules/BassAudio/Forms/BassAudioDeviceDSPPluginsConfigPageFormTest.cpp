#include "modules/BassAudio/Forms/BassAudioDeviceDSPPluginsConfigPageForm.h"

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Objects/Module.h"
#include "Classes/Objects/ModuleList.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/DSP/AmplificationDSPPlugin.h"
#include "modules/BassAudio/DSP/DSPPluginIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceListIntf.h"
#include "modules/BassAudio/Forms/BassAudioFormsModule.h"
#include "modules/BassAudio/Forms/ParameterizedDSPPluginConfigForm.h"
#include "modules/BassAudio/SourceTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A device with just a name and a sort order, the two things the sorting test needs. The name also
// serves as ID, display name and summary.
class TSortedDevice final : public TRefCounted, public virtual IAudioDevice
{
public:
    TSortedDevice(QString iName, int iOrder) : fName(std::move(iName)), fOrder(iOrder) {}
    QString GetDeviceClass() const override { return QStringLiteral("TEST"); }
    QString GetID() const override { return fName; }
    QString GetDisplayName() const override { return fName; }
    QString GetSummary() const override { return fName; }
    int GetSortOrder() const override { return fOrder; }

private:
    // Private, so the object can only live on the heap and end through its reference count.
    ~TSortedDevice() override = default;
    QString fName;
    int fOrder;
};

class DeviceDSPPageTest : public SourceTestBase
{
protected:
    // The plugin class and the form classes are registered with the instance before a page is
    // opened. The forms module serves only for this registration and is not kept.
    void SetUp() override
    {
        SourceTestBase::SetUp();
        BuildEnumerationTables();
        ProvideClass(fInstance.GetFactory(), ClassOf<TAmplificationDSPPlugin>(), 0);
        MakeInstanceObject<TBassAudioFormsModule>(&fInstance)->InitializeClasses();
        fConfig = MakeRef<TIniFileConfiguration>(Path(QStringLiteral("config")));
        fInstance.SetConfig(fConfig.Get());
    }
    // Undoes SetUp in reverse: the configuration is detached from the instance before the fixture
    // drops its own reference, and the base fixture goes last.
    void TearDown() override
    {
        fInstance.SetConfig(nullptr);
        fConfig = nullptr;
        SourceTestBase::TearDown();
    }

    // Answers the next modal dialog with iAnswer as soon as it shows.
    static void AnswerNextDialog(int iAnswer)
    {
        // Has to be queued before the call that opens the dialog, because that call blocks. The
        // timer then fires inside the dialog's own event loop; if no modal dialog is active yet,
        // it queues itself again.
        QTimer::singleShot(0, [iAnswer] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->done(iAnswer);
            else
                AnswerNextDialog(iAnswer);
        });
    }

    TRef<TIniFileConfiguration> fConfig;
};

} // namespace

TEST(DeviceDSPPageSortTest, DevicesSortBySortOrderThenByNaturalName)
{
    QList<TRef<IAudioDevice>> devices;
    // Zero comes first through its order 0 despite its name. Among the cards with order 1, numbers
    // compare by value and case is ignored: card 1, Card 2, Card 10, where a plain text sort would
    // put Card 10 before Card 2.
    for (const auto& [name, order] : std::initializer_list<std::pair<const char*, int>>{
             {"Card 10", 1}, {"Card 2", 1}, {"Zero", 0}, {"card 1", 1}})
        devices.append(TRef<IAudioDevice>::Adopt(new TSortedDevice(QString::fromLatin1(name), order)));
    TBassAudioDeviceDSPPluginsConfigPageForm::SortDevices(devices);
    QStringList names;
    for (const TRef<IAudioDevice>& device : devices)
        names << device->GetDisplayName();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Zero"), QStringLiteral("card 1"), QStringLiteral("Card 2"),
                                  QStringLiteral("Card 10")}));
}

TEST_F(DeviceDSPPageTest, APluginAddedAndCancelledLeavesTheDeviceChainAndSavedChainsReadBack)
{
    TBassAudioDeviceDSPPluginsConfigPageForm page(nullptr, &fInstance);
    ASSERT_EQ(page.TypeTabs()->count(), 2);
    ASSERT_GT(page.DeviceCombo()->count(), 0);
    const TRef<IAudioDeviceDSPPlugins> device = Query<IAudioDeviceDSPPlugins>(page.Devices(adtPlayback).first().Get());
    ASSERT_TRUE(device) << "the first playback device has a chain";
    const TRef<IStreamDSPPluginList> chain = device->GetDSPPlugins();
    // The page works on the device's own chain, not on a copy. The cast makes both sides the same
    // interface type, so that the pointers can be compared.
    EXPECT_EQ(page.ListPage()->List(), static_cast<IConfigObjectList*>(chain.Get()));

    const auto amplification = MakeInstanceObject<TAmplificationDSPPlugin>(&fInstance);
    AnswerNextDialog(QDialog::Rejected);
    // The dialog is rejected, so AddObject reports false and the plugin must not remain in the
    // chain.
    EXPECT_FALSE(page.ListPage()->AddObject(static_cast<IDSPPlugin*>(amplification.Get())));
    EXPECT_EQ(chain->GetCount(), 0) << "cancelled: gone again";

    const auto kept = MakeInstanceObject<TAmplificationDSPPlugin>(&fInstance);
    AnswerNextDialog(QDialog::Accepted);
    EXPECT_TRUE(page.ListPage()->AddObject(static_cast<IDSPPlugin*>(kept.Get())));
    ASSERT_EQ(chain->GetCount(), 1);
    page.SaveConfig();
    // The prefix for the saved plugins; a number follows it for each entry, so the first is stored
    // in a section ending in 0.
    const QString section = QStringLiteral("Playback_%1_DSPPlugin").arg(page.Devices(adtPlayback).first()->GetID());
    EXPECT_EQ(fConfig->ReadMultiSectionValues(QStringLiteral("bass"), section)->GetCount(), 1);

    // The record side edits the inputs' chains the same way.
    page.TypeTabs()->setCurrentIndex(adtRecording);
    ASSERT_GT(page.DeviceCombo()->count(), 0);
    const TRef<IAudioDevice> input = page.Devices(adtRecording).first();
    const TRef<IBassRecordDevice> recordDevice = Query<IBassRecordDevice>(input.Get());
    ASSERT_TRUE(recordDevice);
    const TRef<IStreamDSPPluginList> inputChain = recordDevice->GetDSPPlugins();
    EXPECT_EQ(page.ListPage()->List(), static_cast<IConfigObjectList*>(inputChain.Get()));
    // Guards against both sides sharing one chain.
    EXPECT_NE(inputChain.Get(), chain.Get());
    const auto recorded = MakeInstanceObject<TAmplificationDSPPlugin>(&fInstance);
    AnswerNextDialog(QDialog::Accepted);
    EXPECT_TRUE(page.ListPage()->AddObject(static_cast<IDSPPlugin*>(recorded.Get())));
    page.SaveConfig();
    const QString inputSection = QStringLiteral("Recording_%1_DSPPlugin").arg(input->GetID());
    EXPECT_EQ(fConfig->ReadMultiSectionValues(QStringLiteral("bass"), inputSection)->GetCount(), 1);
    // The saved type name is what tells the kinds of plugin apart when a chain is read back.
    EXPECT_EQ(fConfig->ReadString(QStringLiteral("bass"), inputSection + u'0', QStringLiteral("Type"), QString()),
              QStringLiteral("Amplification"));
    // The second save must neither drop nor double the playback entry while the record side is
    // shown.
    EXPECT_EQ(fConfig->ReadMultiSectionValues(QStringLiteral("bass"), section)->GetCount(), 1)
        << "the playback chain stays as it was";
}

TEST_F(DeviceDSPPageTest, WithoutDevicesThePageShowsNoList)
{
    // An empty module list leaves the page with no source of devices.
    const TRef<TModuleList> none = MakeRef<TModuleList>();
    fInstance.SetModules(none.Get());
    {
        TBassAudioDeviceDSPPluginsConfigPageForm page(nullptr, &fInstance);
        EXPECT_EQ(page.DeviceCombo()->count(), 0);
        EXPECT_EQ(page.ListPage()->List(), nullptr);
        // Saving with a null list has to pass without touching a chain.
        page.SaveConfig();
    }
    // Puts the fixture's modules back once the page is destroyed, so that TearDown finds the
    // instance as SetUp left it.
    fInstance.SetModules(fModules.Get());
}
