/*
 * Checks how a list of standard attributes is written to XML, read back, merged with another list
 * and built from an older ini form. Each test starts from the fixture, which gives the shared test
 * instance a temporary root folder with a config folder in it. The tests then put data there, by
 * saving a list, writing raw XML or filling an ini configuration, and let
 * LoadInstanceStandardAttributes fill an empty list from it. The merge test works in memory only.
 */
#include "Classes/Lists/StandardAttributes.h"

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/ListTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace {

class StandardAttributesTest : public ListTestBase
{
protected:
    // The base set-up runs first because the lines below use fInstance and fFactory. A failed
    // ASSERT here makes GoogleTest skip the test body, so no test runs without its folder.
    void SetUp() override
    {
        ListTestBase::SetUp();
        BuildEnumerationTables();
        ASSERT_TRUE(fDir.isValid());
        // QDir paths carry no trailing slash, so one is added to the root folder.
        fInstance.SetRootFolder(fDir.path() + u'/');
        // QFile does not create missing folders, so a test that writes the XML file itself needs
        // this one to exist beforehand.
        ASSERT_TRUE(QDir(fDir.path()).mkpath(QStringLiteral("config")));
        fFactory->RegisterClass(IStandardAttribute::InterfaceID(),
                                TInstanceObject::CreateAdapter(ClassOf<TStandardAttribute>()), 0);
    }

    TRef<TStandardAttributeList> NewList() { return MakeInstanceObject<TStandardAttributeList>(&fInstance, false); }

    // Without further arguments the attribute is a single-line one with no values, which is the
    // state that the round-trip test expects to be stored as a bare element.
    TRef<TStandardAttribute> NewAttribute(const QString& iName, TAttributeKind iKind = akSingleLine,
                                          const QStringList& iValues = {})
    {
        const TRef<TStandardAttribute> attribute = MakeInstanceObject<TStandardAttribute>(&fInstance);
        attribute->SetName(iName);
        attribute->SetKind(iKind);
        attribute->GetValues()->AddStringArray(iValues);
        return attribute;
    }

    static QStringList NamesOf(const IStandardAttributeList& iList) { return iList.GetNames()->ToStringArray(); }

    // The path is taken from the instance's config folder, so the tests read and write the same
    // file that the loader looks for.
    QString ConfigFile() const
    {
        return QDir(fInstance.GetConfigFolder()).filePath(QStringLiteral("StandardAttributes.xml"));
    }

    // The folder is deleted with the fixture, and GoogleTest makes a new fixture for each test, so
    // no file carries over from one test to the next.
    QTemporaryDir fDir;
};

TEST_F(StandardAttributesTest, AFileRoundTripsAndLeavesDefaultsOut)
{
    const TRef<TStandardAttributeList> list = NewList();
    list->Add(NewAttribute(QStringLiteral("Mood"), akDropDown, {QStringLiteral("calm"), QStringLiteral("wild")}).Get());
    // A null name, the single-line kind and no values are all defaults. This entry must therefore
    // come out as an element without attributes or children, yet still count as an item when
    // loaded.
    list->Add(NewAttribute(QString()).Get());
    list->SaveToFile(ConfigFile());

    QFile file(ConfigFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("<StandardAttributes>"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("<StandardAttribute Name=\"Mood\" Kind=\"DropDown\">")))
        << qPrintable(text);
    // Both Value elements belong to Mood. A third would mean that the default attribute had
    // written values too.
    EXPECT_EQ(text.count(QStringLiteral("<Value>")), 2) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("<StandardAttribute/>"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("Class="))) << qPrintable(text);

    const TRef<TStandardAttributeList> loaded = NewList();
    LoadInstanceStandardAttributes(&fInstance, loaded.Get());
    ASSERT_EQ(loaded->GetCount(), 2);
    const TRef<IStandardAttribute> mood = loaded->GetItem(0);
    EXPECT_EQ(mood->GetName(), QStringLiteral("Mood"));
    EXPECT_EQ(mood->GetKind(), akDropDown);
    EXPECT_EQ(mood->GetValues()->ToStringArray(), (QStringList{QStringLiteral("calm"), QStringLiteral("wild")}));
    // Nothing was stored for the second item, so its kind and its empty value list come from the
    // defaults on loading.
    EXPECT_EQ(loaded->GetItem(1)->GetKind(), akSingleLine);
    EXPECT_TRUE(loaded->GetItem(1)->GetValues()->ToStringArray().isEmpty());
}

// Fixed text guards the stored format itself. A round trip alone would still pass if saving and
// loading changed their format together. The Notes element has no Kind and must load as
// single-line.
TEST_F(StandardAttributesTest, AStoredFileLoadsAsWritten)
{
    // The file as a station's configuration holds it, written by hand here.
    QFile file(ConfigFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<StandardAttributes>\n"
               "  <StandardAttribute Name=\"Mood\" Kind=\"DropDown\">\n"
               "    <Values>\n"
               "      <Value>calm</Value>\n"
               "      <Value>wild</Value>\n"
               "    </Values>\n"
               "  </StandardAttribute>\n"
               "  <StandardAttribute Name=\"Notes\"/>\n"
               "</StandardAttributes>\n");
    // QFile buffers what is written, so the file must be closed before the loader opens it.
    file.close();

    const TRef<TStandardAttributeList> loaded = NewList();
    LoadInstanceStandardAttributes(&fInstance, loaded.Get());
    ASSERT_EQ(loaded->GetCount(), 2);
    EXPECT_EQ(NamesOf(*loaded), (QStringList{QStringLiteral("Mood"), QStringLiteral("Notes")}));
    EXPECT_EQ(loaded->GetItem(0)->GetKind(), akDropDown);
    EXPECT_EQ(loaded->GetItem(0)->GetValues()->ToStringArray(),
              (QStringList{QStringLiteral("calm"), QStringLiteral("wild")}));
    EXPECT_EQ(loaded->GetItem(1)->GetKind(), akSingleLine);
}

