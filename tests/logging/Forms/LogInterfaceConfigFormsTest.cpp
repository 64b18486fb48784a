/*
 * Operates the settings forms of log outputs and the list page that manages them, without a user.
 * A form copies an output's settings into its widgets on Load and writes them back on Save, so the
 * tests change widgets and then read the output again. Forms are looked up by the object they
 * edit, which needs their classes registered beforehand; the fixture does that. Where a call opens
 * a modal dialog and blocks, the answer is queued on a timer before the call.
 */
#include "logging/Forms/LogInterfaceConfigForms.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Fakes/FakeFactoryClass.h"
#include "Classes/Persistence/FormClassRegistry.h"
#include "GUI/Config/ConfigPage/ConfigObjectListConfigPageForm.h"
#include "logging/FileLogInterface.h"
#include "logging/LoggingTestSupport.h"
#include "logging/XMLLogInterface.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Tests pass an enumeration value or a region number as the row, so the lists must keep their rows
// in exactly that order, starting at 0.
bool Checked(QListWidget* iList, int iRow)
{
    return iList->item(iRow)->checkState() == Qt::Checked;
}

void Check(QListWidget* iList, int iRow, bool iValue)
{
    iList->item(iRow)->setCheckState(iValue ? Qt::Checked : Qt::Unchecked);
}

class LogInterfaceConfigFormsTest : public TLoggingTestBase, public testing::Test
{
protected:
    LogInterfaceConfigFormsTest()
    {
        // Once per process; the registry outlives the test.
        static const bool registered = [] {
            FormClassRegistry().RegisterClass(ClassOf<TBaseLogInterfaceConfigForm>(), 0);
            FormClassRegistry().RegisterClass(ClassOf<TBaseFileLogInterfaceConfigForm>(), 0);
            return true;
        }();
        (void)registered;
    }

    template <class T>
    TRef<T> NewOutput(const QStringList& iConfig)
    {
        // The output is configured but not activated here; the tests are about its settings.
        const TRef<T> output = MakeInstanceObject<T>(&fInstance);
        output->SetConfig(MakeRef<TConfigStringList>(iConfig).Get());
        return output;
    }
};

TEST_F(LogInterfaceConfigFormsTest, TheBaseFormLoadsAndSavesTheCommonSettings)
{
    // Region 2 gets a name and regionalization is set up, which makes the form show its third tab.
    // Without these two calls it has two tabs, as the next test shows.
    fInstance.SetRegionConfig(2, {QStringLiteral("S"), QStringLiteral("South")});
    fInstance.SetRegionalization({}, ParseByteMap(QString()), 2);
    const TRef<TXMLLogInterface> output = NewOutput<TXMLLogInterface>(
        {"Scope=OnStart,NotPlaying", "IncludeItemTypes=Music", "Regions=0, 2", "Delay=7", "NotPlayingDelay=3",
         "TextEncoding=UTF8", "Options=-"});
    TBaseLogInterfaceConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(output.Get());

    EXPECT_EQ(form.ScopeList()->item(0)->text(), QStringLiteral("Execute when starting an item"));
    // NotPlaying is ticked while OnStop is not, so the rows follow the configured set and not a
    // range up to its last value.
    EXPECT_TRUE(Checked(form.ScopeList(), lsoOnStart));
    EXPECT_FALSE(Checked(form.ScopeList(), lsoOnStop));
    EXPECT_TRUE(Checked(form.ScopeList(), lsoNotPlaying));
    EXPECT_TRUE(Checked(form.ItemTypeList(), pitMusic));
    EXPECT_FALSE(Checked(form.ItemTypeList(), pitNews));
    EXPECT_EQ(form.RegionList()->item(0)->text(), QStringLiteral("Common"));
    EXPECT_EQ(form.RegionList()->item(2)->text(), QStringLiteral("South"));
    EXPECT_TRUE(Checked(form.RegionList(), 0));
    EXPECT_FALSE(Checked(form.RegionList(), 1));
    EXPECT_TRUE(Checked(form.RegionList(), 2));
    // "Options=-" empties the set, so an option that is on by default has to appear unticked.
    EXPECT_FALSE(Checked(form.OptionList(), lioDisableOffAir));
    EXPECT_EQ(form.DelayEdit()->value(), 7);
    EXPECT_EQ(form.NotPlayingDelayEdit()->value(), 3);
    EXPECT_EQ(form.TextEncodingCombo()->currentIndex(), teUTF8);
    EXPECT_EQ(form.Tabs()->count(), 3);

    Check(form.ScopeList(), lsoOnStop, true);
    Check(form.ItemTypeList(), pitNews, true);
    // Unticking region 2 leaves only the common region 0, which Save does not write; the Regions
    // entry is therefore expected to be gone.
    Check(form.RegionList(), 2, false);
    Check(form.OptionList(), lioDisableOffAir, true);
    form.DelayEdit()->setValue(0);
    form.NotPlayingDelayEdit()->setValue(30);
    form.TextEncodingCombo()->setCurrentIndex(teEBULatin);
    // The output takes over the edits here; until then they exist only in the widgets.
    form.Save(output.Get());

    EXPECT_EQ(output->GetScope(), (TLoggingScopeOptions{lsoOnStart, lsoOnStop, lsoNotPlaying}));
    EXPECT_EQ(output->GetIncludeItemTypes(), (TPlaylistItemTypes{pitMusic, pitNews}));
    EXPECT_EQ(output->GetOptions(), TLogInterfaceOptions{lioDisableOffAir});
    const TRef<IConfigValues> config = output->GetConfig();
    EXPECT_EQ(config->IndexOfName(QStringLiteral("Regions")), -1);
    // The fallback of -1 tells a stored 0 from a missing entry.
    EXPECT_EQ(config->ReadInteger(QStringLiteral("Delay"), -1), 0);
    EXPECT_EQ(config->ReadInteger(QStringLiteral("NotPlayingDelay"), -1), 30);
    EXPECT_EQ(config->ReadString(QStringLiteral("TextEncoding"), {}), QStringLiteral("EBULatin"));
}

