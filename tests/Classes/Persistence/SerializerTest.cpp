/*
 * Checks that an object's declared fields are written to XML, JSON and configuration keys in exact
 * texts and read back unchanged. A small record has complete golden texts; a wide one covers the
 * field kinds, and its initial values equal the defaults declared for its fields. Template helpers
 * wrap the field routines so that one call turns an object into text or back, and a table of the
 * three forms lets one loop run a case through each. The fixture registers the enumerations before
 * a test body runs. XML and JSON leave out most defaults and reset what is missing, while
 * configuration writes defaults too and keeps the current value of a missing key.
 */
#include "Classes/Persistence/Serializer.h"

#include "Classes/Config/ConfigObjectIntf.h"
#include "Classes/Config/ConfigStringList.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Persistence/SerializableObject.h"
#include "Foundation/ColorTools.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/StringsAdapter.h"
#include "Support/ScopedLocale.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

// Readable failure messages; found by argument-dependent lookup.
static void PrintTo(const QString& iText, std::ostream* oStream)
{
    *oStream << '"' << iText.toStdString() << '"';
}

namespace {

// The order of the values counts: a set's mask holds the first value in bit 0, so {opLoop, opCut}
// is 0b101, and stored lists follow the same order. Stored keys drop the two-letter prefix, so
// opFade is stored as "Fade".
KV_ENUM(TSampleOption, quint8, opLoop, opFade, opCut)
KV_ENUM(TSampleChannel, quint8, chLeft, chRight, chCenter)
KV_ENUM(TSampleMode, quint8, smOff, smAuto, smManual)

// Enumeration tables are built once per process, as at start-up.
void RegisterSampleEnums()
{
    // The initializer of a local static runs on the first call only, so SetUp can call this before
    // each test without registering twice.
    static const bool registered = [] {
        RegisterEnum<TSampleOption>(QStringLiteral("op"));
        RegisterEnum<TSampleChannel>(QStringLiteral("ch"));
        RegisterEnum<TSampleMode>(QStringLiteral("sm"));
        return true;
    }();
    Q_UNUSED(registered);
}

// ---- The worked example ----

const QString cSampleClassID = QStringLiteral("SampleClass");

struct TSample
{
    KV_RECORD(TSample)

    QString fTitle;
    // The initial values match the defaults declared for the fields below. A field at its default
    // is left out of XML and JSON, so a mismatch would make a fresh object come back changed.
    qint32 fCount = 0;
    bool fEnabled = true;
    TSet<TSampleOption> fOptions;

    // The defaulted comparison covers each member, so a field added later takes part in the
    // round-trip checks without further work.
    friend bool operator==(const TSample&, const TSample&) = default;
};

// Fields are written in the order they are declared here, and the golden texts depend on it. The
// last argument of Count makes it an XML attribute, which is why it stands in the start tag
// although Title is declared first.
KV_DEFINE_CLASS(TSample, [](TClassInfoBuilder<TSample>& b) {
    b.Field("fTitle", &TSample::fTitle, PersistentStringAttribute(QStringLiteral("Title"), QString()));
    b.Field("fCount", &TSample::fCount, PersistentIntegerAttribute(QStringLiteral("Count"), 0, true));
    b.Field("fEnabled", &TSample::fEnabled, PersistentOnOffAttribute(QStringLiteral("Enabled"), true));
    // The second name is the tag of the set's items in XML: {opFade} becomes <Option Name="Fade"
    // Value="on"/> inside <Options>. JSON uses an array of keys instead, and configuration one
    // on/off key for each enumeration value.
    b.Field("fOptions", &TSample::fOptions,
            PersistentEnumSetAttribute(QStringLiteral("Options"), QStringLiteral("Option"), QString()));
})

TSample WorkedExample()
{
    // Each field gets a value other than its default (empty, 0, true, empty set); otherwise it
    // would be missing from the XML and JSON golden texts and its reading would go untested.
    TSample sample;
    sample.fTitle = QStringLiteral("abc");
    sample.fCount = 5;
    sample.fEnabled = false;
    sample.fOptions = {opFade};
    return sample;
}

// ---- A nested serializable and configuration object ----

// The instance the nested objects live on; one serves the whole run.
TFakeInstanceData& NestedInstance()
{
    // Created on first use and kept until the process ends, so the address that Create hands out
    // stays valid for nested objects made in the tests.
    static TFakeInstanceData instance;
    return instance;
}

// Stored by the serializable object's own rules; its configuration form is
// its fields as keys.
class TFakeNested final : public TSerializableObject, public IBaseConfigObject
{
    KV_CLASS(TFakeNested, TSerializableObject)

public:
    explicit TFakeNested(IInstanceData* iInstance) : TSerializableObject(iInstance) {}

    // Each call makes a new object, so two TAllKinds records never share nested content through
    // their initializers.
    static TRef<TFakeNested> Create() { return MakeInstanceObject<TFakeNested>(&NestedInstance()); }

    // Decides whether the nested object counts as empty. Fields declared to omit empty objects
    // then write nothing to XML and JSON; configuration still writes <Fake Class="Fake"/> for the
    // serializable field.
    bool IsEmpty() const override { return fName.isEmpty(); }
    TRef<IConfigValues> GetConfig() const override
    {
        // Builds a new list on each call from the same field table the XML form uses. The outer
        // record puts its own field name in front of the keys, so "Name" of the field "Config"
        // ends up as "ConfigName".
        TRef<IConfigValues> result = MakeRef<TConfigStringList>();
        SaveFieldsToConfigValues(result.Get(), AddressOf(*this), PersistentFields());
        return result;
    }
    void SetConfig(IConfigValues* iConfig) override
    {
        // Keys that are absent from iConfig leave fName as it is, because configuration reading
        // keeps current values.
        LoadFieldsFromConfigValues(iConfig, AddressOf(*this), PersistentFields());
    }

    QString fName;

protected:
    // With a protected destructor the object cannot be a local variable outside the class; the
    // tests hold it through TRef.
    ~TFakeNested() override = default;

