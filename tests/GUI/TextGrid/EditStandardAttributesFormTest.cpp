/*
 * Runs the form's AutoSetup on attribute lists and checks which fields it adds, when it must add
 * nothing, and whether the result survives saving and loading. The form works directly on the list
 * given to SetList, so the tests compare the list's names with the rows of the form's tree.
 * Confirm is replaced in each test, which answers the question without a message box. Each test
 * takes the list away from the form again before it ends.
 */
#include "GUI/Config/EditStandardAttributesForm.h"

#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Objects/InstanceObject.h"
#include "Foundation/UpdateScope.h"
#include "GUI/TextGrid/TextGridTestBed.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

class EditStandardAttributesFormTest : public testing::Test
{
protected:
    EditStandardAttributesFormTest() : fBed(false) {}

    TRef<TStandardAttribute> Attribute(const QString& iName, TAttributeKind iKind)
    {
        const TRef<TStandardAttribute> result = MakeInstanceObject<TStandardAttribute>(&fBed.Instance);
        result->SetName(iName);
        result->SetKind(iKind);
        return result;
    }
    static QStringList Names(const IStandardAttributeList& iList) { return iList.GetNames()->ToStringArray(); }
    // Reads the text the tree displays, top-level rows only: column 0 holds the attribute names,
    // column 1 the description of their kind.
    static QStringList Rows(TEditStandardAttributesForm& iForm, int iColumn)
    {
        QStringList result;
        TBaseListTreeView* tree = iForm.TreeView();
        for (int row = 0; row < tree->Model()->rowCount(); ++row)
            result.append(tree->Model()->index(row, iColumn).data().toString());
        return result;
    }

    TTextGridTestBed fBed;
};

TEST_F(EditStandardAttributesFormTest, AutoSetupAddsTheMissingCommonFieldsOnceAndKeepsExistingOnes)
{
    // The order counts: AutoSetup appends missing fields in this order.
    const QStringList common{"Year", "Album", "Track", "Genre", "Composer", "Label", "Labelcode", "ISRC", "Language",
                             "Speed"};
    struct TCase
    {
        const char* Name;
        QList<QPair<QString, TAttributeKind>> Before;
        QStringList After;
    };
    // In the second case Mood and Genre keep their places at the front and the nine missing fields
    // follow; Genre is neither moved nor added again.
    const QList<TCase> cases{
        {"empty list", {}, common},
        {"existing genre and own field",
         {{"Mood", akSingleLine}, {"Genre", akSingleLine}},
         QStringList{"Mood", "Genre", "Year", "Album", "Track", "Composer", "Label", "Labelcode", "ISRC", "Language",
                     "Speed"}},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Name);
        const TRef<TStandardAttributeList> list = MakeInstanceObject<TStandardAttributeList>(&fBed.Instance, true);
        for (const auto& [name, kind] : row.Before)
            list->Add(Attribute(name, kind).Get());
        TEditStandardAttributesForm form(nullptr, &fBed.Instance);
        form.SetList(list.Get());
        QStringList asked;
        form.Confirm = [&](const QString& iText) {
            asked.append(iText);
            return true;
        };
        EXPECT_EQ(Rows(form, 0), Names(*list));
        form.AutoSetup();
        EXPECT_EQ(Names(*list), row.After);
        // The second run still asks, although nothing is missing, hence two questions below.
        form.AutoSetup();
        EXPECT_EQ(Names(*list), row.After) << "the second run adds nothing";
        ASSERT_EQ(asked.size(), 2);
        // The question names all ten common fields, even in the second case, where Genre already
        // exists.
        EXPECT_EQ(asked.first(), "The following commonly used fields will be added to the attribute list:\n\n" +
                                     common.join(", ") + "\n\nYou can delete or rearrange the fields at any time.");
        // Only the second case has more than one field beforehand. Its Genre must keep the
        // single-line kind, while a Genre that AutoSetup creates is a drop-down.
        if (row.Before.size() > 1)
            EXPECT_EQ(list->FindByName("Genre")->GetKind(), akSingleLine);
        else
            EXPECT_EQ(list->FindByName("Genre")->GetKind(), akDropDown);
        EXPECT_EQ(list->FindByName("Speed")->GetValues()->ToStringArray(), (QStringList{"Slow", "Medium", "Fast"}));
        EXPECT_EQ(Rows(form, 0), Names(*list));
        // The row is looked up by name because it differs: Language is at 8 in the first case and
        // at 9 in the second. A missing name would give -1, for which value() returns an empty
        // string, and the check fails without an out-of-range access.
        EXPECT_EQ(Rows(form, 1).value(Names(*list).indexOf("Language")), "Text field with drop-down option list");
        form.SetList(nullptr);
    }
}