TEST_F(LogInterfaceConfigFormsTest, TheRegionsTabShowsOnlyWithRegions)
{
    TBaseLogInterfaceConfigForm form(nullptr, nullptr, &fInstance);
    EXPECT_EQ(form.Tabs()->count(), 2);
    // The list holds one row for each region number from 0 to 255 even while its tab is hidden, so
    // row and region number always match.
    EXPECT_EQ(form.RegionList()->count(), 256);
}

TEST_F(LogInterfaceConfigFormsTest, TheFileFormIsChosenForFileOutputsAndBindsTheFileSettings)
{
    const TRef<TFileLogInterface> file = NewOutput<TFileLogInterface>({"Filename=/tmp/a.log", "Overwrite=on"});
    const TRef<TXMLLogInterface> xml = NewOutput<TXMLLogInterface>({});
    // The lookup goes by the object: a file output gets the form with file settings, an XML output
    // the common one, and a playlist item, which has no registered form, gives null.
    EXPECT_EQ(TBaseConfigForm::FindFormClass(file.Get()), ClassOf<TBaseFileLogInterfaceConfigForm>());
    EXPECT_EQ(TBaseConfigForm::FindFormClass(xml.Get()), ClassOf<TBaseLogInterfaceConfigForm>());
    EXPECT_EQ(TBaseConfigForm::FindFormClass(NewItem(QStringLiteral("x")).Get()), nullptr);

    TBaseFileLogInterfaceConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(file.Get());
    EXPECT_EQ(form.FilenameEdit()->text(), QStringLiteral("/tmp/a.log"));
    EXPECT_TRUE(form.OverwriteCheck()->isChecked());
    // UTF8Encoding is absent from the settings, so the box starts unticked.
    EXPECT_FALSE(form.UTF8EncodingCheck()->isChecked());
    EXPECT_EQ(form.Tabs()->tabText(0), QStringLiteral("General"));
    // The field is cleared first because typed keys add to the existing text. Key clicks behave
    // like real typing and so also trigger the signals that are sent for user edits only.
    form.FilenameEdit()->clear();
    QTest::keyClicks(form.FilenameEdit(), QStringLiteral("/tmp/b.log"));
    form.UTF8EncodingCheck()->setChecked(true);
    form.Save(file.Get());
    // The caption contains the file name, which shows that the saved value reached the output.
    EXPECT_EQ(file->GetCaption(), QStringLiteral("Log file (/tmp/b.log)"));
    EXPECT_TRUE(file->GetConfig()->ReadOnOff(QStringLiteral("UTF8Encoding"), false));
}

TEST_F(LogInterfaceConfigFormsTest, AutoRunSavesOnOKAndKeepsTheObjectOnCancel)
{
    const TRef<TFileLogInterface> file = NewOutput<TFileLogInterface>({"Filename=old.log"});
    const auto answer = [](bool iAccept) {
        // The zero timer fires once the dialog's own event loop runs, so answer has to be called
        // before the blocking call. The name is changed in both cases; otherwise Cancel would have
        // nothing to discard.
        QTimer::singleShot(0, [iAccept] {
            // The form shown for a file output is the file form.
            auto* form = static_cast<TBaseFileLogInterfaceConfigForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            form->FilenameEdit()->clear();
            QTest::keyClicks(form->FilenameEdit(), QStringLiteral("new.log"));
            iAccept ? form->accept() : form->reject();
        });
    };
    answer(false);
    // Cancel returns false and leaves old.log in place; the second run with OK returns true and
    // stores new.log.
    EXPECT_FALSE(TBaseConfigForm::AutoRunForExistingObject(nullptr, &fInstance, file.Get(), nullptr));
    EXPECT_EQ(file->GetCaption(), QStringLiteral("Log file (old.log)"));
    answer(true);
    EXPECT_TRUE(TBaseConfigForm::AutoRunForExistingObject(nullptr, &fInstance, file.Get(), nullptr));
    EXPECT_EQ(file->GetCaption(), QStringLiteral("Log file (new.log)"));
}