    // Must leave the object in the state that IsEmpty reports as empty, which is also the state a
    // load without nested content has to produce.
    void DoClear() override { fName.clear(); }
};

KV_DEFINE_CLASS(TFakeNested, [](TClassInfoBuilder<TFakeNested>& b) {
    // The class ID becomes the value of the "Class" attribute and the next line gives the element
    // name. Both are "Fake" here, so the stored form is <Fake Class="Fake"/>, but they are
    // separate settings.
    b.Attribute(ClassIDAttribute(QStringLiteral("Fake")));
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("Fake")));
    b.Field("fName", &TFakeNested::fName, PersistentStringAttribute(QStringLiteral("Name"), QString()));
})

// ---- Every field kind, with defaults that are not the type's zero ----

const TDateTime cEndDefault = TDateTime::Encode({2000, 1, 2, 3, 4, 5, 0});
// A field with this filter is skipped when the mask given on saving shares a bit with it: 0x6
// contains 0x2 and drops the field, 0x1 does not.
const quint32 cNoteFilter = 0x2;

struct TAllKinds
{
    // Tests compare these records through Describe, because lists and nested objects sit behind
    // references and have to be compared by content.
    KV_RECORD(TAllKinds)

    QString fText = QStringLiteral("none");
    QString fTextAttr = QStringLiteral("dflt");
    QString fNote;
    qint32 fCount = 7;
    double fGain = 0.5;
    bool fFlag = false;
    bool fActive = true;
    TSampleMode fMode = smAuto;
    TSet<TSampleOption> fOptions;
    // A default that is not empty makes it possible to tell a stored empty set from a missing one.
    // The same holds for the other fields whose initial value is not the type's zero.
    TSet<TSampleChannel> fChannels = {chLeft, chRight};
    TSet<TSampleMode> fModes = {smAuto};
    TDateTime fStart;
    TDateTime fEnd = cEndDefault;
    // A time is a fraction of a day, so 0.25 is stored as 06:00:00. The length below is in seconds
    // and is stored in configuration as 2.500.
    TDateTime fAt{0.25};
    double fLength = 2.5;
    // The lowest byte is red: 0x0000FF is written as #FF0000.
    TColor fColor = 0x0000FF;
    QString fPassword;
    QByteArray fData;
    // The initializer runs for each new record, so each has its own list. Copying a record copies
    // the reference, and both copies then refer to the same list.
    TRef<IStrings> fLines = MakeRef<TStringsAdapter>();
    TRef<IStrings> fMap = MakeRef<TStringsAdapter>();
    TRef<TFakeNested> fNested = TFakeNested::Create();
    TRef<TFakeNested> fConfig = TFakeNested::Create();
};

KV_DEFINE_CLASS(TAllKinds, [](TClassInfoBuilder<TAllKinds>& b) {
    using S = QString;
    // The defaults given here repeat the member initializers and have to change together with
    // them. Saving compares with these, while the tests expect a load to give the values of a
    // fresh record.
    b.Field("fText", &TAllKinds::fText, PersistentStringAttribute(S("Text"), S("none")));
    b.Field("fTextAttr", &TAllKinds::fTextAttr, PersistentStringAttribute(S("TextAttr"), S("dflt"), true));
    // The third argument keeps Note an XML element, and the fourth is the filter checked against
    // the mask on saving.
    b.Field("fNote", &TAllKinds::fNote, PersistentStringAttribute(S("Note"), S(), false, cNoteFilter));
    b.Field("fCount", &TAllKinds::fCount, PersistentIntegerAttribute(S("Count"), 7, true));
    b.Field("fGain", &TAllKinds::fGain, PersistentFloatAttribute(S("Gain"), 0.5));
    b.Field("fFlag", &TAllKinds::fFlag, PersistentBooleanAttribute(S("Flag"), false));
    b.Field("fActive", &TAllKinds::fActive, PersistentOnOffAttribute(S("Active"), true, true));
    b.Field("fMode", &TAllKinds::fMode, PersistentEnumAttribute(S("Mode"), S("Auto")));
    // Without an item tag the keys themselves become the element names, so {opLoop, opCut} is
    // written as <Loop/><Cut/>.
    b.Field("fOptions", &TAllKinds::fOptions, PersistentEnumSetAttribute(S("Options"), S(), S()));
    b.Field("fChannels", &TAllKinds::fChannels,
            PersistentEnumSetAttribute(S("Channels"), S("Channel"), S("Left,Right")));
    // Unlike the two sets above, this kind is stored as one text, such as "Off,Manual", in
    // configuration under a single key.
    b.Field("fModes", &TAllKinds::fModes, PersistentEnumSetListAttribute(S("Modes"), S("Auto")));
    b.Field("fStart", &TAllKinds::fStart, PersistentDateTimeAttribute(S("Start"), TDateTime()));
    b.Field("fEnd", &TAllKinds::fEnd, PersistentDateTimeAttribute(S("End"), cEndDefault, true));
    b.Field("fAt", &TAllKinds::fAt, PersistentTimeAttribute(S("At"), TDateTime(0.25)));
    b.Field("fLength", &TAllKinds::fLength, PersistentTimeValueAttribute(S("Length"), 2.5));
    b.Field("fColor", &TAllKinds::fColor, PersistentColorAttribute(S("Color"), 0x0000FF, true));
    b.Field("fPassword", &TAllKinds::fPassword, PersistentPasswordAttribute(S("Password"), S()));
    b.Field("fData", &TAllKinds::fData, PersistentBytesAttribute(S("Data")));
    b.Field("fLines", &TAllKinds::fLines, PersistentStringsAttribute(S("Lines"), S("Line")));
    b.Field("fMap", &TAllKinds::fMap,
            PersistentStringsMapAttribute(S("Map"), S("Item"), S("Name"), S("Value"), false));
    // The last argument leaves an empty nested object out of XML and JSON.
    b.Field("fNested", &TAllKinds::fNested, PersistentSerializableAttribute(S("Nested"), 0, cAllChanges, true));
    b.Field("fConfig", &TAllKinds::fConfig, PersistentConfigObjectAttribute(S("Config"), 0, cAllChanges, true));
})

