#pragma once

// What the facade, the import settings and the smart folders need of a
// running program: the shared message dispatchers, an instance with a
// factory that makes playlists, item search queries and the test's automix
// rule class, and the enumeration tables.

#include "Classes/Config/ConfigObject.h"
#include "Classes/Config/EnumerationTables.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "DB/DatabaseEnumerationTables.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playlist/PlaylistEnumerationTables.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "Playout/AutoMixRuleIntf.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"

#include <QStringList>

#include <memory>

// A rule that applies or not as its stored fields say; class "TestRule".
// Every pair it is asked about is noted in Journal() as "name a>b" (the
// pair's titles).
class TTestDBAutoMixRule final : public TConfigObject, public virtual IAutoMixRule
{
    KV_CLASS(TTestDBAutoMixRule, TConfigObject)

public:
    using TConfigObject::TConfigObject;

    TPlaylistItemTypes GetItem1Types() const override { return {}; }
    void SetItem1Types(TPlaylistItemTypes) override {}
    TPlaylistItemTypes GetItem2Types() const override { return {}; }
    void SetItem2Types(TPlaylistItemTypes) override {}
    bool Execute(IPlaylistItem* iItem1, IPlaylistItem* iItem2) override
    {
        if (iItem1 && iItem2)
            Journal().append(GetName() + u' ' + iItem1->GetTitle() + u'>' + iItem2->GetTitle());
        return LockedRead(fApplies);
    }
    QString GetName() const { return LockedRead(fName); }
    void SetName(const QString& iValue) { LockedWrite(fName, iValue); }

    static QStringList& Journal()
    {
        static QStringList journal;
        return journal;
    }

private:
    ~TTestDBAutoMixRule() override = default;
    QString fName;
    bool fApplies = false;
};

// The encoder settings the import settings hold; only the bit rate is kept.
class TTestFileEncoderSettings final : public TBaseConfigObject, public virtual IFileEncoderSettings
{
    KV_CLASS(TTestFileEncoderSettings, TBaseConfigObject)

public:
    using TBaseConfigObject::TBaseConfigObject;

    TEncoderFileFormat GetAudioFormat() const override { return effMP3; }
    void SetAudioFormat(TEncoderFileFormat) override {}
    qint32 GetBitrate() const override { return LockedRead(fBitrate); }
    void SetBitrate(qint32 iValue) override { LockedWrite(fBitrate, iValue); }
    TEncoderStereoMode GetMode() const override { return esmStereo; }
    void SetMode(TEncoderStereoMode) override {}
    QString GetEncoderOptions() const override { return {}; }
    void SetEncoderOptions(const QString&) override {}
    QString GetFileExtension() const override { return {}; }
    void SetFileExtension(const QString&) override {}
    QString GetMimeType() const override { return {}; }
    void SetMimeType(const QString&) override {}
    QString GetEffectiveExtension() const override { return QStringLiteral("mp3"); }
    QString GetEffectiveMimeType() const override { return QStringLiteral("audio/mpeg"); }
    QString GetSummary() const override { return {}; }
    void PreferLinear() override {}
    TRef<IConfigValues> GetEmbeddedConfig() const override { return GetConfig(); }

private:
    ~TTestFileEncoderSettings() override = default;
    qint32 fBitrate = 128;
};

class IAutoMixRuleList;
// The names of a rule list's test rules, in order.
QStringList RuleNames(const IAutoMixRuleList* iRules);

class TTestDBEnvironment
{
public:
    TTestDBEnvironment()
    {
        BuildEnumerationTables();
        RegisterPlaylistEnumerationTables();
        RegisterDatabaseEnumerationTables();
        // The audio engine's, which the import settings store.
        if (!FindEnumTable(EnumTypeInfo<TTranscodeCondition>()))
            RegisterEnum<TTranscodeCondition>(QStringLiteral("tc"));
        InitializeSharedMessageDispatchers();
        TFactoryConstructors constructors;
        AddPlaylistConstructors(constructors);
        fFactory = std::make_unique<TFactory>(&fInstance, std::move(constructors));
        fInstance.SetFactory(fFactory.get());
        fFactory->RegisterClass(IAutoMixRule::InterfaceID(),
                                TInstanceObject::CreateAdapter(ClassOf<TTestDBAutoMixRule>()), 0);
        fFactory->RegisterClass(IFileEncoderSettings::InterfaceID(),
                                TInstanceObject::CreateAdapter(ClassOf<TTestFileEncoderSettings>()), 0);
        fFactory->RegisterClass(IStandardAttribute::InterfaceID(),
                                TInstanceObject::CreateAdapter(ClassOf<TStandardAttribute>()), 0);
    }
    ~TTestDBEnvironment()
    {
        fInstance.SetFactory(nullptr);
        fFactory.reset();
        FinalizeSharedMessageDispatchers();
    }
    TTestDBEnvironment(const TTestDBEnvironment&) = delete;
    TTestDBEnvironment& operator=(const TTestDBEnvironment&) = delete;

    TFakeInstanceData& Instance() { return fInstance; }
    TFactory& Factory() { return *fFactory; }

private:
    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
};
