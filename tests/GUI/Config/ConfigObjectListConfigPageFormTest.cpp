/*
 * Exercises lists of configuration objects from file to user interface: INI export and import, the
 * tree view with its check boxes and dragging, and the page that adds, configures and removes
 * entries. A small object with a single host string serves as the payload, so a list can be
 * compared as a list of strings. The fixture's factory connects the parts, because import creates
 * objects through it and the page takes its addable classes from it. Tests that open modal dialogs
 * must queue the code that closes them before making the blocking call.
 */
#include "GUI/Config/ConfigPage/ConfigObjectListFile.h"

#include "Classes/Fakes/FakeFactoryClass.h"
#include "GUI/BaseConfigForm.h"
#include "GUI/Controls/BaseListTreeView.h"
#include "Classes/Persistence/ClipboardAccess.h"
#include "GUI/Config/BaseListConfigPageForm.h"
#include "GUI/Config/ConfigPage/ConfigObjectListConfigPageForm.h"

#include "Classes/Config/ConfigObject.h"
#include "Classes/Config/ConfigObjectList.h"
#include "Classes/Objects/Factory.h"
#include "Foundation/FileTools.h"
#include "GUI/GUITestSupport.h"
#include "Support/ExternalProcess.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeWidget>
#include <QTemporaryDir>

namespace {

// Gives the test object an interface ID of its own. The factory registration, the list's item type
// and the form's supported object all refer to this ID, so they find each other through it.
class IIniTestObject : public virtual IConfigObject
{
    KV_INTERFACE_ID("{2F7A9C14-6B3E-4D05-8A71-E9C4B0D6F382}")
protected:
    // Protected, so nobody can delete an object through this interface.
    ~IIniTestObject() override = default;
};

class TIniTestObject final : public TConfigObject, public virtual IIniTestObject
{
    KV_CLASS(TIniTestObject, TConfigObject)

public:
    using TConfigObject::TConfigObject;

    QString Host() const { return LockedRead(fHost); }
    void SetHost(const QString& iValue) { LockedWrite(fHost, iValue); }

private:
    QString fHost;
};

// The class ID is what an INI section holds as its Type, and the field is stored under the key
// Host. The hand-written files in the tests depend on both strings.
KV_DEFINE_CLASS(TIniTestObject, [](TClassInfoBuilder<TIniTestObject>& b) {
    b.Implements<IIniTestObject>();
    b.Attribute(ClassIDAttribute(QStringLiteral("IniTest")));
    b.Field("fHost", &TIniTestObject::fHost, PersistentStringAttribute(QStringLiteral("Host"), QString()));
})

class TIniTestList final : public TConfigObjectList
{
    KV_CLASS(TIniTestList, TConfigObjectList)

public:
    using TConfigObjectList::TConfigObjectList;
};

// The node name also determines the section names: a list named Remotes is written as Remote0,
// Remote1 and so on. The item ID limits the list to the interface under which the factory offers
// its classes.
KV_DEFINE_CLASS(TIniTestList, [](TClassInfoBuilder<TIniTestList>& b) {
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("Remotes")));
    b.Attribute(ItemGUIDAttribute(IIniTestObject::InterfaceID()));
})

class ConfigObjectListFileTest : public testing::Test
{
protected:
    ConfigObjectListFileTest()
    {
        fFactory = std::make_unique<TFactory>(&fTest.Instance(), TFactoryConstructors());
        fTest.Instance().SetFactory(fFactory.get());
        fFactory->RegisterClass(IIniTestObject::InterfaceID(), TInstanceObject::CreateAdapter(ClassOf<TIniTestObject>()),
                                0);
    }
    // The instance must let go of the factory here, because fFactory is declared after fTest and
    // is therefore destroyed before it.
    ~ConfigObjectListFileTest() override { fTest.Instance().SetFactory(nullptr); }

