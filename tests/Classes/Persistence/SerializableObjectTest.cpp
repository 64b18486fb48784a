#include "Classes/Persistence/SerializableObject.h"

#include "Classes/Persistence/ClipboardAccess.h"
#include "Classes/Config/ConfigObject.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/ObjectTestSupport.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages; found by argument-dependent lookup.
static void PrintTo(const QString& iText, std::ostream* oStream)
{
    *oStream << '"' << iText.toStdString() << '"';
}

namespace {

KV_ENUM(TSerialMode, quint8, smOff, smAuto, smManual)

void RegisterSerialMode()
{
    static const bool registered = [] {
        RegisterEnum<TSerialMode>(QStringLiteral("sm"));
        return true;
    }();
    Q_UNUSED(registered);
}

constexpr quint32 cdCount = 0x10;
constexpr quint32 cNoteFilter = 0x2;

// A nested object that tells whether it was assigned (the load hook runs) or copied.
class TChild final : public TSerializableObject
{
    KV_CLASS(TChild, TSerializableObject)

public:
    using TSerializableObject::TSerializableObject;

    bool IsEmpty() const override { return LockedRead(fName).isEmpty(); }

    QString fName;
    int AfterLoads = 0;

protected:
    void AfterLoad() override { ++AfterLoads; }
};

KV_DEFINE_CLASS(TChild, [](TClassInfoBuilder<TChild>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Child")));
    b.Field("fName", &TChild::fName, PersistentStringAttribute(QStringLiteral("Name"), QString()));
})

class TSample : public TSerializableObject
{
    KV_CLASS(TSample, TSerializableObject)

public:
    explicit TSample(IInstanceData* iInstance)
        : TSerializableObject(iInstance)
        , fLines(MakeRef<TStringsAdapter>())
        , fChild(MakeInstanceObject<TChild>(iInstance))
    {
    }

    QString fTitle;
    qint32 fCount = 0;
    bool fEnabled = false;
    TSerialMode fMode = smOff;
    QString fNote;
    TRef<IStrings> fLines;
    TRef<TChild> fChild;
    int AfterLoads = 0;

protected:
    void AfterLoad() override { ++AfterLoads; }
};

KV_DEFINE_CLASS(TSample, [](TClassInfoBuilder<TSample>& b) {
    using S = QString;
    b.Attribute(ClassIDAttribute(S("Sample")));
    b.Attribute(PersistentXMLNodeNameAttribute(S("Sample")));
    b.Field("fTitle", &TSample::fTitle, PersistentStringAttribute(S("Title"), S()));
    b.Field("fCount", &TSample::fCount, PersistentIntegerAttribute(S("Count"), 0, true, 0, cdCount));
    b.Field("fEnabled", &TSample::fEnabled, PersistentOnOffAttribute(S("Enabled"), true));
    b.Field("fMode", &TSample::fMode, PersistentEnumAttribute(S("Mode"), S("Auto")));
    b.Field("fNote", &TSample::fNote, PersistentStringAttribute(S("Note"), S(), false, cNoteFilter));
    b.Field("fLines", &TSample::fLines, PersistentStringsAttribute(S("Lines"), S("Line")));
    b.Field("fChild", &TSample::fChild, PersistentSerializableAttribute(S("Child"), 0, cAllChanges, true));
})

class TDerivedSample final : public TSample
{
    KV_CLASS(TDerivedSample, TSample)

public:
    using TSample::TSample;

    QString fExtra;
};

KV_DEFINE_CLASS(TDerivedSample, [](TClassInfoBuilder<TDerivedSample>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DerivedSample")));
    b.Field("fExtra", &TDerivedSample::fExtra, PersistentStringAttribute(QStringLiteral("Extra"), QString()));
})

// Neither element name nor class ID declared.
class TUndeclared final : public TSerializableObject
{
    KV_CLASS(TUndeclared, TSerializableObject)

public:
    using TSerializableObject::TSerializableObject;
};

KV_DEFINE_CLASS(TUndeclared, [](TClassInfoBuilder<TUndeclared>&) {})

class TWithoutClassName final : public TSerializableObject
{
    KV_CLASS(TWithoutClassName, TSerializableObject)

public:
    using TSerializableObject::TSerializableObject;
};

KV_DEFINE_CLASS(TWithoutClassName, [](TClassInfoBuilder<TWithoutClassName>& b) {
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("Bare")));
    b.Attribute(PersistencyUseClassNameAttribute(false));
})