// Every field's value as text, nested contents included, so that two objects
// compare by what they hold and a difference shows which field it is.
QStringList Describe(const TAllKinds& iValue)
{
    // A new field has to be added here as well, or differences in it go unnoticed. Seventeen
    // significant digits tell any two different doubles apart, and bytes are shown as hex so that
    // a zero byte stays visible: 00 01 FF gives "0001ff".
    return {
        iValue.fText,
        iValue.fTextAttr,
        iValue.fNote,
        QString::number(iValue.fCount),
        QString::number(iValue.fGain, 'g', 17),
        QString::number(iValue.fFlag),
        QString::number(iValue.fActive),
        QString::number(iValue.fMode),
        QString::number(iValue.fOptions.Mask()),
        QString::number(iValue.fChannels.Mask()),
        QString::number(iValue.fModes.Mask()),
        QString::number(iValue.fStart.Value(), 'g', 17),
        QString::number(iValue.fEnd.Value(), 'g', 17),
        QString::number(iValue.fAt.Value(), 'g', 17),
        QString::number(iValue.fLength, 'g', 17),
        QString::number(iValue.fColor),
        iValue.fPassword,
        QString::fromLatin1(iValue.fData.toHex()),
        iValue.fLines->ToStringArray().join(u'|'),
        iValue.fMap->ToStringArray().join(u'|'),
        iValue.fNested->fName,
        iValue.fConfig->fName,
    };
}

template <class T>
const TFieldInfoList& FieldsOf()
{
    // There is one table for each T, built on the first call. That call comes from a test body, so
    // the enumerations are registered by then, and the returned reference stays valid until the
    // process ends.
    static const TFieldInfoList fields = GetPersistentFields(ClassOf<T>());
    return fields;
}

// The three stored forms as the serializable object builds them around the
// field routines: an element with the "Class" attribute first, an object
// with the "Class" member last, a configuration section.
template <class T>
QString ToXML(const T& iValue, const QString& iNodeName, const QString& iClassID, quint32 iMask = 0)
{
    const TRef<ISXMLDocument> document = CreateXMLDoc();
    const TRef<ISXMLNode> element = document->CreateElement(iNodeName);
    // Set before the fields are saved, because the golden text has Class ahead of attributes such
    // as Count.
    element->SetAttribute(QStringLiteral("Class"), iClassID);
    SaveFieldsToXML(element.Get(), AddressOf(iValue), FieldsOf<T>(), iMask);
    document->SetDocumentElement(element.Get());
    return document->GetXML(false);
}

template <class T>
void FromXML(T& ioValue, const QString& iXML)
{
    // The temporary document and its reference live until the end of the whole statement, so the
    // raw pointer stays valid during the load. Splitting the statement would need named
    // references. The JSON and configuration loaders below rely on the same rule.
    LoadFieldsFromXML(CreateXMLDocFromXML(iXML)->GetDocumentElement().Get(), AddressOf(ioValue), FieldsOf<T>());
}

template <class T>
QString ToJSON(const T& iValue, const QString& iClassID, quint32 iMask = 0)
{
    const TRef<IPersistentObject> object = CreatePersistentObject();
    SaveFieldsToPersistentObject(object.Get(), AddressOf(iValue), FieldsOf<T>(), iMask);
    // Set after the fields, because the golden JSON ends with "Class"; setting it earlier would
    // change the text.
    object->SetString(QStringLiteral("Class"), iClassID);
    return object->AsJSon(false, true);
}

template <class T>
void FromJSON(T& ioValue, const QString& iJSON)
{
    LoadFieldsFromPersistentObject(JSONToPersistentStorage(iJSON)->AsObject().Get(), AddressOf(ioValue),
                                   FieldsOf<T>());
}

template <class T>
TRef<IConfigValues> ToConfig(const T& iValue)
{
    TRef<IConfigValues> values = MakeRef<TConfigStringList>();
    // No mask is passed, so filtered fields such as Note are written here too.
    SaveFieldsToConfigValues(values.Get(), AddressOf(iValue), FieldsOf<T>());
    return values;
}

template <class T>
void FromConfig(T& ioValue, const QStringList& iLines)
{
    LoadFieldsFromConfigValues(MakeRef<TConfigStringList>(iLines).Get(), AddressOf(ioValue), FieldsOf<T>());
}

// A stored form: saves an object as text and loads text into an object.
struct TForm
{
    // Shown in failure traces and also compared with "configuration" to skip rows that this form
    // cannot hold, so renaming a form affects that check.
    const char* Name;
    std::function<QString(const TAllKinds&)> Save;
    std::function<void(TAllKinds&, const QString&)> Load;
};

const std::vector<TForm>& AllForms()
{
    // The locale test picks forms by position, 0 for XML and 2 for configuration, so the order of
    // the entries must stay.
    static const std::vector<TForm> forms = {
        {"XML",
         [](const TAllKinds& iValue) { return ToXML(iValue, QStringLiteral("All"), QStringLiteral("AllKinds")); },
         [](TAllKinds& ioValue, const QString& iText) { FromXML(ioValue, iText); }},
        {"JSON", [](const TAllKinds& iValue) { return ToJSON(iValue, QStringLiteral("AllKinds")); },
         [](TAllKinds& ioValue, const QString& iText) { FromJSON(ioValue, iText); }},
        {"configuration", [](const TAllKinds& iValue) { return ToConfig(iValue)->GetText(); },
         [](TAllKinds& ioValue, const QString& iText) {
             // Goes through plain text in both directions, so the check also covers joining the
             // keys into lines and splitting them again.
             TRef<IConfigValues> values = MakeRef<TConfigStringList>();
             values->SetText(iText);
             LoadFieldsFromConfigValues(values.Get(), AddressOf(ioValue), FieldsOf<TAllKinds>());
         }},
    };
    return forms;
}

// Restores the process's default locale when a test changed it.
class SerializerTest : public ::testing::Test
{
protected:
    // Runs before each test, so any test can be run alone and still find the enumerations
    // registered.
    void SetUp() override { RegisterSampleEnums(); }
};

// ---- Golden texts ----