    TRef<TIniTestList> ListOf(const QStringList& iHosts)
    {
        const TRef<TIniTestList> list = MakeInstanceObject<TIniTestList>(&fTest.Instance(), true);
        for (const QString& host : iHosts) {
            const TRef<TIniTestObject> object = MakeInstanceObject<TIniTestObject>(&fTest.Instance());
            object->SetHost(host);
            list->Add(object.Get());
        }
        return list;
    }
    // Returns the hosts in list order, so one comparison checks count, content and sequence
    // together.
    static QStringList HostsOf(const IConfigObjectList* iList)
    {
        QStringList result;
        for (int index = 0; index < iList->GetCount(); ++index)
            result.append(QueryForced<TIniTestObject>(iList->GetListItem(index).Get())->Host());
        return result;
    }

    TGUITestInstance fTest;
    std::unique_ptr<TFactory> fFactory;
    QTemporaryDir fFolder;
};

TEST_F(ConfigObjectListFileTest, AnExportOfTwoObjectsImportsAsTwoAndPythonReadsIt)
{
    // The second host is full of characters with a meaning in INI files: a comment sign, section
    // brackets, an equals sign and a percent sign. All of them have to survive the round trip.
    const TRef<TIniTestList> list = ListOf({"one.example", "two; [x] = %y"});
    const QString file = fFolder.filePath(QStringLiteral("remotes.ini"));
    ExportConfigObjectList(list.Get(), file);

    // The check by a second parser runs only where Python is installed. The import further down is
    // tested either way.
    if (!QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty()) {
        // Interpolation is switched off because the parser would otherwise treat the percent sign
        // as its own syntax. Setting optionxform to str keeps the case of the keys, and utf-8-sig
        // reads the file with or without a byte order mark.
        const TProcessResult python = RunPython(QStringLiteral("import configparser, sys\n"
                                                               "c = configparser.ConfigParser(interpolation=None)\n"
                                                               "c.optionxform = str\n"
                                                               "c.read(sys.argv[1], encoding='utf-8-sig')\n"
                                                               "for s in c.sections():\n"
                                                               "    print(s, c[s]['Type'], c[s]['Host'])\n"),
                                                {file});
        EXPECT_EQ(python.ExitCode, 0) << python.Errors.constData();
        EXPECT_EQ(QString::fromUtf8(python.Output),
                  QStringLiteral("Remote0 IniTest one.example\nRemote1 IniTest two; [x] = %y\n"));
    }

    // The target already holds an entry, which shows that import appends instead of replacing. The
    // result counts the imported objects, so it is 2 although the list then has 3.
    const TRef<TIniTestList> target = ListOf({"zero"});
    EXPECT_EQ(ImportConfigObjectList(target.Get(), file), 2);
    EXPECT_EQ(HostsOf(target.Get()), (QStringList{"zero", "one.example", "two; [x] = %y"}));
}

TEST_F(ConfigObjectListFileTest, SectionsAfterAGapAreLeftOut)
{
    const QString file = fFolder.filePath(QStringLiteral("gap.ini"));
    // Numbering must run without a gap from 0. Remote0 is read, Remote1 is missing and ends the
    // import, so Remote2 is never reached. Remote1x must not be mistaken for Remote1.
    WriteFileBytes(file, "[Remote0]\r\nType=IniTest\r\nHost=first\r\n\r\n"
                         "[Remote2]\r\nType=IniTest\r\nHost=third\r\n\r\n"
                         "[Remote1x]\r\nType=IniTest\r\nHost=other\r\n");
    const TRef<TIniTestList> target = ListOf({});
    EXPECT_EQ(ImportConfigObjectList(target.Get(), file), 1);
    EXPECT_EQ(HostsOf(target.Get()), QStringList{"first"});

    // A section of a class the factory does not offer is left out.
    WriteFileBytes(file, "[Remote0]\r\nType=Shell\r\nHost=x\r\n\r\n[Remote1]\r\nType=IniTest\r\nHost=y\r\n");
    // Unlike a gap, an unknown class does not end the import: Remote0 is skipped, Remote1 is still
    // read, and only the object really added is counted.
    const TRef<TIniTestList> other = ListOf({});
    EXPECT_EQ(ImportConfigObjectList(other.Get(), file), 1);
    EXPECT_EQ(HostsOf(other.Get()), QStringList{"y"});
}