class TSharedFormatA final : public TSerializableObject
{
    KV_CLASS(TSharedFormatA, TSerializableObject)

public:
    using TSerializableObject::TSerializableObject;
};

KV_DEFINE_CLASS(TSharedFormatA, [](TClassInfoBuilder<TSharedFormatA>& b) {
    b.Attribute(ClipboardFormatNameAttribute(QStringLiteral("Kestrova Shared")));
})

class TSharedFormatB final : public TSerializableObject
{
    KV_CLASS(TSharedFormatB, TSerializableObject)

public:
    using TSerializableObject::TSerializableObject;
};

KV_DEFINE_CLASS(TSharedFormatB, [](TClassInfoBuilder<TSharedFormatB>& b) {
    b.Attribute(ClipboardFormatNameAttribute(QStringLiteral("Kestrova Shared")));
})

class TDuplicateKeys final : public TSerializableObject
{
    KV_CLASS(TDuplicateKeys, TSerializableObject)

public:
    using TSerializableObject::TSerializableObject;

    QString fFirst;
    QString fSecond;
};

KV_DEFINE_CLASS(TDuplicateKeys, [](TClassInfoBuilder<TDuplicateKeys>& b) {
    b.Field("fFirst", &TDuplicateKeys::fFirst, PersistentStringAttribute(QStringLiteral("Key"), QString()));
    b.Field("fSecond", &TDuplicateKeys::fSecond, PersistentStringAttribute(QStringLiteral("Key"), QString()));
})

// A configuration object with a password, as remotes and connections keep theirs.
class TServerConfig final : public TBaseConfigObject
{
    KV_CLASS(TServerConfig, TBaseConfigObject)

public:
    using TBaseConfigObject::TBaseConfigObject;

    QString fHost;
    QString fPassword;
};

KV_DEFINE_CLASS(TServerConfig, [](TClassInfoBuilder<TServerConfig>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("ServerConfig")));
    b.Field("fHost", &TServerConfig::fHost, PersistentStringAttribute(QStringLiteral("Host"), QString()));
    b.Field("fPassword", &TServerConfig::fPassword, PersistentPasswordAttribute(QStringLiteral("Password"), QString()));
})

class TLogin final : public TSerializableObject
{
    KV_CLASS(TLogin, TSerializableObject)

public:
    explicit TLogin(IInstanceData* iInstance)
        : TSerializableObject(iInstance), fServer(MakeInstanceObject<TServerConfig>(iInstance))
    {
    }

    QString fUser;
    QString fPassword;
    TRef<TServerConfig> fServer;
};

KV_DEFINE_CLASS(TLogin, [](TClassInfoBuilder<TLogin>& b) {
    using S = QString;
    b.Attribute(ClassIDAttribute(S("Login")));
    b.Attribute(PersistentXMLNodeNameAttribute(S("Login")));
    b.Field("fUser", &TLogin::fUser, PersistentStringAttribute(S("User"), S()));
    b.Field("fPassword", &TLogin::fPassword, PersistentPasswordAttribute(S("Password"), S(), true));
    b.Field("fServer", &TLogin::fServer, PersistentBaseConfigObjectAttribute(S("Server")));
})

class SerializableObjectTest : public testing::Test
{
protected:
    SerializableObjectTest() { RegisterSerialMode(); }

    template <class T = TSample>
    TRef<T> Make()
    {
        return MakeInstanceObject<T>(&fInstance);
    }