TEST_F(StandardAttributesTest, ADamagedFileIsIgnoredAtStartUp)
{
    QFile file(ConfigFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text breaks off inside an attribute, so it is not well-formed XML. Loading must neither
    // throw nor leave a partly filled list.
    file.write("<StandardAttributes><StandardAttribute Name=");
    file.close();
    const TRef<TStandardAttributeList> list = NewList();
    EXPECT_NO_THROW(LoadInstanceStandardAttributes(&fInstance, list.Get()));
    EXPECT_EQ(list->GetCount(), 0);
}

// Merge goes through A, B and a in turn. A is new and is added, B matches the existing b, and a
// matches the A added a moment before, so b, C becomes b, C, A. A duplicate within the merged list
// is thus dropped as well, and the first one keeps its kind.
TEST_F(StandardAttributesTest, FindByNameHeedsCaseWhileMergeIgnoresIt)
{
    const TRef<TStandardAttributeList> list = NewList();
    list->Add(NewAttribute(QStringLiteral("b")).Get());
    list->Add(NewAttribute(QStringLiteral("C")).Get());
    const TRef<TStandardAttributeList> other = NewList();
    const TRef<TStandardAttribute> a = NewAttribute(QStringLiteral("A"), akDropDown, {QStringLiteral("x")});
    other->Add(a.Get());
    other->Add(NewAttribute(QStringLiteral("B")).Get());
    other->Add(NewAttribute(QStringLiteral("a"), akDate).Get());

    EXPECT_FALSE(list->FindByName(QStringLiteral("B")));
    EXPECT_EQ(list->FindByName(QStringLiteral("b")).Get(), list->GetItem(0).Get());

    list->Merge(other.Get());
    EXPECT_EQ(NamesOf(*list), (QStringList{QStringLiteral("b"), QStringLiteral("C"), QStringLiteral("A")}));
    const TRef<IStandardAttribute> added = list->FindByName(QStringLiteral("A"));
    ASSERT_TRUE(added);
    // The cast brings both sides to the same interface pointer type before the addresses are
    // compared. The merged list must hold an object of its own, not the source's.
    EXPECT_NE(added.Get(), static_cast<IStandardAttribute*>(a.Get()));
    EXPECT_EQ(added->GetKind(), akDropDown);
    // Changing the source after the merge shows that the value list was copied too: the added
    // attribute still has only x.
    a->GetValues()->Add(QStringLiteral("y"));
    EXPECT_EQ(added->GetValues()->ToStringArray(), QStringList{QStringLiteral("x")});
    EXPECT_EQ(other->GetCount(), 3);
}

// No XML file exists in this test, so the attributes come from the Attributes section of the gui
// configuration. A prefix before the colon sets the kind and semicolons part the values:
// select:hot;cold gives a drop-down list with hot and cold. Without a prefix, calm;wild gives a
// drop-down and an empty text gives a single line.
TEST_F(StandardAttributesTest, TheOlderFormIsConvertedLineByLine)
{
    const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(fInstance.GetConfigFolder());
    fInstance.SetConfig(config.Get());
    const QString gui = QStringLiteral("gui");
    const QString section = QStringLiteral("Attributes");
    config->WriteString(gui, section, QStringLiteral("Rotation"), QStringLiteral("select:hot;cold"));
    config->WriteString(gui, section, QStringLiteral("Mood"), QStringLiteral("calm;wild"));
    config->WriteString(gui, section, QStringLiteral("Note"), QString());
    config->WriteString(gui, section, QStringLiteral("Explicit"), QStringLiteral("check:"));
    // A prefix with nothing after it must give an empty value list, not a list with one empty
    // string.
    config->WriteString(gui, section, QStringLiteral("Empty"), QStringLiteral("select:"));

    const TRef<TStandardAttributeList> list = NewList();
    LoadInstanceStandardAttributes(&fInstance, list.Get());
    // The instance belongs to the fixture and outlives the local configuration, so it is detached
    // before the test ends.
    fInstance.SetConfig(nullptr);

    struct TRow
    {
        QString Name;
        TAttributeKind Kind;
        QStringList Values;
    };
    const TRow rows[] = {
        {QStringLiteral("Rotation"), akDropDownList, {QStringLiteral("hot"), QStringLiteral("cold")}},
        {QStringLiteral("Mood"), akDropDown, {QStringLiteral("calm"), QStringLiteral("wild")}},
        {QStringLiteral("Note"), akSingleLine, {}},
        {QStringLiteral("Explicit"), akCheck, {}},
        {QStringLiteral("Empty"), akDropDownList, {}},
    };
    // This has to be an ASSERT: the loop runs to the list's count and would read past the end of
    // rows if the list were longer. The rows also fix the order, which is that of the WriteString
    // calls.
    ASSERT_EQ(list->GetCount(), static_cast<int>(std::size(rows)));
    for (int index = 0; index < list->GetCount(); ++index) {
        const TRow& row = rows[index];
        SCOPED_TRACE(row.Name.toStdString());
        const TRef<IStandardAttribute> attribute = list->GetItem(index);
        EXPECT_EQ(attribute->GetName(), row.Name);
        EXPECT_EQ(attribute->GetKind(), row.Kind);
        EXPECT_EQ(attribute->GetValues()->ToStringArray(), row.Values);
    }
}

} // namespace