TEST_F(EditStandardAttributesFormTest, NoAddsNothingAndAReadOnlyPageCannotSetUp)
{
    const TRef<TStandardAttributeList> list = MakeInstanceObject<TStandardAttributeList>(&fBed.Instance, true);
    TEditStandardAttributesForm form(nullptr, &fBed.Instance);
    form.SetList(list.Get());
    form.Confirm = [](const QString&) { return false; };
    form.AutoSetup();
    EXPECT_EQ(list->GetCount(), 0);
    // Confirm now agrees, so only the read-only state can keep the list empty. AutoSetup is called
    // directly as well, since a disabled button alone would not stop such a call.
    form.Confirm = [](const QString&) { return true; };
    form.SetReadOnly(true);
    EXPECT_FALSE(form.AutoSetupButton()->isEnabled());
    form.AutoSetup();
    EXPECT_EQ(list->GetCount(), 0);
    form.SetList(nullptr);
}

TEST_F(EditStandardAttributesFormTest, TheSavedListIsWellFormedAndReadsBack)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    fBed.Instance.SetRootFolder(root.path() + "/");
    ASSERT_TRUE(QDir().mkpath(fBed.Instance.GetConfigFolder()));
    const TRef<TStandardAttributeList> list = MakeInstanceObject<TStandardAttributeList>(&fBed.Instance, true);
    TEditStandardAttributesForm form(nullptr, &fBed.Instance);
    form.SetList(list.Get());
    form.Confirm = [](const QString&) { return true; };
    form.AutoSetup();
    // Ampersand, angle brackets and quotes need escaping in XML, and the umlauts test the
    // encoding. Genre has no values of its own after AutoSetup, so exactly these three must come
    // back.
    list->FindByName("Genre")->GetValues()->AddStringArray({"R&B", "<Pop>", "Ünïcode \"quoted\""});
    SaveInstanceStandardAttributes(&fBed.Instance, list.Get());
    const QString file = QDir(fBed.Instance.GetConfigFolder()).filePath("StandardAttributes.xml");
    QProcess lint;
    lint.start("xmllint", {"--noout", file});
    // Also fails if xmllint cannot be started, so the test needs that program installed.
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();

    const TRef<TStandardAttributeList> back = MakeInstanceObject<TStandardAttributeList>(&fBed.Instance, true);
    LoadInstanceStandardAttributes(&fBed.Instance, back.Get());
    EXPECT_EQ(Names(*back), Names(*list));
    EXPECT_EQ(back->FindByName("Genre")->GetValues()->ToStringArray(),
              (QStringList{"R&B", "<Pop>", "Ünïcode \"quoted\""}));
    form.SetList(nullptr);

    // A folder that cannot take the file leaves the error to the caller.
    fBed.Instance.SetRootFolder(file + "/");
    // The root now lies below the XML file just written. No folder can exist under a regular file,
    // so saving fails whatever rights the user has.
    EXPECT_ANY_THROW(SaveInstanceStandardAttributes(&fBed.Instance, list.Get()));
}

} // namespace