    // Every field set away from its default.
    TRef<TSample> MakeFilled()
    {
        TRef<TSample> sample = Make();
        sample->fTitle = QStringLiteral("abc");
        sample->fCount = 5;
        sample->fEnabled = false;
        sample->fMode = smManual;
        sample->fNote = QStringLiteral("note");
        sample->fLines->Add(QStringLiteral("one"));
        sample->fChild->fName = QStringLiteral("inner");
        return sample;
    }

    // The bits of every change message the object sent since observing.
    QList<quint32> ChangeBits(const TPostRecorder& iRecorder) const
    {
        QList<quint32> result;
        for (const TMessageRec& message : iRecorder.MessagesOf(MSG_CHANGE))
            result.append(message.Data.value(0).toUInt());
        return result;
    }

    TFakeInstanceData fInstance;
};

TEST_F(SerializableObjectTest, StoredFormsFollowTheFieldRules)
{
    const TRef<TSample> fresh = Make();
    EXPECT_EQ(fresh->GetXML(false), QStringLiteral("<Sample Class=\"Sample\"/>"));
    EXPECT_EQ(fresh->Save(0)->AsJSon(false, true), QStringLiteral("{\"Class\":\"Sample\"}"));

    const TRef<TSample> filled = MakeFilled();
    EXPECT_EQ(filled->GetXML(false),
              QStringLiteral("<Sample Class=\"Sample\" Count=\"5\"><Title>abc</Title><Enabled>off</Enabled>"
                             "<Mode>Manual</Mode><Note>note</Note><Lines><Line>one</Line></Lines>"
                             "<Child Class=\"Child\"><Name>inner</Name></Child></Sample>"));
    EXPECT_EQ(filled->Save(0)->AsJSon(false, true),
              QStringLiteral("{\"Title\":\"abc\",\"Count\":5.0,\"Enabled\":false,\"Mode\":\"Manual\",\"Note\":\"note\","
                             "\"Lines\":[\"one\"],\"Child\":{\"Name\":\"inner\",\"Class\":\"Child\"},"
                             "\"Class\":\"Sample\"}"));
    // The mask leaves out the fields it names.
    EXPECT_FALSE(filled->Save(cNoteFilter)->HasName(QStringLiteral("Note")));
}