TEST_F(SerializerTest, WorkedExampleWritesTheGoldenXMLAndReadsItBack)
{
    const QString golden = QStringLiteral(
        "<Sample Class=\"SampleClass\" Count=\"5\"><Title>abc</Title><Enabled>off</Enabled>"
        "<Options><Option Name=\"Fade\" Value=\"on\"/></Options></Sample>");
    // Writing is compared with the golden text and reading starts from that text, not from the
    // output. An error made the same way in both directions therefore cannot cancel itself out.
    EXPECT_EQ(ToXML(WorkedExample(), QStringLiteral("Sample"), cSampleClassID), golden);

    TSample loaded;
    FromXML(loaded, golden);
    EXPECT_EQ(loaded, WorkedExample());
}

TEST_F(SerializerTest, WorkedExampleWritesTheGoldenJSONAndReadsItBack)
{
    // JSON keeps the kinds of values: Enabled is the Boolean false where XML has "off", and the
    // set is an array of keys.
    const QString golden =
        QStringLiteral(R"({"Title":"abc","Count":5.0,"Enabled":false,"Options":["Fade"],"Class":"SampleClass"})");
    EXPECT_EQ(ToJSON(WorkedExample(), cSampleClassID), golden);

    TSample loaded;
    FromJSON(loaded, golden);
    EXPECT_EQ(loaded, WorkedExample());

    // The record serializer writes and reads the same fields, without "Class".
    // Numbers show a decimal point in JSON text.
    const TRef<IPersistentObject> record = TSerializer<TSample>::Serialize(WorkedExample());
    EXPECT_EQ(record->AsJSon(false, true),
              QStringLiteral(R"({"Title":"abc","Count":5.0,"Enabled":false,"Options":["Fade"]})"));
    EXPECT_EQ(TSerializer<TSample>::Deserialize(record.Get()), WorkedExample());
}

