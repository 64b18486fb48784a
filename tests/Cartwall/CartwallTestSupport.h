#pragma once

// What the cartwall's tests share: the playout test bed (the engine on the
// no-audio layer, rendered offline into WAV files), real file items of
// tones made by sox, the cartwall's classes in the factory, a configuration
// folder for the grid, and the on-air and PFL sinks on two mixers, so what
// plays on each can be measured apart.

#include "Actions/BackgroundActionLists.h"
#include "Cartwall/CartwallEnumerationTables.h"
#include "Cartwall/CartPlayerControl.h"
#include "Cartwall/CartwallControl.h"
#include "Cartwall/CartwallItems.h"
#include "Cartwall/CartwallPageControl.h"
#include "Classes/FileAccess/FileManager.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Playout/PlayoutTestSupport.h"

#include <QDir>

class CartwallTestBase : public PlayoutTestBase
{
protected:
    void SetUp() override
    {
        PlayoutTestBase::SetUp();
        RegisterCartwallEnumerationTables();
        RegisterPlaylistItemEnumerations();
        RegisterPlaylistItemClasses(*fFactory);
        ProvideCartwallItemClasses(fFactory.get());
        fPFLMixer = AlMixerCreate(uint32_t(fRate), 2, kAlMixerNonStop);
        ASSERT_NE(fPFLMixer, 0u);
        fFileManager = MakeInstanceObject<TFileManager>(&fInstance);
        fInstance.SetFileManager(fFileManager.Get());
        QDir(fFolder.path()).mkpath(QStringLiteral("config"));
        fConfig = MakeRef<TIniFileConfiguration>(fFolder.filePath(QStringLiteral("config")));
        fInstance.SetConfig(fConfig.Get());
    }

    void TearDown() override
    {
        // A load that ended leaves its result in the player's queue until the
        // player takes it, and that result holds a source: the control goes
        // once every cart has taken its own (a load that never ends is not
        // waited for longer than the deadline).
        if (fControl)
            WaitFor([this] { return !AnyCartLoading(); });
        fControl = nullptr;
        // Loads still running use the instance (presets load as background runs).
        EXPECT_TRUE(WaitForBackgroundActionLists(std::chrono::seconds(30)));
        EXPECT_TRUE(WaitForCartLoads(30000));
        fInstance.SetConfig(nullptr);
        fConfig = nullptr;
        fInstance.SetFileManager(nullptr);
        fFileManager = nullptr;
        AlStreamFree(fPFLMixer);
        PlayoutTestBase::TearDown();
    }

    bool AnyCartLoading() const
    {
        const TRef<ICartwallPageControlList> pages = fControl->GetPages();
        for (int page = 0; page < pages->GetCount(); ++page) {
            const TRef<ICartwallPageControl> control = pages->GetItem(page);
            const int count = control ? control->GetItems()->GetCount() : 0;
            for (int index = 0; index < count; ++index) {
                const TRef<ICartPlayerControl> player = control->GetPlayerControl(index);
                const auto* cart = dynamic_cast<const TCartPlayerControl*>(player.Get());
                if (cart && cart->IsLoading())
                    return true;
            }
        }
        return false;
    }

    void AddConstructors(TFactoryConstructors& ioConstructors) override
    {
        ioConstructors.VirtualMixer = [this](IInstanceData* iInstance, const QString& iRoutingID) -> TRef<IPlaybackSink> {
            fRoutingIDs.append(iRoutingID);
            const bool pfl = iRoutingID.endsWith(QLatin1String("_PFL"));
            return MakeInstanceObject<TTestPlaybackSink>(iInstance, pfl ? fPFLMixer : fMixerChannel, 1);
        };
    }

    void Configure(const QString& iKey, const QString& iValue)
    {
        fConfig->WriteString(QStringLiteral("Kestrova"), QStringLiteral("Cartwall"), iKey, iValue);
    }

    // A controller of a iWidth x iHeight grid.
    TCartwallControl& MakeControl(int iWidth = 3, int iHeight = 1)
    {
        Configure(QStringLiteral("PlayerCountX"), QString::number(iWidth));
        Configure(QStringLiteral("PlayerCountY"), QString::number(iHeight));
        fControl = MakeInstanceObject<TCartwallControl>(&fInstance);
        return *fControl;
    }

    ICartwallPageControl& Page() const { return *fControl->GetActivePage(); }

    // A file item of a tone.
    TRef<IPlaylistItem> MakeFileItem(const QString& iName, double iSeconds = 5.0, int iFrequency = 1000,
                                     double iGain = -6)
    {
        const QString path = MakeTone(iName, iSeconds, iFrequency, iGain);
        const TRef<IPlaylistItem> item = fFactory->CreateFilePlaylistItem(path, {});
        item->SetTitle(iName);
        return item;
    }

    // An audio item of a tone on the active page at (iLeft, iTop).
    TRef<TAudioCartwallItem> AddCart(const QString& iName, int iLeft, int iTop, double iSeconds = 5.0)
    {
        const TRef<TAudioCartwallItem> item =
            MakeInstanceObject<TAudioCartwallItem>(&fInstance, MakeFileItem(iName + QStringLiteral(".wav"), iSeconds));
        item->SetRect(TCartwallRect{iLeft, iTop, iLeft + 1, iTop + 1});
        Page().GetItems()->Add(item.Get());
        return item;
    }

    TRef<ICartPlayerControl> PlayerOf(ICartwallItem* iItem) const { return Page().GetPlayerControlOfItem(iItem); }

    // Waits until the player has loaded (or failed).
    bool Loaded(ICartwallItem* iItem) const
    {
        const TRef<ICartPlayerControl> player = PlayerOf(iItem);
        return WaitFor([&] { return player->GetState() != psLoading; }) && player->GetState() == psStopped;
    }

    // Renders iSeconds of iMixer into a WAV file.
    QString RenderMixer(TBassHandle iMixer, double iSeconds, const QString& iName)
    {
        const QString path = Path(iName);
        const TBassHandle sink = AlFileSinkCreate(iMixer, path.toStdString());
        EXPECT_NE(sink, 0u);
        AlFileSinkRender(sink, qint64(std::llround(iSeconds * fRate)));
        EXPECT_TRUE(AlFileSinkClose(sink));
        return path;
    }

    double MaxAmplitude(const QString& iFile) const
    {
        return StatValue(SoxStat(iFile), QStringLiteral("Maximum amplitude"));
    }

    void Execute(const QString& iCommand)
    {
        fInstance.Dispatcher().PostMessage(fControl->GetMessageHandle(), 0, MSG_EXECUTE, {iCommand}, {});
    }

    TBassHandle fPFLMixer = 0;
    TRef<TFileManager> fFileManager;
    TRef<IConfiguration> fConfig;
    TRef<TCartwallControl> fControl;
};