TEST_F(SerializableObjectTest, ElementNameAndClassIDComeFromTheClassDeclaration)
{
    const struct
    {
        const char* Name;
        TRef<TSerializableObject> Object;
        QString XML;
        QString JSON;
    } rows[] = {
        {"undeclared", Make<TUndeclared>(), QStringLiteral("<TUndeclared Class=\"TUndeclared\"/>"),
         QStringLiteral("{\"Class\":\"TUndeclared\"}")},
        {"without class name", Make<TWithoutClassName>(), QStringLiteral("<Bare/>"), QStringLiteral("{}")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(row.Object->GetXML(false), row.XML);
        EXPECT_EQ(row.Object->Save(0)->AsJSon(false, true), row.JSON);
    }
}

TEST_F(SerializableObjectTest, LoadingRestoresTheFieldsInOneChange)
{
    const TRef<TSample> source = MakeFilled();
    const struct
    {
        const char* Name;
        std::function<void(TSample&)> Load;
    } rows[] = {
        {"value tree", [&](TSample& t) { t.Load(source->Save(0).Get()); }},
        {"XML", [&](TSample& t) { t.LoadFromXML(source->GetXMLDoc()->GetDocumentElement().Get()); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const TRef<TSample> target = Make();
        TPostRecorder recorder(fInstance.Dispatcher());
        target->AddObserver(recorder.Handle());
        row.Load(*target);
        EXPECT_TRUE(target->Equals(source.Get(), 0));
        EXPECT_EQ(target->AfterLoads, 1);
        EXPECT_EQ(ChangeBits(recorder), QList<quint32>{cAllChanges});
    }
}

TEST_F(SerializableObjectTest, LoadingRejectsANodeThatIsNoObject)
{
    const TRef<TSample> target = Make();
    EXPECT_THROW(target->Load(JSONToPersistentStorage(QStringLiteral("[1]")).Get()), EIntfCastError);
    // The transaction ended: another thread could take the object now.
    target->BeginUpdate();
    target->EndUpdate();
}

TEST_F(SerializableObjectTest, HashIsTheMD5OfTheCompactJSON)
{
    const TRef<TSample> filled = MakeFilled();
    const QString hash = filled->GetHash(0);
    EXPECT_EQ(hash, MD5HexUTF8(filled->Save(0)->AsJSon(false, true)));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(hash).hasMatch());

    EXPECT_EQ(Make()->GetHash(0), Make()->GetHash(0));
    EXPECT_EQ(MakeFilled()->GetHash(0), hash);
    EXPECT_NE(Make()->GetHash(0), Make<TDerivedSample>()->GetHash(0));
    EXPECT_NE(Make()->GetHash(0), hash);
}

TEST_F(SerializableObjectTest, EqualityComparesTheSavedTreesUnderTheMask)
{
    const TRef<TSample> a = MakeFilled();
    const TRef<TSample> b = MakeFilled();
    EXPECT_TRUE(a->Equals(b.Get(), 0));
    b->fNote = QStringLiteral("other");
    EXPECT_FALSE(a->Equals(b.Get(), 0));
    EXPECT_TRUE(a->Equals(b.Get(), cNoteFilter));
    EXPECT_EQ(a->GetHash(cNoteFilter), b->GetHash(cNoteFilter));
    EXPECT_FALSE(a->Equals(nullptr, 0));
    // The class ID takes part.
    EXPECT_FALSE(Make()->Equals(Make<TDerivedSample>().Get(), 0));
}

TEST_F(SerializableObjectTest, FieldsByName)
{
    const TRef<TSample> sample = MakeFilled();
    EXPECT_EQ(sample->GetField(QStringLiteral("Title")), QVariant(QStringLiteral("abc")));
    EXPECT_EQ(sample->GetField(QStringLiteral("Enabled")).metaType(), QMetaType::fromType<bool>());
    EXPECT_EQ(sample->GetField(QStringLiteral("Mode")), QVariant::fromValue<qint64>(smManual));
    EXPECT_EQ(sample->GetFieldValue(QStringLiteral("Mode")), QVariant(int(smManual)));

    sample->SetField(QStringLiteral("Count"), QStringLiteral("12"));
    EXPECT_EQ(sample->fCount, 12);
    sample->SetField(QStringLiteral("Mode"), QVariant::fromValue<qint64>(smOff));
    EXPECT_EQ(sample->fMode, smOff);
    sample->SetField(QStringLiteral("Title"), 42);
    EXPECT_EQ(sample->fTitle, QStringLiteral("42"));
    sample->SetField(QStringLiteral("Enabled"), QStringLiteral("on"));
    EXPECT_TRUE(sample->fEnabled);
    sample->SetField(QStringLiteral("Enabled"), QStringLiteral("off"));
    EXPECT_FALSE(sample->fEnabled);

    EXPECT_THROW(sample->SetField(QStringLiteral("Count"), QStringLiteral("12a")), EConvertError);
    EXPECT_THROW(sample->SetField(QStringLiteral("Enabled"), QStringLiteral("maybe")), EConvertError);
    EXPECT_THROW(sample->SetField(QStringLiteral("Mode"), 7), EArgumentOutOfRangeException);
    EXPECT_THROW(sample->SetField(QStringLiteral("Lines"), 1), EConvertError);
    try {
        sample->GetField(QStringLiteral("Nope"));
        ADD_FAILURE() << "no exception";
    } catch (const EUnknownField& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Unknown field: Nope"));
    }
    EXPECT_THROW(sample->SetFieldValue(QStringLiteral("Nope"), 1), EUnknownField);
}

TEST_F(SerializableObjectTest, SetFieldMarksOnlyRealChangesSetFieldValueAlways)
{
    const TRef<TSample> sample = MakeFilled();
    TPostRecorder recorder(fInstance.Dispatcher());
    sample->AddObserver(recorder.Handle());

    sample->SetField(QStringLiteral("Count"), 5);
    sample->SetField(QStringLiteral("Count"), QStringLiteral("5"));
    EXPECT_TRUE(ChangeBits(recorder).isEmpty());

    sample->SetFieldValue(QStringLiteral("Count"), 5);
    sample->SetField(QStringLiteral("Count"), 6);
    EXPECT_EQ(ChangeBits(recorder), (QList<quint32>{cdCount, cdCount}));
}

TEST_F(SerializableObjectTest, AssignRunsTheLoadHookAndAssignCopyDoesNot)
{
    const TRef<TSample> source = MakeFilled();
    const TRef<TSample> assigned = Make();
    assigned->Assign(source.Get());
    EXPECT_TRUE(assigned->Equals(source.Get(), 0));
    EXPECT_EQ(assigned->AfterLoads, 1);
    EXPECT_EQ(assigned->fChild->AfterLoads, 1);
    // Lists and nested objects are copied into the target's own.
    EXPECT_NE(assigned->fLines, source->fLines);
    EXPECT_NE(assigned->fChild, source->fChild);

    const TRef<TSample> copied = Make();
    TPostRecorder recorder(fInstance.Dispatcher());
    copied->AddObserver(recorder.Handle());
    copied->AssignCopy(source.Get());
    EXPECT_TRUE(copied->Equals(source.Get(), 0));
    EXPECT_EQ(copied->AfterLoads, 0);
    EXPECT_EQ(copied->fChild->AfterLoads, 0);
    EXPECT_EQ(ChangeBits(recorder), QList<quint32>{cAllChanges});
}

TEST_F(SerializableObjectTest, CloneIsANewObjectOfTheClassHoldingACopy)
{
    const TRef<TSample> source = MakeFilled();
    const TRef<ISerializable> clone = source->Clone();
    ASSERT_TRUE(clone);
    EXPECT_EQ(&clone->GetImplementor()->ClassInfo(), ClassOf<TSample>());
    EXPECT_NE(clone->GetImplementor(), source.Get());
    EXPECT_TRUE(clone->Equals(source.Get(), 0));
    const auto* sample = static_cast<const TSample*>(clone->GetImplementor());
    EXPECT_EQ(sample->fChild->fName, QStringLiteral("inner"));
    EXPECT_EQ(sample->fChild->AfterLoads, 0);
    EXPECT_NE(sample->fChild, source->fChild);
}

TEST_F(SerializableObjectTest, AssignBetweenRelatedClassesCopiesTheSharedFields)
{
    const TRef<TDerivedSample> derived = Make<TDerivedSample>();
    derived->fExtra = QStringLiteral("extra");
    derived->Assign(MakeFilled().Get());
    EXPECT_EQ(derived->fTitle, QStringLiteral("abc"));
    EXPECT_EQ(derived->fExtra, QStringLiteral("extra"));

    const TRef<TSample> base = Make();
    base->Assign(derived.Get());
    EXPECT_EQ(base->fTitle, QStringLiteral("abc"));
    EXPECT_EQ(base->fLines->ToStringArray(), QStringList{QStringLiteral("one")});

    // Only TSerializableObject's (no) fields are shared.
    const TRef<TSample> unrelated = MakeFilled();
    unrelated->Assign(Make<TUndeclared>().Get());
    EXPECT_EQ(unrelated->fTitle, QStringLiteral("abc"));
}

TEST_F(SerializableObjectTest, AssigningAnObjectToItselfKeepsItsContent)
{
    const TRef<TSample> sample = MakeFilled();
    const QString before = sample->Save(0)->AsJSon(false, true);
    sample->Assign(sample.Get());
    sample->AssignCopy(sample.Get());
    EXPECT_EQ(sample->Save(0)->AsJSon(false, true), before);
}

TEST_F(SerializableObjectTest, ClearWithoutDoClearChangesNothing)
{
    const TRef<TSample> sample = MakeFilled();
    TPostRecorder recorder(fInstance.Dispatcher());
    sample->AddObserver(recorder.Handle());
    sample->Clear();
    EXPECT_TRUE(sample->Equals(MakeFilled().Get(), 0));
    EXPECT_TRUE(ChangeBits(recorder).isEmpty());
}

TEST_F(SerializableObjectTest, TheClassConfigurationCollectsTheFields)
{
    const TSerializableObjectClassConfig& config = TSerializableObject::GetClassConfig(ClassOf<TDerivedSample>());
    QStringList keys;
    for (const TFieldInfo& fieldInfo : config.OrderedFields())
        keys.append(fieldInfo.Attribute->Key());
    // Own fields first, then the ancestors'.
    EXPECT_EQ(keys, (QStringList{"Extra", "Title", "Count", "Enabled", "Mode", "Note", "Lines", "Child"}));
    ASSERT_TRUE(config.FindField(QStringLiteral("Count")));
    EXPECT_EQ(config.FindField(QStringLiteral("Count"))->Kind, pfkInteger);
    EXPECT_FALSE(config.FindField(QStringLiteral("count")));

    EXPECT_THROW(TSerializableObject::GetClassConfig(ClassOf<TDuplicateKeys>()), EListError);
}

TEST_F(SerializableObjectTest, ClipboardFormatsAreNamedByTheClass)
{
    const TRef<TSample> sample = Make();
    EXPECT_EQ(sample->GetClipboardFormatName(), QStringLiteral("Kestrova Sample"));
    EXPECT_EQ(sample->GetClassConfig().GetClipboardFormatXML(), RegisterClipboardFormatName(QStringLiteral("Kestrova Sample")));
    EXPECT_EQ(sample->GetClassConfig().GetClipboardFormatJSON(),
              RegisterClipboardFormatName(QStringLiteral("Kestrova Sample JSON")));

    const auto& a = TSerializableObject::GetClassConfig(ClassOf<TSharedFormatA>());
    const auto& b = TSerializableObject::GetClassConfig(ClassOf<TSharedFormatB>());
    EXPECT_EQ(a.GetClipboardFormatXML(), b.GetClipboardFormatXML());
    EXPECT_EQ(a.GetClipboardFormatJSON(), b.GetClipboardFormatJSON());
    EXPECT_NE(a.GetClipboardFormatXML(), a.GetClipboardFormatJSON());
}

TEST_F(SerializableObjectTest, CopyAndPasteThroughTheClipboard)
{
    const TRef<TSample> source = MakeFilled();
    source->CopyToClipboard();
    ASSERT_TRUE(ClipboardOpen());
    EXPECT_EQ(ClipboardGetText(ClipboardTextFormat()), source->GetXML(true));
    EXPECT_EQ(ClipboardGetText(source->GetClassConfig().GetClipboardFormatJSON()),
              source->Save(0)->AsJSon(true, true));
    ClipboardClose();

    const TRef<TSample> target = Make();
    EXPECT_TRUE(target->CanPasteFromClipboard());
    EXPECT_FALSE(Make<TUndeclared>()->CanPasteFromClipboard());
    EXPECT_TRUE(target->PasteFromClipboard(nullptr));
    EXPECT_TRUE(target->Equals(source.Get(), 0));
}

TEST_F(SerializableObjectTest, PasteTakesTheJSONWhenTheXMLIsMissing)
{
    const TRef<TSample> source = MakeFilled();
    {
        const TOpenedClipboard clipboard;
        ASSERT_TRUE(clipboard.IsOpen());
        ClipboardEmpty();
        ClipboardSetText(source->GetClassConfig().GetClipboardFormatJSON(), source->Save(0)->AsJSon(true, true));
    }
    const TRef<TSample> target = Make();
    EXPECT_TRUE(target->PasteFromClipboard(nullptr));
    EXPECT_TRUE(target->Equals(source.Get(), 0));
}

TEST_F(SerializableObjectTest, PlainTextAloneIsNotPasted)
{
    {
        const TOpenedClipboard clipboard;
        ASSERT_TRUE(clipboard.IsOpen());
        ClipboardEmpty();
        ClipboardSetText(ClipboardTextFormat(), MakeFilled()->GetXML(true));
    }
    const TRef<TSample> target = Make();
    TPostRecorder recorder(fInstance.Dispatcher());
    target->AddObserver(recorder.Handle());
    EXPECT_FALSE(target->CanPasteFromClipboard());
    EXPECT_FALSE(target->PasteFromClipboard(nullptr));
    EXPECT_TRUE(target->Equals(Make().Get(), 0));
    EXPECT_TRUE(ChangeBits(recorder).isEmpty());
}

TEST_F(SerializableObjectTest, TheClipboardCarriesNoPasswordsAndPastingKeepsTheTargets)
{
    const QStringList secrets = {QStringLiteral("top-secret"), QStringLiteral("inner-secret")};
    const TRef<TLogin> source = Make<TLogin>();
    source->fUser = QStringLiteral("alice");
    source->fPassword = secrets[0];
    source->fServer->fHost = QStringLiteral("db1");
    source->fServer->fPassword = secrets[1];
    const auto& config = source->GetClassConfig();

    for (const bool jsonOnly : {false, true}) {
        SCOPED_TRACE(jsonOnly ? "JSON only" : "every format");
        source->CopyToClipboard();
        {
            const TOpenedClipboard clipboard;
            ASSERT_TRUE(clipboard.IsOpen());
            const QString json = ClipboardGetText(config.GetClipboardFormatJSON());
            for (const QString& text :
                 {ClipboardGetText(ClipboardTextFormat()), ClipboardGetText(config.GetClipboardFormatXML()), json}) {
                EXPECT_TRUE(text.contains(QStringLiteral("alice")) && text.contains(QStringLiteral("db1")))
                    << text.toStdString();
                EXPECT_FALSE(text.contains(QStringLiteral("base64:"))) << text.toStdString();
                for (const QString& secret : secrets)
                    EXPECT_FALSE(text.contains(secret)) << text.toStdString();
            }
            if (jsonOnly) {
                ClipboardEmpty();
                ClipboardSetText(config.GetClipboardFormatJSON(), json);
            }
        }
        const TRef<TLogin> target = Make<TLogin>();
        target->fUser = QStringLiteral("bob");
        target->fPassword = QStringLiteral("own");
        target->fServer->fPassword = QStringLiteral("own-inner");
        EXPECT_TRUE(target->PasteFromClipboard(nullptr));
        EXPECT_EQ(target->fUser, QStringLiteral("alice"));
        EXPECT_EQ(target->fServer->fHost, QStringLiteral("db1"));
        EXPECT_EQ(target->fPassword, QStringLiteral("own"));
        EXPECT_EQ(target->fServer->fPassword, QStringLiteral("own-inner"));
    }

    // Only the clipboard leaves them out: the stored forms still hold them.
    const QString xml = source->GetXML(false);
    const QString json = source->Save(0)->AsJSon(false, true);
    for (const QString& secret : secrets) {
        EXPECT_TRUE(xml.contains(EncodeBase64Prefixed(secret))) << xml.toStdString();
        EXPECT_TRUE(json.contains(EncodeBase64Prefixed(secret))) << json.toStdString();
    }
    const TRef<TLogin> loaded = Make<TLogin>();
    loaded->fPassword = QStringLiteral("own");
    loaded->LoadFromXML(CreateXMLDocFromXML(xml)->GetDocumentElement().Get());
    EXPECT_EQ(loaded->fPassword, secrets[0]);
    EXPECT_EQ(loaded->fServer->fPassword, secrets[1]);
}

} // namespace