TEST_F(LogInterfaceConfigFormsTest, TheListPageShowsAddsRemovesExportsAndImports)
{
    const TRef<TLogInterfaceList> list = MakeInstanceObject<TLogInterfaceList>(&fInstance, true);
    list->Add(NewOutput<TFileLogInterface>({"Filename=a.log"}).Get());
    // The disabled state is followed to the end: it shows as an unticked row in the tree and has
    // to survive export and import.
    list->Add(NewOutput<TXMLLogInterface>({"Filename=b.xml", "Enabled=off"}).Get());
    // The factory creates a new, unconfigured output on each call, which the page uses when it
    // adds an object.
    const TRef<TFakeFactoryClass> fileClass = MakeRef<TFakeFactoryClass>(
        QStringLiteral("File"), [](IInstanceData* iInstance) -> TRef<IInterface> {
            return MakeInstanceObject<TFileLogInterface>(iInstance);
        });
    fFactory.RegisterClass(ILogInterface::InterfaceID(), fileClass, 0);
    const TRef<TFakeFactoryClass> xmlClass = MakeRef<TFakeFactoryClass>(
        QStringLiteral("XML"), [](IInstanceData* iInstance) -> TRef<IInterface> {
            return MakeInstanceObject<TXMLLogInterface>(iInstance);
        });
    // The XML class is registered with -1 and the File class with 0. The calls below rely on the
    // File class being first in AddableClasses.
    fFactory.RegisterClass(ILogInterface::InterfaceID(), xmlClass, -1);

    TConfigObjectListConfigPageForm page(nullptr, &fInstance);
    page.SetList(list.Get());
    ASSERT_EQ(page.Tree()->Model()->rowCount(), 2);
    EXPECT_EQ(page.Tree()->Model()->index(0, 0).data().toString(), QStringLiteral("Log file (a.log)"));
    EXPECT_EQ(page.Tree()->Model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    ASSERT_EQ(page.AddableClasses().size(), 2);
    EXPECT_EQ(page.AddableClasses()[0]->GetClassID(), QStringLiteral("File"));

    // Passing false adds the object without opening its form, so no answer is queued for this
    // call. The two later calls omit the argument and do open it.
    EXPECT_TRUE(page.AddObject(page.AddableClasses()[0].Get(), false));
    EXPECT_EQ(list->GetCount(), 3);
    // A new object whose form closes with Cancel is dropped; with OK it joins the list.
    QTimer::singleShot(0, [] { static_cast<QDialog*>(QApplication::activeModalWidget())->reject(); });
    EXPECT_FALSE(page.AddObject(page.AddableClasses()[0].Get()));
    EXPECT_EQ(list->GetCount(), 3);
    QTimer::singleShot(0, [] { static_cast<QDialog*>(QApplication::activeModalWidget())->accept(); });
    EXPECT_TRUE(page.AddObject(page.AddableClasses()[0].Get()));
    EXPECT_EQ(list->GetCount(), 4);
    // The count goes from 2 to 3, stays at 3 on Cancel and reaches 4 on OK. Deleting index 3
    // removes the newest object and RemoveSelected takes a.log, which leaves b.xml in front of the
    // first added file output.
    list->Delete(3);
    page.SetCurrentIndex(0);
    page.RemoveSelected();
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(page.Tree()->Model()->index(0, 0).data().toString(), QStringLiteral("XML file (b.xml)"));

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("outputs.ini"));
    // Both remaining rows are selected for the export, and the import is expected to bring back
    // two objects.
    page.Tree()->selectAll();
    page.ExportTo(file);
    // The import goes into a new, empty list, so whatever it holds afterwards must have come from
    // the file.
    const TRef<TLogInterfaceList> other = MakeInstanceObject<TLogInterfaceList>(&fInstance, true);
    page.SetList(other.Get());
    page.ImportFrom(file);
    ASSERT_EQ(other->GetCount(), 2);
    EXPECT_EQ(other->GetItem(0)->GetCaption(), QStringLiteral("XML file (b.xml)"));
    EXPECT_FALSE(other->GetItem(0)->GetEnabled());
}

} // namespace