TEST_F(ConfigObjectListFileTest, TheConfigObjectViewChecksEnabledObjectsAndReordersByDrag)
{
    const TRef<TIniTestList> list = ListOf({"one", "two", "three"});
    // Disabled before the view gets the list, so the unchecked box of row 1 must come from the
    // object's state and not from a change message.
    QueryForced<IConfigObject>(list->GetListItem(1).Get())->SetEnabled(false);
    TConfigObjectListTreeView view(nullptr, &fTest.Instance());
    view.SetList(list.Get());
    TListTreeModel* model = view.Model();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(model->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(model->flags(model->index(0, 0)) & Qt::ItemIsUserCheckable);
    // The other direction: unchecking the box in the model has to disable the object itself.
    EXPECT_TRUE(model->setData(model->index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(QueryForced<IConfigObject>(list->GetListItem(0).Get())->GetEnabled());

    // A change of the object reaches the row through the list's messages.
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QueryForced<IConfigObject>(list->GetListItem(1).Get())->SetEnabled(true);
    // The change arrives through the event loop and not within SetEnabled, so events have to be
    // processed before the row can be checked.
    EXPECT_TRUE(ProcessEventsUntil([&] { return model->index(1, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked; }));
    EXPECT_TRUE(ProcessEventsUntil([&] { return changed.count() > 0; }));

    // One row dragged below the last moves its object there.
    view.selectionModel()->select(model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    std::unique_ptr<QMimeData> drag(CreateListDataObject(&fTest.Instance(), view.DragToken(), list.Get()));
    // Row 0 dropped below row 2 turns one, two, three into two, three, one. The drag data was
    // created with this view's token and list, which marks it as the view's own.
    EXPECT_TRUE(view.DropData(drag.get(), model->NodeOf(model->index(2, 0)), dmBelow, Qt::NoModifier));
    EXPECT_EQ(HostsOf(list.Get()), (QStringList{"two", "three", "one"}));
    // Nothing comes from elsewhere.
    QMimeData foreign;
    // The data is valid XML of this very list in the list's own format, so a refusal cannot be put
    // down to an unknown format or unreadable content.
    foreign.setData(ListXMLFormat(list.Get()), StringToGlobalMemory(list->GetXML(true)));
    Qt::DropAction effect = Qt::IgnoreAction;
    EXPECT_FALSE(view.CanDropData(&foreign, nullptr, Qt::NoModifier, effect));
    ReleaseDragDataObject();
    view.SetList(nullptr);
}

// A class with a category of its own.
class TCategoryClass final : public TFakeFactoryClass
{
public:
    // Differs from other registered classes only in its class ID and category. The objects it
    // creates are the ordinary test objects, since the menu test looks at captions alone.
    TCategoryClass(QString iClassID, QString iCategory)
        : TFakeFactoryClass(std::move(iClassID),
                            [](IInstanceData* iInstance) -> TRef<IInterface> {
                                return MakeInstanceObject<TIniTestObject>(iInstance);
                            })
        , fCategory(std::move(iCategory))
    {
    }
    QString GetClassCategory() const override { return fCategory; }

private:
    QString fCategory;
};

class TIniTestForm final : public TBaseConfigForm
{
    KV_CLASS(TIniTestForm, TBaseConfigForm)

public:
    using TBaseConfigForm::TBaseConfigForm;
};

// Ties the form to the test object's interface, so that configuring such an object has a dialog to
// open. It takes effect only after RegisterIniTestForm has run.
KV_DEFINE_CLASS(TIniTestForm, [](TClassInfoBuilder<TIniTestForm>& b) {
    b.Attribute(SupportsObjectAttribute(IIniTestObject::InterfaceID()));
})

TEST_F(ConfigObjectListFileTest, TheAddButtonOffersTheClassesByCategory)
{
    const TRef<TIniTestList> list = ListOf({});
    TConfigObjectListConfigPageForm page(nullptr, &fTest.Instance());
    page.SetList(list.Get());
    // One class: a plain button.
    EXPECT_EQ(page.AddButton()->menu(), nullptr);
    EXPECT_TRUE(page.AddButton()->isEnabled());
    // The ampersands are deliberate, since Qt takes a single one in a menu text as the mark of a
    // shortcut key.
    fFactory->RegisterClass(IIniTestObject::InterfaceID(), MakeRef<TCategoryClass>("Rock & Roll", "Music & Words"), 0);
    fFactory->RegisterClass(IIniTestObject::InterfaceID(), MakeRef<TCategoryClass>("Jazz", "Music & Words"), 0);
    // Setting the same list again makes the page ask the factory anew. Only then does the plain
    // button become one with a menu.
    page.SetList(list.Get());
    QMenu* menu = page.AddButton()->menu();
    ASSERT_NE(menu, nullptr);
    QStringList captions;
    for (const QAction* action : menu->actions()) {
        captions.append(action->text());
        if (action->menu())
            for (const QAction* inner : action->menu()->actions())
                captions.append(QStringLiteral("  ") + inner->text());
    }
    // Classes of one category share a submenu, here in the order of registration, and the class
    // without a category follows at the top level. Literal ampersands appear doubled, and the two
    // leading blanks mark entries of a submenu.
    EXPECT_EQ(captions, (QStringList{"Music && Words", "  Rock && Roll", "  Jazz", "TIniTestObject"}));
    page.SetReadOnly(true);
    EXPECT_FALSE(page.AddButton()->isEnabled());
}

// Form registration outlives a single test, so the static makes sure it happens once however many
// tests call this.
void RegisterIniTestForm()
{
    static const bool registered = [] {
        TBaseInstanceForm::RegisterClass(ClassOf<TIniTestForm>(), 0);
        return true;
    }();
    (void)registered;
}

TEST_F(ConfigObjectListFileTest, AddedBeforeConfiguringAnObjectLeavesAgainOnCancel)
{
    RegisterIniTestForm();
    const TRef<TIniTestList> list = ListOf({"old"});
    TConfigObjectListConfigPageForm page(nullptr, &fTest.Instance());
    page.SetList(list.Get());
    page.SetAddBeforeConfigure(true);
    // The -1 would remain if the timer's code never ran, so the counts below also prove that a
    // dialog was open.
    int countWhileOpen = -1;
    int linesWhileOpen = -1;
    // AddObject blocks while its dialog is open, so this is queued beforehand and runs in the
    // dialog's own event loop. It waits for the modal window, records the counts and rejects the
    // dialog, which lets AddObject return.
    QTimer::singleShot(0, [&] {
        ProcessEventsUntil([] { return QApplication::activeModalWidget() != nullptr; });
        countWhileOpen = list->GetCount();
        linesWhileOpen = page.Tree()->Model()->rowCount();
        static_cast<QDialog*>(QApplication::activeModalWidget())->reject();
    });
    EXPECT_FALSE(page.AddObject(page.AddableClasses().first().Get()));
    // While the dialog is open the list and the tree hold the old object and the new one.
    // Cancelling takes the new one out again, back to 1.
    EXPECT_EQ(countWhileOpen, 2);
    EXPECT_EQ(linesWhileOpen, 2);
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_EQ(page.Tree()->Model()->rowCount(), 1);

    // Off, a cancelled dialog never lets it in.
    page.SetAddBeforeConfigure(false);
    QTimer::singleShot(0, [&] {
        ProcessEventsUntil([] { return QApplication::activeModalWidget() != nullptr; });
        countWhileOpen = list->GetCount();
        static_cast<QDialog*>(QApplication::activeModalWidget())->reject();
    });
    EXPECT_FALSE(page.AddObject(page.AddableClasses().first().Get()));
    // Only the old object is in the list even while the dialog is open, so there is nothing to
    // take back.
    EXPECT_EQ(countWhileOpen, 1);
    EXPECT_EQ(list->GetCount(), 1);
}

TEST_F(ConfigObjectListFileTest, ConfigureAndADoubleClickNeedTheFocusedLineSelected)
{
    RegisterIniTestForm();
    const TRef<TIniTestList> list = ListOf({"one", "two"});
    TConfigObjectListConfigPageForm page(nullptr, &fTest.Instance());
    page.SetList(list.Get());
    int dialogs = 0;
    // Has to be called before each action that may open a dialog. The queued code counts and
    // rejects a dialog if one is open, and otherwise does nothing.
    const auto closeDialogs = [&] {
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++dialogs;
                static_cast<QDialog*>(modal)->reject();
            }
        });
    };
    TConfigObjectListTreeView* tree = page.Tree();
    const QModelIndex first = tree->Model()->index(0, 0);
    // NoUpdate moves the focus without selecting, and clearSelection leaves the current index
    // alone. The line is then focused but not selected, the case in which nothing may open.
    tree->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    tree->selectionModel()->clearSelection();
    ASSERT_EQ(page.CurrentIndex(), 0);
    closeDialogs();
    page.ConfigureSelected();
    emit tree->doubleClicked(first);
    // Uses up the timer queued above. Left pending, it could fire during the next step and blur
    // which action opened a dialog.
    QApplication::processEvents();
    EXPECT_EQ(dialogs, 0);

    tree->selectionModel()->select(first, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    closeDialogs();
    page.ConfigureSelected();
    EXPECT_EQ(dialogs, 1);
    closeDialogs();
    emit tree->doubleClicked(first);
    EXPECT_EQ(dialogs, 2);
}

TEST(BaseListConfigPageFormClassConfigTest, APageNamesItsTreeAndAddableClassesByAttributes)
{
    // The class configuration is looked up by class, without creating a page. A null ID for
    // addable classes is the base default, which leaves a page with nothing to add.
    const TBaseListConfigPageFormClassConfig& base =
        TBaseListConfigPageForm::GetListClassConfig(ClassOf<TBaseListConfigPageForm>());
    EXPECT_TRUE(base.AddClassesGUID().isNull());
    EXPECT_EQ(base.TypeDescription(), QStringLiteral("Configuration page"));
    // TreeViewClass returns a creating function that is called at once. The caller owns the view,
    // hence the unique_ptr. The base page gets a plain tree, while the derived page gets the one
    // for configuration objects.
    const std::unique_ptr<TBaseListTreeView> plain(base.TreeViewClass()(nullptr, nullptr, nullptr));
    EXPECT_EQ(dynamic_cast<TSerializableListTreeView*>(plain.get()), nullptr);
    const std::unique_ptr<TBaseListTreeView> configObjects(
        TBaseListConfigPageForm::GetListClassConfig(ClassOf<TConfigObjectListConfigPageForm>()).TreeViewClass()(
            nullptr, nullptr, nullptr));
    EXPECT_NE(dynamic_cast<TConfigObjectListTreeView*>(configObjects.get()), nullptr);
}

TEST_F(ConfigObjectListFileTest, APageWithoutAddableClassesHasADisabledAddWithoutMenu)
{
    const TRef<TIniTestList> list = ListOf({"one"});
    TBaseListConfigPageForm page(nullptr, &fTest.Instance());
    page.SetList(list.Get());
    EXPECT_TRUE(page.AddableClasses().isEmpty());
    EXPECT_FALSE(page.AddButton()->isEnabled());
    EXPECT_EQ(page.AddButton()->menu(), nullptr);
    EXPECT_EQ(page.TreeView()->Model()->rowCount(), 1);
    EXPECT_FALSE(page.RemoveButton()->isEnabled()) << "no focused line";
    // Remove depends on the focused line: a filled list alone leaves it disabled, and focusing the
    // entry enables it at once.
    page.TreeView()->SetFocusedListItem(list->GetListItem(0).Get());
    EXPECT_TRUE(page.RemoveButton()->isEnabled());
}

} // namespace