TEST_F(SerializerTest, WorkedExampleWritesTheGoldenIniSectionAndReadsItBack)
{
    // Declared first and so destroyed last: the folder is removed only after the file and the
    // second store, which are declared later, are gone.
    const QTemporaryDir folder;
    const QString category = QStringLiteral("samples");
    {
        const TRef<IConfiguration> store = MakeRef<TIniFileConfiguration>(folder.path());
        store->WriteSectionValues(category, QStringLiteral("Sample"), ToConfig(WorkedExample()).Get());
        // Brings the values to disk before the file is read. The inner block then drops this
        // store, so nothing below can be answered from its memory.
        store->Flush();
    }
    QFile file(folder.filePath(category + QStringLiteral(".ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole file is compared as bytes: the UTF-8 byte order mark, CRLF line ends and the blank
    // line after the section. The set appears as one key for each value, without the name
    // "Options".
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF"
                                         "[Sample]\r\n"
                                         "Title=abc\r\n"
                                         "Count=5\r\n"
                                         "Enabled=off\r\n"
                                         "Loop=off\r\n"
                                         "Fade=on\r\n"
                                         "Cut=off\r\n"
                                         "\r\n"));

    // A second store on the same folder has to take the values from the file.
    const TRef<IConfiguration> store = MakeRef<TIniFileConfiguration>(folder.path());
    TSample loaded;
    LoadFieldsFromConfigValues(store->ReadSectionValues(category, QStringLiteral("Sample")).Get(),
                               AddressOf(loaded), FieldsOf<TSample>());
    EXPECT_EQ(loaded, WorkedExample());
}

// ---- Defaults ----

TEST_F(SerializerTest, DefaultsAreLeftOutOfXMLAndJSONButConfigurationHoldsEveryKey)
{
    EXPECT_EQ(ToXML(TSample(), QStringLiteral("Sample"), cSampleClassID),
              QStringLiteral("<Sample Class=\"SampleClass\"/>"));
    EXPECT_EQ(ToJSON(TSample(), cSampleClassID), QStringLiteral(R"({"Class":"SampleClass"})"));
    // Configuration needs the keys of defaults too. A missing key keeps the current value on
    // reading, so a default that was not written could not replace another value.
    EXPECT_EQ(ToConfig(TSample())->ToStringArray(),
              (QStringList{"Title=", "Count=0", "Enabled=on", "Loop=off", "Fade=off", "Cut=off"}));

    // A non-empty set is written whatever its default; empty lists and an
    // empty nested object declared OmitIfEmpty are not.
    EXPECT_EQ(ToXML(TAllKinds(), QStringLiteral("All"), QStringLiteral("AllKinds")),
              QStringLiteral("<All Class=\"AllKinds\"><Channels><Channel Name=\"Left\" Value=\"on\"/>"
                             "<Channel Name=\"Right\" Value=\"on\"/></Channels></All>"));
    EXPECT_EQ(ToJSON(TAllKinds(), QStringLiteral("AllKinds")),
              QStringLiteral(R"({"Channels":["Left","Right"],"Class":"AllKinds"})"));
    // A missing date gives an empty text and an empty password only the prefix. Empty Lines and
    // Map give no keys, and Data has none in this list either.
    EXPECT_EQ(ToConfig(TAllKinds())->ToStringArray(),
              (QStringList{"Text=none", "TextAttr=dflt", "Note=", "Count=7", "Gain=0.5", "Flag=off", "Active=on",
                           "Mode=Auto", "Loop=off", "Fade=off", "Cut=off", "Left=on", "Right=on", "Center=off",
                           "Modes=Auto", "Start=", "End=2000-01-02T03:04:05", "At=06:00:00", "Length=2.500",
                           "Color=#FF0000", "Password=base64:", "Nested=<Fake Class=\"Fake\"/>", "ConfigName="}));

    // What was left out reads back as the default.
    for (const TForm& form : AllForms()) {
        SCOPED_TRACE(form.Name);
        TAllKinds loaded;
        // These two values differ from the defaults, so the load has to act on them: 99 must
        // become 7 and smOff must become smAuto, whether the key is missing as in XML or present
        // as in configuration.
        loaded.fCount = 99;
        loaded.fMode = smOff;
        form.Load(loaded, form.Save(TAllKinds()));
        EXPECT_EQ(Describe(loaded), Describe(TAllKinds()));
    }
}

TEST_F(SerializerTest, SetFieldToDefaultGivesTheDeclaredDefaults)
{
    TAllKinds value;
    value.fText = QStringLiteral("changed");
    value.fCount = -1;
    value.fMode = smManual;
    value.fChannels = {};
    value.fModes = {smOff};
    value.fEnd = TDateTime();
    value.fData = QByteArray("x");
    value.fLines->Add(QStringLiteral("kept"));
    // Resets values, sets and bytes but leaves the content of string lists alone, so "kept"
    // survives. Loading XML or JSON without the list does clear it.
    SetFieldsToDefault(AddressOf(value), FieldsOf<TAllKinds>());

    TAllKinds expected;
    expected.fLines->Add(QStringLiteral("kept"));
    EXPECT_EQ(Describe(value), Describe(expected));
}

// ---- Round trips ----

struct TRoundTripRow
{
    const char* Name;
    // Applied to a fresh record, so each row differs from the defaults in just the field it names.
    std::function<void(TAllKinds&)> Change;
    // False for a kind that configuration does not carry; of the rows below only "bytes" uses it.
    bool InConfiguration = true;
};

TEST_F(SerializerTest, EveryFieldKindRoundTripsThroughEveryForm)
{
    // Rows that empty a field whose default is not empty check that the empty value is written:
    // leaving it out would bring back "Left,Right" or the default date. The lowest integer is
    // written as -2147483647 - 1 because 2147483648 does not fit in an int. The bytes need their
    // length of 3, as the text would otherwise end at the first zero byte.
    const std::vector<TRoundTripRow> rows = {
        {"string", [](TAllKinds& v) { v.fText = QStringLiteral("a <b> & \"c\" \u00e4\u20ac"); }},
        {"attribute string emptied", [](TAllKinds& v) { v.fTextAttr.clear(); }},
        {"negative integer", [](TAllKinds& v) { v.fCount = -2147483647 - 1; }},
        {"float", [](TAllKinds& v) { v.fGain = -1234.5678; }},
        {"boolean", [](TAllKinds& v) { v.fFlag = true; }},
        {"on/off", [](TAllKinds& v) { v.fActive = false; }},
        {"enumeration", [](TAllKinds& v) { v.fMode = smManual; }},
        {"enumeration set", [](TAllKinds& v) { v.fOptions = {opLoop, opCut}; }},
        {"empty set whose default is not empty", [](TAllKinds& v) { v.fChannels = {}; }},
        {"every value of a set", [](TAllKinds& v) { v.fChannels = {chLeft, chRight, chCenter}; }},
        {"set list", [](TAllKinds& v) { v.fModes = {smOff, smManual}; }},
        {"empty set list", [](TAllKinds& v) { v.fModes = {}; }},
        {"date-time", [](TAllKinds& v) { v.fStart = TDateTime::Encode({2024, 5, 6, 7, 8, 9, 0}); }},
        {"no date whose default is a date", [](TAllKinds& v) { v.fEnd = TDateTime(); }},
        {"negative time",
         [](TAllKinds& v) { v.fAt = TDateTime(-ISOToTimeDef(QStringLiteral("01:02:03"), {}).Value()); }},
        {"time value", [](TAllKinds& v) { v.fLength = 65.125; }},
        {"colour", [](TAllKinds& v) { v.fColor = 0x123456; }},
        {"no colour whose default is a colour", [](TAllKinds& v) { v.fColor = clNone; }},
        {"password", [](TAllKinds& v) { v.fPassword = QStringLiteral("s3cret:\u00fc"); }},
        {"bytes", [](TAllKinds& v) { v.fData = QByteArray("\x00\x01\xFF", 3); }, false},
        {"string list", [](TAllKinds& v) { v.fLines->AddStringArray({QStringLiteral("a"), QStringLiteral("b c")}); }},
        {"string map", [](TAllKinds& v) { v.fMap->AddStringArray({QStringLiteral("x=1"), QStringLiteral("y=two")}); }},
        {"nested object", [](TAllKinds& v) { v.fNested->fName = QStringLiteral("inner"); }},
        {"configuration object", [](TAllKinds& v) { v.fConfig->fName = QStringLiteral("cfg"); }},
    };
    for (const TRoundTripRow& row : rows) {
        for (const TForm& form : AllForms()) {
            SCOPED_TRACE(std::string(row.Name) + " as " + form.Name);
            // Comparing with a std::string compares the characters; two const char* would compare
            // addresses.
            if (!row.InConfiguration && form.Name == std::string("configuration"))
                continue;
            TAllKinds original;
            row.Change(original);
            // A change that Describe does not show would make the row pass without testing
            // anything. A failure here ends the whole test, including the rows that follow.
            ASSERT_NE(Describe(original), Describe(TAllKinds()));
            const QString text = form.Save(original);
            TAllKinds loaded;
            form.Load(loaded, text);
            EXPECT_EQ(Describe(loaded), Describe(original)) << text.toStdString();
        }
    }
}

TEST_F(SerializerTest, ValuesHaveTheirStoredTexts)
{
    TAllKinds value;
    value.fGain = 1234.5;
    value.fAt = TDateTime(-ISOToTimeDef(QStringLiteral("01:02:03"), {}).Value());
    // Stored with three decimals, so 65.1254 is written as 65.125.
    value.fLength = 65.1254;
    // The milliseconds are cut off, not rounded: 999 still gives 07:08:09.
    value.fStart = TDateTime::Encode({2024, 5, 6, 7, 8, 9, 999});
    // The default is a colour, so having none must be written, as an empty text.
    value.fColor = clNone;
    value.fPassword = QStringLiteral("secret");
    // The three bytes 00 01 FF become "AAH/" in Base64.
    value.fData = QByteArray("\x00\x01\xFF", 3);
    value.fOptions = {opLoop, opCut};
    value.fModes = {smOff, smManual};
    value.fLines->AddStringArray({QStringLiteral("a"), QStringLiteral("b")});
    // Fields still at their default, such as Count, Mode and End, are missing. Channels is at its
    // default too, but a set that is not empty is written anyway.
    EXPECT_EQ(ToXML(value, QStringLiteral("All"), QStringLiteral("AllKinds")),
              QStringLiteral("<All Class=\"AllKinds\" Color=\"\"><Gain>1234.5</Gain>"
                             "<Options><Loop/><Cut/></Options>"
                             "<Channels><Channel Name=\"Left\" Value=\"on\"/><Channel Name=\"Right\" Value=\"on\"/>"
                             "</Channels><Modes>Off,Manual</Modes><Start>2024-05-06T07:08:09</Start>"
                             "<At>-01:02:03</At><Length>65.125</Length><Password>base64:c2VjcmV0</Password>"
                             "<Data>AAH/</Data><Lines><Line>a</Line><Line>b</Line></Lines></All>"));
    EXPECT_EQ(ToJSON(value, QStringLiteral("AllKinds")),
              QStringLiteral(R"({"Gain":1234.5,"Options":["Loop","Cut"],"Channels":["Left","Right"],)"
                             R"("Modes":"Off,Manual","Start":"2024-05-06T07:08:09","At":"-01:02:03",)"
                             R"("Length":65.125,"Color":"","Password":"base64:c2VjcmV0","Data":"AAH/",)"
                             R"("Lines":["a","b"],"Class":"AllKinds"})"));

    // Milliseconds of a date-time are not stored.
    TAllKinds loaded;
    FromXML(loaded, ToXML(value, QStringLiteral("All"), QStringLiteral("AllKinds")));
    EXPECT_EQ(loaded.fStart, TDateTime::Encode({2024, 5, 6, 7, 8, 9, 0}));
}

TEST_F(SerializerTest, FilteredFieldsAreLeftOutOfXMLAndJSONOnly)
{
    TAllKinds value;
    value.fNote = QStringLiteral("internal");
    const QString all = QStringLiteral("AllKinds");
    EXPECT_TRUE(ToXML(value, all, all, 0).contains(QStringLiteral("<Note>internal</Note>")));
    EXPECT_TRUE(ToXML(value, all, all, 0x1).contains(QStringLiteral("<Note>")));
    EXPECT_FALSE(ToXML(value, all, all, 0x6).contains(QStringLiteral("Note")));
    EXPECT_TRUE(ToJSON(value, all, 0).contains(QStringLiteral("\"Note\"")));
    EXPECT_FALSE(ToJSON(value, all, cNoteFilter).contains(QStringLiteral("\"Note\"")));
    EXPECT_TRUE(ToConfig(value)->Contains(QStringLiteral("Note=internal")));
}

// ---- Readers ----

struct TXMLReadRow
{
    const char* Name;
    const char* Element;
    // Turns a fresh record into the expected result. An empty function means that the reader falls
    // back to the declared defaults.
    std::function<void(TAllKinds&)> Expected;
};

TEST_F(SerializerTest, XMLReadersTakeWhatOlderFilesHoldAndFallBackOnUnreadableText)
{
    // Unreadable text mostly gives the default: "12a" leaves 7, and 4294967296 does too, although
    // cutting it to 32 bits would give 0. The exception is a time value, where "long" gives 0 and
    // not 2.5. Each digit of a short colour fills only the upper half of its byte, so #fff is
    // 0xF0F0F0. An empty element is a value, so <Text/> gives an empty string and not "none".
    const std::vector<TXMLReadRow> rows = {
        {"integer with letters", "<All Count=\"12a\"/>", [](TAllKinds&) {}},
        {"hexadecimal integer", "<All Count=\"$1F\"/>", [](TAllKinds& v) { v.fCount = 31; }},
        {"integer beyond 32 bits", "<All Count=\"4294967296\"/>", [](TAllKinds&) {}},
        {"decimal comma", "<All><Gain>0,75</Gain></All>", [](TAllKinds& v) { v.fGain = 0.75; }},
        {"float that is no number", "<All><Gain>x</Gain></All>", [](TAllKinds&) {}},
        {"true for on/off", "<All Active=\"FALSE\"><Flag>on</Flag></All>",
         [](TAllKinds& v) {
             // Both Boolean kinds accept the words of the other, in any case shown here: "FALSE"
             // for an on/off field and "on" for a true/false field.
             v.fActive = false;
             v.fFlag = true;
         }},
        {"1 and 0 as Booleans", "<All Active=\"0\"><Flag>1</Flag></All>",
         [](TAllKinds& v) {
             v.fActive = false;
             v.fFlag = true;
         }},
        {"Boolean that is none", "<All Active=\"yes\"/>", [](TAllKinds&) {}},
        {"enumeration key in another case", "<All><Mode>manual</Mode></All>", [](TAllKinds& v) { v.fMode = smManual; }},
        {"unknown enumeration key", "<All><Mode>Sometimes</Mode></All>", [](TAllKinds&) {}},
        {"set items without item tag", "<All><Options><Cut/><fade/><Other/></Options></All>",
         [](TAllKinds& v) { v.fOptions = {opFade, opCut}; }},
        {"set items with Value off are members", "<All><Channels><Channel Name=\"Center\" Value=\"off\"/>"
                                                 "<Other Name=\"Left\"/></Channels></All>",
         [](TAllKinds& v) { v.fChannels = {chCenter}; }},
        {"set list All", "<All><Modes>All</Modes></All>", [](TAllKinds& v) { v.fModes = {smOff, smAuto, smManual}; }},
        {"set list -", "<All><Modes>-</Modes></All>", [](TAllKinds& v) { v.fModes = {}; }},
        {"unparsable date-time", "<All><Start>yesterday</Start></All>", [](TAllKinds&) {}},
        {"date-time with milliseconds", "<All><Start>2024-05-06T07:08:09.500</Start></All>",
         [](TAllKinds& v) { v.fStart = TDateTime::Encode({2024, 5, 6, 7, 8, 9, 500}); }},
        {"time in a short form", "<All><At>7:05</At></All>",
         [](TAllKinds& v) { v.fAt = ISOToTimeDef(QStringLiteral("07:05:00"), {}); }},
        {"unparsable time", "<All><At>late</At></All>", [](TAllKinds&) {}},
        {"time value as minutes and seconds", "<All><Length>1:05.500</Length></All>",
         [](TAllKinds& v) { v.fLength = 65.5; }},
        {"unparsable time value", "<All><Length>long</Length></All>", [](TAllKinds& v) { v.fLength = 0; }},
        {"colour as short HTML", "<All Color=\"#fff\"/>", [](TAllKinds& v) { v.fColor = 0xF0F0F0; }},
        {"colour as decimal", "<All Color=\"255\"/>", [](TAllKinds& v) { v.fColor = 255; }},
        {"plain password", "<All><Password>typed by hand</Password></All>",
         [](TAllKinds& v) { v.fPassword = QStringLiteral("typed by hand"); }},
        {"invalid Base64 bytes", "<All><Data>%%%</Data></All>", [](TAllKinds&) {}},
        {"markup in a scalar element", "<All><Text><b>bold</b></Text></All>", [](TAllKinds&) {}},
        {"empty scalar element", "<All><Text/></All>", [](TAllKinds& v) { v.fText.clear(); }},
    };
    // With an item tag, only elements of that tag count and their Value is ignored, so Center with
    // "off" is a member and <Other Name="Left"/> is not. Without one, element names are matched
    // regardless of case and unknown ones are skipped.
    for (const TXMLReadRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TAllKinds expected;
        row.Expected(expected);
        TAllKinds loaded;
        FromXML(loaded, QString::fromUtf8(row.Element));
        EXPECT_EQ(Describe(loaded), Describe(expected));
    }
}

TEST_F(SerializerTest, MissingNestedContentIsClearedOnLoading)
{
    TAllKinds loaded;
    loaded.fLines->Add(QStringLiteral("old"));
    loaded.fMap->Add(QStringLiteral("a=1"));
    loaded.fNested->fName = QStringLiteral("old");
    // Old content has to go even though the element names none of these fields; otherwise loading
    // into a used record would mix two states.
    FromXML(loaded, QStringLiteral("<All/>"));
    EXPECT_EQ(Describe(loaded), Describe(TAllKinds()));

    loaded.fLines->Add(QStringLiteral("old"));
    loaded.fNested->fName = QStringLiteral("old");
    FromJSON(loaded, QStringLiteral("{}"));
    EXPECT_EQ(Describe(loaded), Describe(TAllKinds()));
}

TEST_F(SerializerTest, ConfigurationReadsKeepTheCurrentValueOfMissingKeys)
{
    TAllKinds loaded;
    loaded.fText = QStringLiteral("current");
    loaded.fStart = TDateTime::Encode({2020, 1, 1, 0, 0, 0, 0});
    loaded.fColor = 0x00FF00;
    loaded.fLength = 9;
    loaded.fOptions = {opFade};
    loaded.fChannels = {chCenter};
    // Each key of a set changes only its own value: Loop=on joins the current Fade, and Center=off
    // removes Center and leaves the set empty. Lines are numbered from 0, and as Lines3 is
    // missing, Lines4=e is not read.
    FromConfig(loaded, {QStringLiteral("Loop=on"), QStringLiteral("Center=off"), QStringLiteral("Lines0=a"),
                        QStringLiteral("Lines1=b"), QStringLiteral("Lines2=c"), QStringLiteral("Lines4=e"),
                        QStringLiteral("Nested=<broken"), QStringLiteral("Mode=Sometimes")});
    EXPECT_EQ(loaded.fText, QStringLiteral("current"));
    EXPECT_EQ(loaded.fStart, TDateTime::Encode({2020, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(loaded.fColor, 0x00FF00);
    EXPECT_EQ(loaded.fLength, 9);
    EXPECT_EQ(loaded.fOptions, (TSet<TSampleOption>{opLoop, opFade}));
    EXPECT_TRUE(loaded.fChannels.IsEmpty());
    // The first missing index ends the list.
    EXPECT_EQ(loaded.fLines->ToStringArray(), (QStringList{"a", "b", "c"}));
    // Broken XML of a nested object and an unknown key change nothing.
    EXPECT_TRUE(loaded.fNested->fName.isEmpty());
    EXPECT_EQ(loaded.fMode, smAuto);
}

TEST_F(SerializerTest, PasswordsAreStoredEncodedAndReadPlainOrEncoded)
{
    TAllKinds value;
    value.fPassword = QStringLiteral("secret");
    EXPECT_TRUE(ToXML(value, QStringLiteral("All"), QStringLiteral("AllKinds"))
                    .contains(QStringLiteral("<Password>base64:c2VjcmV0</Password>")));
    EXPECT_TRUE(ToJSON(value, QStringLiteral("AllKinds")).contains(QStringLiteral(R"("Password":"base64:c2VjcmV0")")));
    EXPECT_TRUE(ToConfig(value)->Contains(QStringLiteral("Password=base64:c2VjcmV0")));

    // The prefix decides how a stored password is read: with it the rest is decoded, without it
    // the text is taken as it stands. If the rest is not valid Base64, the whole text is kept,
    // prefix included.
    const struct
    {
        const char* Stored;
        const char* Expected;
    } rows[] = {
        {"base64:c2VjcmV0", "secret"},
        {"plain", "plain"},
        {"base64:%%%", "base64:%%%"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Stored);
        const QString stored = QString::fromLatin1(row.Stored);
        TAllKinds loaded;
        // A single call of arg does not look at the inserted text again, so the percent signs of
        // the last row arrive unchanged.
        FromXML(loaded, QStringLiteral("<All><Password>%1</Password></All>").arg(stored));
        EXPECT_EQ(loaded.fPassword, QString::fromLatin1(row.Expected));
        // Starts again from a fresh record, so that a password read from the previous form cannot
        // satisfy the next check.
        loaded = TAllKinds();
        FromJSON(loaded, QStringLiteral(R"({"Password":"%1"})").arg(stored));
        EXPECT_EQ(loaded.fPassword, QString::fromLatin1(row.Expected));
        loaded = TAllKinds();
        FromConfig(loaded, {QStringLiteral("Password=") + stored});
        EXPECT_EQ(loaded.fPassword, QString::fromLatin1(row.Expected));
    }
}

TEST_F(SerializerTest, JSONIntegersOutsideTheFieldRangeRaise)
{
    // Both limits of qint32 are accepted, and fractions are rounded, 12.6 to 13. The number
    // 4294967301 is 2^32 + 5, so cutting it to 32 bits would give a plausible 5; it has to raise
    // instead. The XML reader differs and gives the default for a number that is too large.
    const struct
    {
        const char* Number;
        bool Raises;
        qint32 Expected;
    } rows[] = {
        {"2147483647", false, 2147483647},
        {"-2147483648", false, -2147483647 - 1},
        {"12.6", false, 13},
        {"2147483648", true, 0},
        {"-2147483649", true, 0},
        {"4294967301", true, 0},
        {"1e300", true, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Number);
        TAllKinds loaded;
        const QString json = QStringLiteral(R"({"Count":%1})").arg(QString::fromLatin1(row.Number));
        if (row.Raises) {
            EXPECT_THROW(FromJSON(loaded, json), EConvertError);
            // Expected is not used for rows that raise, and the state of the record after the
            // exception is not checked.
            continue;
        }
        FromJSON(loaded, json);
        EXPECT_EQ(loaded.fCount, row.Expected);
    }
    // Members of another kind are no integer and give the default.
    TAllKinds loaded;
    FromJSON(loaded, QStringLiteral(R"({"Count":"12"})"));
    EXPECT_EQ(loaded.fCount, 7);
}

TEST_F(SerializerTest, StoredFormsDoNotDependOnTheLocale)
{
    TAllKinds value;
    value.fGain = 1234.5;
    // An hour after noon shows a difference between 12-hour and 24-hour texts, and the fraction in
    // fGain one between decimal comma and point.
    value.fAt = TDateTime(-ISOToTimeDef(QStringLiteral("13:02:03"), {}).Value());
    value.fLength = 65.125;
    value.fStart = TDateTime::Encode({2024, 5, 6, 7, 8, 9, 0});
    std::vector<QString> written;
    {
        // Each locale has its own block, so the German object is destroyed before the American one
        // is created. The texts in written outlive both.
        const TScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
        for (const TForm& form : AllForms())
            written.push_back(form.Save(value));
        for (std::size_t index = 0; index < written.size(); ++index) {
            SCOPED_TRACE(AllForms()[index].Name);
            TAllKinds loaded;
            AllForms()[index].Load(loaded, written[index]);
            EXPECT_EQ(Describe(loaded), Describe(value));
        }
    }
    {
        const TScopedLocale american(QLocale(QLocale::English, QLocale::UnitedStates));
        for (std::size_t index = 0; index < written.size(); ++index) {
            SCOPED_TRACE(AllForms()[index].Name);
            // The text written under the German locale has to be the same, character for
            // character, under the American one.
            EXPECT_EQ(AllForms()[index].Save(value), written[index]);
            TAllKinds loaded;
            AllForms()[index].Load(loaded, written[index]);
            EXPECT_EQ(Describe(loaded), Describe(value));
        }
    }
    // Equal texts alone would also pass if both locales gave the same wrong form, so a few values
    // are checked literally.
    EXPECT_TRUE(written[0].contains(QStringLiteral("<Gain>1234.5</Gain>")));
    EXPECT_TRUE(written[0].contains(QStringLiteral("<At>-13:02:03</At>")));
    EXPECT_TRUE(written[2].contains(QStringLiteral("Length=65.125")));
}

// ---- Enumeration sets ----

TEST_F(SerializerTest, EnumerationSetTextsUseKeysWithoutThePrefix)
{
    const TEnumTypeInfo* type = &EnumTypeInfo<TSampleOption>();
    EXPECT_EQ(GetEnumPrefix(type), QStringLiteral("op"));
    // The two ends of the range have their own texts: no value is "-", and a mask with every value
    // is "All" instead of a list of keys.
    EXPECT_EQ(EnumSetToText(type, 0), QStringLiteral("-"));
    EXPECT_EQ(EnumSetToText(type, 0b101), QStringLiteral("Loop,Cut"));
    EXPECT_EQ(EnumSetToText(type, 0b111), QStringLiteral("All"));

    const struct
    {
        const char* Text;
        // "All" counts only in this spelling, while keys match in any case: "fade" gives 0b010,
        // but "all" is an unknown key and gives 0. Unknown keys are skipped, so "Loop,Nothing"
        // keeps Loop.
        quint32 Mask;
    } rows[] = {
        {"", 0}, {"-", 0}, {"All", 0b111}, {"all", 0}, {"Loop,Cut", 0b101}, {"fade", 0b010}, {"Loop,Nothing", 0b001},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(EnumSetFromText(type, QString::fromLatin1(row.Text)), row.Mask);
    }

    bool all = false;
    EXPECT_EQ(EnumSetToStrings(type, 0b011, all)->ToStringArray(), (QStringList{"Loop", "Fade"}));
    EXPECT_FALSE(all);
    // The flag is set on each call: it was false for two of the three values and becomes true for
    // the full mask.
    EnumSetToStrings(type, 0b111, all);
    EXPECT_TRUE(all);
    // Neither case nor order matters: "CUT" sets bit 2 and "Loop" bit 0, which gives 0b101.
    EXPECT_EQ(EnumSetFromStrings(type, MakeRef<TStringsAdapter>(QStringList{"CUT", "Loop"}).Get()), 0b101u);

    const TRef<IConfigValues> values = MakeRef<TConfigStringList>();
    EnumSetToConfigValues(type, 0b100, values.Get());
    EXPECT_EQ(values->ToStringArray(), (QStringList{"Loop=off", "Fade=off", "Cut=on"}));
    // The last argument is the current mask, kept for values without a key: 0b110 stays, Loop=on
    // adds bit 0, and the result is 0b111.
    EXPECT_EQ(EnumSetFromConfigValues(type, MakeRef<TConfigStringList>(QStringList{"Loop=on"}).Get(), 0b110), 0b111u);

    // A null type raises an exception, even with an empty mask, instead of giving an empty text.
    EXPECT_THROW(GetEnumPrefix(nullptr), EAssertionFailed);
    EXPECT_THROW(EnumSetToText(nullptr, 0), EAssertionFailed);
}

} // namespace
