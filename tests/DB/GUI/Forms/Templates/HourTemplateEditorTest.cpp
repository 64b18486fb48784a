// The hour template editor over real libraries: the item dialogs of every
// kind (common fields, restrictions, the kinds' own fields), the item grid
// (times, underrun rows, row heights, in-place editors, references), the
// rights below "Manager", template files, the embedded playlist editor,
// and a template made in the editor saved and read back on the three
// engines and turned into an hour by the generator.

#include "DB/GUI/Forms/Templates/DBAdminTemplateEditForm.h"
#include "DB/GUI/Forms/Templates/DBTemplateItemKindForms.h"
#include "DB/GUI/Forms/Templates/DBTemplateTreeView.h"
#include "DB/GUI/Forms/Templates/HourTemplateCommands.h"
#include "DB/GUI/Forms/Templates/PlaylistEditorForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBTools.h"
#include "DB/Generator/DBPlaylistGenerator.h"
#include "DB/Support/TestDatabases.h"
#include "DB/Templates/DBTemplate.h"
#include "DB/Templates/DBTemplateIntf.h"
#include "Foundation/FileTools.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/UpdateScope.h"
#include "GUI/Windows/FormContext.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Polls iCondition, running the event loop between checks, and returns true as soon as it holds.
// The thread is never blocked for long, so work queued in the event loop, such as the tree filling
// its rows, can happen while a test waits. On timeout it returns false and leaves it to the caller
// to fail.
bool WaitFor(const std::function<bool()>& iCondition, int iMilliseconds = 30000)
{
    QDeadlineTimer deadline(iMilliseconds);
    while (!iCondition()) {
        // Checked after the condition, so a condition that came true during the last round of
        // events still counts even if the time is up, and the condition is tested at least once
        // even with a timeout of 0.
        if (deadline.hasExpired())
            return false;
        // The 20 ms is an upper limit: Qt returns earlier when no events are pending, so the loop
        // may check the condition far more often than every 20 ms. Conditions passed in should be
        // cheap.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Puts the template dialogs into the form registry, where TBaseConfigForm::AutoCreate looks them
// up by the item's kind. Both root fixtures call it from their constructors, before a test body
// opens a dialog.
void RegisterTemplateForms()
{
    // The initializer of a function-local static runs once per process, so the forms are
    // registered a single time although gtest builds a new fixture for each test.
    static const bool registered = [] {
        for (const TClass form : DBTemplateItemConfigFormClasses())
            TBaseInstanceForm::RegisterClass(form, 0);
        return true;
    }();
    // Uses the variable so that the compiler does not warn about it; its value carries no
    // information.
    static_cast<void>(registered);
}

// Makes an item through the instance's factory by its class ID, as a kind is named in template
// files. An ID the factory refuses gives an empty reference, so a caller that is unsure of the ID
// must test the result first.
TRef<IDBTemplateItem> NewItem(IInstanceData* iInstance, const QString& iClassID)
{
    TRef<IInterface> object;
    if (!iInstance->GetFactory()->TryCreateObjectByClassID(IDBTemplateItem::InterfaceID(), iClassID, object))
        return {};
    return Query<IDBTemplateItem>(object.Get());
}

// The class ID is read through IUpdateObject, since the template item interface is used here
// without knowing the concrete kind. It lets a test tell a Dummy from a MusicBlock after a drop or
// a reload.
QString ClassIDOf(IInterface* iObject) { return QueryForced<IUpdateObject>(iObject)->GetObjectClassID(); }

// A context with the record the item dialogs read.
TRef<TFormContext> DataContext(const TEditDBTemplateData& iData)
{
    // The dialogs look the record up under this key and fail without it, so the value has to be in
    // the context before the form is constructed.
    const TRef<TFormContext> context = MakeRef<TFormContext>();
    context->SetValue(cEditDBTemplateDataContext, MakeRef<TEditDBTemplateDataValue>(iData));
    return context;
}

// Shared ground for the dialog tests: a program instance, a made-up record in place of a library,
// and Open to get a loaded dialog. The forms are registered in the constructor body, when fProgram
// already exists.
class HourTemplateEditorTest : public ::testing::Test
{
protected:
    HourTemplateEditorTest() { RegisterTemplateForms(); }

    IInstanceData* Instance() const { return fProgram.Instance(); }

    // The record the dialogs get unless a test passes its own. Tests rely on its numbers: three
    // sub-playlists make 2 the highest valid index, and three hour templates fill the include box.
    // Database and Station are not set, so a test that needs library values has to add them.
    TEditDBTemplateData Data() const
    {
        TEditDBTemplateData data;
        data.SubPlaylists = {{QStringLiteral("Master"), 0}, {QStringLiteral("News"), 0}, {QStringLiteral("Ads"), 0}};
        // The pairs are ID and name, listed out of order. Natural order gives Afternoon, Hour 9,
        // Hour 10, while a plain text sort would put Hour 10 before Hour 9, so the include test
        // can tell the two apart.
        data.HourTemplateNames = {{QStringLiteral("10"), QStringLiteral("Hour 10")},
                                  {QStringLiteral("9"), QStringLiteral("Hour 9")},
                                  {QStringLiteral("3"), QStringLiteral("Afternoon")}};
        // Each folder gives its ID, then its parent's ID: "root" has no parent and "7" lies below
        // it.
        data.Folders = {{QStringLiteral("root"), QString(), QString(), false},
                        {QStringLiteral("7"), QStringLiteral("root"), QStringLiteral("Rock"), false}};
        // Built from data.Folders, so the folders have to be filled in before this line.
        data.FolderTree = std::shared_ptr<const TDBFolderTreeNode>(BuildFolderTree(data.Folders, true));
        return data;
    }

    // The dialog the registry picks for iItem, loaded with it.
    template <class F = TBaseDBTemplateItemConfigForm>
    std::unique_ptr<F> Open(IDBTemplateItem* iItem, const TEditDBTemplateData* iData = nullptr)
    {
        // A caller's record replaces the standard one entirely; nothing is merged. To change one
        // field, start from Data() and pass the changed copy, as the filter tests do.
        const TRef<TFormContext> context = DataContext(iData ? *iData : Data());
        std::unique_ptr<TBaseConfigForm> form = TBaseConfigForm::AutoCreate(nullptr, Instance(), context.Get(), iItem, false);
        // The cast gives null both when no dialog was created and when the registry picked a class
        // other than F. In the second case form still owns the dialog and deletes it on return, so
        // the caller sees an empty pointer either way.
        auto* typed = dynamic_cast<F*>(form.get());
        if (!typed)
            return {};
        // Ownership moves from form to the typed pointer. Without the release both would own the
        // same dialog and it would be deleted twice.
        static_cast<void>(form.release());
        return std::unique_ptr<F>(typed);
    }

    // Lives in the base fixture, so it is built before the members of derived fixtures and
    // destroyed after them. The served library of the grid tests is constructed from it and
    // depends on that order.
    TTestProgram fProgram;
};

// Checks the registry twice for each kind: the class it names for the item, and a dialog really
// created and loaded with that item. The second step also finds a dialog that is registered but
// cannot be built.
TEST_F(HourTemplateEditorTest, TheRegistryPicksTheDialogOfEveryKind)
{
    struct TCase
    {
        const char* ClassID;
        TClass Form;
    };
    // Several kinds share a dialog class, for example Dummy, StartOfHour and EndOfHour, so the
    // expected class has to be listed per kind and cannot be derived from the class ID. A new kind
    // needs a row here.
    const TCase cases[] = {
        {"Random", ClassOf<TRandomDBTemplateItemConfigForm>()},
        {"RandomFill", ClassOf<TRandomDBTemplateItemConfigForm>()},
        {"MostRecent", ClassOf<TBaseFolderDBTemplateItemConfigForm>()},
        {"Specific", ClassOf<TSpecificDBTemplateItemConfigForm>()},
        {"External", ClassOf<TExternalDBTemplateItemConfigForm>()},
        {"Dummy", ClassOf<TDummyDBTemplateItemConfigForm>()},
        {"StartOfHour", ClassOf<TDummyDBTemplateItemConfigForm>()},
        {"EndOfHour", ClassOf<TDummyDBTemplateItemConfigForm>()},
        {"MusicOneSong", ClassOf<TBaseMusicDBTemplateItemConfigForm>()},
        {"MusicFill", ClassOf<TBaseMusicDBTemplateItemConfigForm>()},
        {"MusicBlock", ClassOf<TBaseMusicDBTemplateItemConfigForm>()},
        {"RegionContainer", ClassOf<TRegionContainerDBTemplateItemConfigForm>()},
        {"AllFromSubPlaylist", ClassOf<TBaseSubPlaylistDBTemplateItemConfigForm>()},
        {"NextFromSubPlaylist", ClassOf<TBaseSubPlaylistDBTemplateItemConfigForm>()},
        {"SubPlaylistContainer", ClassOf<TSubPlaylistContainerDBTemplateItemConfigForm>()},
        {"Include", ClassOf<TIncludeDBTemplateItemConfigForm>()},
    };
    for (const TCase& c : cases) {
        const TRef<IDBTemplateItem> item = NewItem(Instance(), QString::fromLatin1(c.ClassID));
        // An assertion, because the lines below use the item; the class ID in the message tells
        // which row stopped the test.
        ASSERT_TRUE(item) << c.ClassID;
        EXPECT_EQ(TBaseConfigForm::FindFormClass(item.Get()), c.Form) << c.ClassID;
        // Opened as the common base class, which every dialog in the table derives from, so one
        // call fits all rows.
        const auto form = Open(item.Get());
        ASSERT_TRUE(form) << c.ClassID;
        // The External dialog has a title of its own and is checked after the loop.
        if (QString::fromLatin1(c.ClassID) != QLatin1String("External"))
                EXPECT_EQ(form->windowTitle(), QStringLiteral("Edit Template Item")) << c.ClassID;
    }
    const TRef<IDBTemplateItem> external = NewItem(Instance(), QStringLiteral("External"));
    EXPECT_EQ(Open(external.Get())->windowTitle(), QStringLiteral("External items"));
}

TEST_F(HourTemplateEditorTest, TheDialogNeedsItsRecordInTheContext)
{
    const TRef<IDBTemplateItem> item = NewItem(Instance(), QStringLiteral("Dummy"));
    // With nothing stored under the record's key the constructor itself throws, so no half-loaded
    // dialog comes into being.
    EXPECT_THROW(TBaseDBTemplateItemConfigForm(nullptr, MakeRef<TFormContext>().Get(), Instance()), EListError);
    const TRef<TFormContext> wrong = MakeRef<TFormContext>();
    // The key is present but holds a string list. This is a different failure from a missing key:
    // the lookup succeeds and the cast to the record's type fails.
    wrong->SetValue(cEditDBTemplateDataContext, MakeRef<TStringsAdapter>());
    // Written as try and catch because the message is compared as well; EXPECT_THROW would check
    // just the type. FAIL covers the case that nothing is thrown, and an exception of another type
    // leaves the test as a failure.
    try {
        TBaseDBTemplateItemConfigForm form(nullptr, wrong.Get(), Instance());
        FAIL() << "a value of another kind is refused";
    } catch (const EIntfCastError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Invalid class typecast"));
    }
}

// The restrictions are a text of 168 characters, 7 days of 24 hours with Monday first, where 1
// means allowed. Hour h of day d, counted from 1, is at (d - 1) * 24 + h. A grid with everything
// allowed is saved as an empty text, and characters missing at the end of a shorter text count as
// allowed.
TEST_F(HourTemplateEditorTest, HourRestrictionsReadWriteAndClick)
{
    const TRef<IDBTemplateItem> item = NewItem(Instance(), QStringLiteral("Dummy"));
    // Saves the dialog into the shared item and returns what the item now holds, so each case
    // compares the stored text and not the state of the grid.
    const auto save = [&](TBaseDBTemplateItemConfigForm& iForm) {
        iForm.Save(item.Get());
        return item->GetHourRestrictions();
    };
    // Covers just the first 24 of 168 characters. Saving fills the other 144 with 1, so the text
    // comes back longer than it was stored, though it means the same.
    const QString monday = QString(24, u'0');
    struct TCase
    {
        const char* Name;
        QString Stored;
        std::function<void(TBaseDBTemplateItemConfigForm&)> Clicks;
        QString Expected;
    };
    // Sets one character per day, at positions 7, 31, 55 and so on up to 151, and leaves the other
    // 161 at 0.
    const QString onlyHour7 = [] {
        QString text;
        for (int day = 0; day < 7; ++day)
            for (int hour = 0; hour < 24; ++hour)
                text += hour == 7 ? u'1' : u'0';
        return text;
    }();
    // Cell clicks take hour, column and shift: column 0 is the hour itself and acts on all days,
    // columns 1 to 7 are the days. Clicking hour 2 in column 2 changes position 24 + 2 = 26, hence
    // 24 ones, "110" and 141 ones. Header clicks take the column: 0 is the whole grid, 1 to 7 a
    // day, and 8 is past the last day.
    const TCase cases[] = {
        {"all allowed is stored empty", QString(), [](auto&) {}, QString()},
        {"24 zeros block Monday only", monday, [](auto&) {}, monday + QString(144, u'1')},
        {"one cell off and on again is empty", QString(),
         [](TBaseDBTemplateItemConfigForm& iForm) {
             // Position 2 * 24 + 5 = 53 goes off and comes back on. The grid is then full again
             // and has to be saved as the empty text, not as 168 ones.
             iForm.RestrictionCellClicked(5, 3, false);
             iForm.RestrictionCellClicked(5, 3, false);
         },
         QString()},
        {"a day cell toggles that hour of that day", QString(),
         [](TBaseDBTemplateItemConfigForm& iForm) { iForm.RestrictionCellClicked(2, 2, false); },
         QString(24, u'1') + QStringLiteral("110") + QString(141, u'1')},
        {"shift on an hour keeps only that hour", QString(),
         [](TBaseDBTemplateItemConfigForm& iForm) { iForm.RestrictionCellClicked(7, 0, true); }, onlyHour7},
        {"an hour allowed everywhere is turned off on all days", QString(),
         [](TBaseDBTemplateItemConfigForm& iForm) { iForm.RestrictionCellClicked(0, 0, false); },
         [] {
             // Hour 0 is the first character of each day, so a day becomes one 0 and 23 ones,
             // seven times over.
             QString text;
             for (int day = 0; day < 7; ++day)
                 text += u'0' + QString(23, u'1');
             return text;
         }()},
        {"an hour partly off is turned on everywhere", monday,
         [](TBaseDBTemplateItemConfigForm& iForm) {
             // Each hour is off on Monday and on for the other six days, which counts as partly
             // off, so a click turns it on for all days. After the 24th click nothing is blocked
             // and the text is empty.
             for (int hour = 0; hour < 24; ++hour)
                 iForm.RestrictionCellClicked(hour, 0, false);
         },
         QString()},
        {"a full day header turns the day off", QString(),
         [](TBaseDBTemplateItemConfigForm& iForm) { iForm.RestrictionHeaderClicked(7); },
         QString(144, u'1') + QString(24, u'0')},
        {"a partly blocked day header turns it on", monday,
         [](TBaseDBTemplateItemConfigForm& iForm) { iForm.RestrictionHeaderClicked(1); }, QString()},
        {"the corner header turns a full grid off", QString(),
         [](TBaseDBTemplateItemConfigForm& iForm) { iForm.RestrictionHeaderClicked(0); }, QString(168, u'0')},
        {"the corner header turns a partly blocked grid on", monday,
         [](TBaseDBTemplateItemConfigForm& iForm) { iForm.RestrictionHeaderClicked(0); }, QString()},
        {"other headers do nothing", monday,
         [](TBaseDBTemplateItemConfigForm& iForm) { iForm.RestrictionHeaderClicked(8); },
         monday + QString(144, u'1')},
        {"any character but 1 is not allowed", QStringLiteral("x1"), [](auto&) {},
         QStringLiteral("01") + QString(166, u'1')},
    };
    for (const TCase& c : cases) {
        // The item is reused by all cases, so the stored text is set afresh each time, and before
        // Open, because the dialog reads it while loading.
        item->SetHourRestrictions(c.Stored);
        const auto form = Open(item.Get());
        c.Clicks(*form);
        EXPECT_EQ(save(*form), c.Expected) << c.Name;
    }
}

// Loads an item with every common field set, saves it unchanged, then edits it and saves again.
// The first round shows that opening a dialog and pressing OK loses nothing, the second which
// controls follow timing and the infinite box.
TEST_F(HourTemplateEditorTest, TheCommonFieldsLoadAndSave)
{
    const TRef<IDBTemplateItem> item = NewItem(Instance(), QStringLiteral("Dummy"));
    {
        const TUpdateScope update(*QueryForced<IUpdateObject>(item.Get()));
        item->SetTiming(timSoft);
        // Times are fractions of a day, so -300 / 86400 is five minutes before the top of the
        // hour. The dialog shows the sign and the amount apart: the picker holds 0:05:00 and the
        // check box stands for the minus.
        item->SetFixTime(TDateTime(-300.0 / 86400.0));
        item->SetFixTimeFrame(30);
        item->SetOpener(QStringLiteral("0"));
        // Durations of items are in seconds, unlike fixed times, which are parts of a day; 205 is
        // 3:25.
        item->SetDuration(205);
        item->SetOptions(TDBTemplateItemOptions{tioPreventFloat, tioAutoDST});
        item->SetReplaceTitle(QStringLiteral("Weather"));
    }
    auto form = Open(item.Get());
    EXPECT_EQ(form->FixTimePicker()->time(), QTime(0, 5, 0));
    EXPECT_TRUE(form->BeforeTopOfHourBox()->isChecked());
    EXPECT_EQ(form->TimeFrameEdit()->text(), QStringLiteral("30"));
    EXPECT_TRUE(form->OpenerEdit()->text().isEmpty()) << "opener 0 is none";
    EXPECT_TRUE(form->FixTimePicker()->isEnabled());
    EXPECT_TRUE(form->TimeFrameEdit()->isEnabled());
    EXPECT_EQ(form->ReplaceTitleEdit()->text(), QStringLiteral("Weather"));
    // The rows of the options list are in the order of the enumeration, so an option's value is
    // its row. An option inserted in the middle of one has to be inserted at the same place in the
    // other.
    EXPECT_EQ(form->OptionsList()->item(int(tioPreventFloat))->checkState(), Qt::Checked);
    form->Save(item.Get());
    // Saving joins the picker and the check box again to -300 seconds. Compared with a tolerance
    // because seconds turned into parts of a day and back are not exact in floating point.
    EXPECT_NEAR(item->GetFixTime().Value() * 86400.0, -300.0, 1e-6);
    EXPECT_EQ(item->GetOpener(), QString()) << "saved as empty";
    EXPECT_EQ(item->GetOptions(), (TDBTemplateItemOptions{tioPreventFloat, tioAutoDST}));

    // The frame was 30 before, so the 0 expected below can come just from saving this text. It is
    // typed while timing is still soft and the field enabled; the save reads it although hard
    // timing has disabled the field by then.
    form->TimeFrameEdit()->setText(QStringLiteral("x"));
    // The entries of the timing box follow the enumeration too, so the enum value serves as index.
    form->TimingBox()->setCurrentIndex(int(timHard));
    EXPECT_FALSE(form->TimeFrameEdit()->isEnabled()) << "the frame is for soft fixed times";
    // An infinite item has no duration to estimate, so that picker is disabled, while the extra
    // duration stays open to change.
    form->InfiniteBox()->setChecked(true);
    EXPECT_FALSE(form->DurationPicker()->isEnabled());
    EXPECT_TRUE(form->ExtraDurationPicker()->isEnabled());
    form->Save(item.Get());
    EXPECT_EQ(item->GetFixTimeFrame(), 0) << "a frame that is no number is 0";
    EXPECT_EQ(item->GetDuration(), 205.0) << "the disabled estimate is still saved";
    EXPECT_EQ(item->GetTiming(), timHard);

    // A kind without opener and closer hides them and keeps what it stored.
    for (const QString& classID : {QStringLiteral("Dummy"), QStringLiteral("Random"), QStringLiteral("Include")}) {
        const TRef<IDBTemplateItem> kind = NewItem(Instance(), classID);
        // Set on the item directly, past the dialog, so that kinds whose dialog hides the group
        // also have a stored value which a careless save would clear.
        kind->SetCloser(QStringLiteral("77"));
        const auto kindForm = Open(kind.Get());
        // Asks isHidden and not isVisible: the dialog is never shown here, and a child of a window
        // that is not shown reports isVisible as false whatever its own state.
        EXPECT_EQ(!kindForm->OpenerCloserGroup()->isHidden(), kind->GetCapabilities().Contains(ticOpenerCloser))
            << classID.toStdString();
        kindForm->Save(kind.Get());
        EXPECT_EQ(kind->GetCloser(), QStringLiteral("77")) << classID.toStdString();
    }
}

// Takes the dialogs with fields of their own one after the other. Each block makes a new item, so
// they do not affect each other and can be changed separately.
TEST_F(HourTemplateEditorTest, TheKindsFieldsLoadAndSave)
{
    // A specific item of 3:25 sets the estimate; clearing it keeps it.
    const TRef<IDBTemplateItem> specific = NewItem(Instance(), QStringLiteral("Specific"));
    auto specificForm = Open<TSpecificDBTemplateItemConfigForm>(specific.Get());
    // Stands in for the dialog that picks an item from the library. Returning true means a choice
    // was made, with the ID and the duration in seconds handed back through the parameters.
    specificForm->SetSelectItem([](QString& ioID, double& oDuration) {
        ioID = QStringLiteral("42");
        oDuration = 205;
        return true;
    });
    specificForm->SelectItem();
    // 205 seconds are 3 * 60 + 25, shown as 0:03:25.
    EXPECT_EQ(specificForm->DurationPicker()->time(), QTime(0, 3, 25));
    specificForm->ClearItem();
    EXPECT_EQ(specificForm->DurationPicker()->time(), QTime(0, 3, 25));
    // Chosen again because ClearItem has just removed the reference; saving without this would not
    // store ID 42.
    specificForm->SelectItem();
    specificForm->Save(specific.Get());
    EXPECT_EQ(QueryForced<ISpecificDBTemplateItem>(specific.Get())->GetItem(), QStringLiteral("42"));
    EXPECT_EQ(specific->GetDuration(), 205.0);

    // "Block number:" takes numbers and keeps its value for other text.
    const TRef<IDBTemplateItem> music = NewItem(Instance(), QStringLiteral("MusicBlock"));
    QueryForced<IMusicDBTemplateItem>(music.Get())->SetBlock(3);
    auto musicForm = Open<TBaseMusicDBTemplateItemConfigForm>(music.Get());
    EXPECT_EQ(musicForm->BlockEdit()->text(), QStringLiteral("3"));
    musicForm->BlockEdit()->setText(QStringLiteral("5"));
    // Qt emits textEdited for typing but not for setText, so the signal is sent by hand. The
    // dialog takes the number over on this signal; setting the text alone would not count as
    // input.
    emit musicForm->BlockEdit()->textEdited(QStringLiteral("5"));
    musicForm->BlockEdit()->setText(QStringLiteral("abc"));
    // "abc" stays visible in the field, but the last valid number, 5, is what gets saved. The
    // stored 3 is not restored either.
    emit musicForm->BlockEdit()->textEdited(QStringLiteral("abc"));
    musicForm->Save(music.Get());
    EXPECT_EQ(QueryForced<IMusicDBTemplateItem>(music.Get())->GetBlock(), 5);

    // The random kind: type filter and attribute filters, unknown names kept.
    const TRef<IDBTemplateItem> random = NewItem(Instance(), QStringLiteral("Random"));
    const auto randomItem = QueryForced<IBaseRandomDBTemplateItem>(random.Get());
    randomItem->GetAttributes()->SetValue(QStringLiteral("Mood"), QStringLiteral("calm"));
    // A type other than 0 is stored first, so that choosing "(any)" below is a real change and the
    // saved 0 proves that it was written.
    randomItem->SetItemType(TPlaylistItemType(2));
    auto randomForm = Open<TRandomDBTemplateItemConfigForm>(random.Get());
    // The position of a name in AttributeNames is also its row in the filter grid, which the lines
    // below use for both reading and setting the filter.
    const int moodRow = int(randomForm->AttributeNames().indexOf(QStringLiteral("Mood")));
    ASSERT_GE(moodRow, 0) << "a filter on a name that is no standard attribute still has its row";
    EXPECT_EQ(randomForm->FilterGrid()->item(moodRow, 1)->text(), QStringLiteral("calm"));
    EXPECT_EQ(randomForm->TypeBox()->itemText(0), QStringLiteral("(any)"));
    randomForm->TypeBox()->setCurrentIndex(0);
    // An empty filter text means no filter. On save the attribute is removed from the item
    // altogether instead of being kept with an empty value.
    randomForm->SetFilter(moodRow, QString());
    randomForm->Save(random.Get());
    EXPECT_EQ(randomItem->GetItemType(), TPlaylistItemType(0));
    EXPECT_EQ(randomItem->GetAttributes()->IndexOfName(QStringLiteral("Mood")), -1) << "a cleared filter is removed";
    EXPECT_EQ(randomForm->FilterGrid()->rowCount(), randomForm->AttributeNames().size()) << "its row stays";
    // A dialog opened anew builds its rows from what the item holds now. Mood is no standard
    // attribute and has no filter left, so nothing brings the row back.
    EXPECT_EQ(Open<TRandomDBTemplateItemConfigForm>(random.Get())->AttributeNames().indexOf(QStringLiteral("Mood")), -1);
    // The record tells the dialog which column of the grid was clicked to open it. For the filters
    // column the random dialog starts on its filters page.
    TEditDBTemplateData filterClick = Data();
    filterClick.ClickedColumn = int(TDBTemplateTreeViewColumn::colFilters);
    auto filtersFirst = Open<TRandomDBTemplateItemConfigForm>(random.Get(), &filterClick);
    EXPECT_EQ(filtersFirst->Pages()->currentWidget(), filtersFirst->FiltersPage());

    // Include: names in natural order; a deleted template selects nothing.
    const TRef<IDBTemplateItem> include = NewItem(Instance(), QStringLiteral("Include"));
    auto includeForm = Open<TIncludeDBTemplateItemConfigForm>(include.Get());
    ASSERT_EQ(includeForm->TemplateBox()->count(), 3);
    // Index 0 is Afternoon, so the names are sorted as a person would: 9 before 10, not by
    // character.
    EXPECT_EQ(includeForm->TemplateBox()->itemText(1), QStringLiteral("Hour 9"));
    EXPECT_EQ(includeForm->TemplateBox()->itemText(2), QStringLiteral("Hour 10"));
    // Changed on the item after includeForm was loaded, so a new dialog is opened to see it. The
    // box finds the entry by the template's ID, not by its place in the list.
    QueryForced<IIncludeDBTemplateItem>(include.Get())->SetTemplateID(QStringLiteral("10"));
    EXPECT_EQ(Open<TIncludeDBTemplateItemConfigForm>(include.Get())->TemplateBox()->currentText(),
              QStringLiteral("Hour 10"));
    // No template in the record has ID 99. The box selects nothing, and saving in that state
    // writes an empty ID, so OK drops the dead reference. The sub-playlist kinds behave
    // differently and keep an index they cannot show.
    QueryForced<IIncludeDBTemplateItem>(include.Get())->SetTemplateID(QStringLiteral("99"));
    includeForm = Open<TIncludeDBTemplateItemConfigForm>(include.Get());
    EXPECT_EQ(includeForm->TemplateBox()->currentIndex(), -1);
    includeForm->Save(include.Get());
    EXPECT_EQ(QueryForced<IIncludeDBTemplateItem>(include.Get())->GetTemplateID(), QString());

    // Dummy: the bound fields.
    const TRef<IDBTemplateItem> dummy = NewItem(Instance(), QStringLiteral("Dummy"));
    auto dummyForm = Open<TDummyDBTemplateItemConfigForm>(dummy.Get());
    dummyForm->TitleEdit()->setText(QStringLiteral("Link"));
    dummyForm->ArtistEdit()->setText(QStringLiteral("Host"));
    // The index in the type box is the item type's number, so entry 3 is saved as type 3.
    dummyForm->TypeBox()->setCurrentIndex(3);
    // Found by its name, so the test does not depend on the order of the colors. Red is stored as
    // 0x0000FF: the red part sits in the lowest byte.
    dummyForm->ColorBox()->setCurrentIndex(dummyForm->ColorBox()->findText(QStringLiteral("Red")));
    dummyForm->Save(dummy.Get());
    const auto dummyItem = QueryForced<IBaseDummyDBTemplateItem>(dummy.Get());
    EXPECT_EQ(dummyItem->GetItemTitle(), QStringLiteral("Link"));
    EXPECT_EQ(dummyItem->GetItemArtist(), QStringLiteral("Host"));
    EXPECT_EQ(dummyItem->GetItemType(), TPlaylistItemType(3));
    EXPECT_EQ(dummyItem->GetItemColor(), TColor(0x0000FF));
}

TEST_F(HourTemplateEditorTest, ContainerAndSubPlaylistKindsKeepWhatTheyDoNotShow)
{
    // A region container on a two-region instance keeps regions 3..255.
    const TRef<IDBTemplateItem> container = NewItem(Instance(), QStringLiteral("RegionContainer"));
    const auto regions = QueryForced<IRegionContainerDBTemplateItem>(container.Get());
    // Gives every region a known value that differs from its neighbors: region 1 gets 1, region 2
    // gets 2, region 3 gets 0, and so on. After the save, regions 3 to 255 must still follow this
    // rule although the dialog had no tab for them.
    for (int region = 1; region <= 255; ++region)
        regions->SetSubPlaylist(quint8(region), region % 3);
    auto form = Open<TRegionContainerDBTemplateItemConfigForm>(container.Get());
    // The number of tabs comes from the instance's settings, so tabs are added or removed until
    // there are exactly two, whatever the instance has.
    while (form->RegionTabs()->count() < 2)
        form->RegionTabs()->addTab(QStringLiteral("Region %1").arg(form->RegionTabs()->count() + 1));
    while (form->RegionTabs()->count() > 2)
        form->RegionTabs()->removeTab(form->RegionTabs()->count() - 1);
    // Goes to the second tab and back because a tab bar sends no change signal when the current
    // tab is selected again. Without the detour the box might not be reloaded for region 1.
    form->RegionTabs()->setCurrentIndex(1);
    form->RegionTabs()->setCurrentIndex(0);
    EXPECT_EQ(form->SubPlaylistBox()->currentIndex(), 1) << "region 1 shows its sub-playlist";
    form->SubPlaylistBox()->setCurrentIndex(2);
    // Leaving a tab must keep what was chosen for it. The 2 selected for region 1 is no longer on
    // screen when the dialog is saved and still has to reach the item.
    form->RegionTabs()->setCurrentIndex(1);
    EXPECT_EQ(form->SubPlaylistBox()->currentIndex(), 2) << "region 2 shows its own";
    form->Save(container.Get());
    EXPECT_EQ(regions->GetSubPlaylist(1), 2);
    EXPECT_EQ(regions->GetSubPlaylist(2), 2);
    for (int region = 3; region <= 255; ++region)
        ASSERT_EQ(regions->GetSubPlaylist(quint8(region)), region % 3) << region;
    // A stored index past the list shows the last sub-playlist.
    regions->SetSubPlaylist(1, 9);
    form = Open<TRegionContainerDBTemplateItemConfigForm>(container.Get());
    // An instance without regions gives no tabs; one is added so that region 1 can be selected at
    // all.
    if (form->RegionTabs()->count() == 0)
        form->RegionTabs()->addTab(QStringLiteral("Region 1"));
    form->RegionTabs()->setCurrentIndex(0);
    EXPECT_EQ(form->SubPlaylistBox()->currentIndex(), 2);

    // A sub-playlist item keeps a stored index past the list unless one is chosen.
    const TRef<IDBTemplateItem> next = NewItem(Instance(), QStringLiteral("NextFromSubPlaylist"));
    const auto subPlaylist = QueryForced<ISubPlaylistDBTemplateItem>(next.Get());
    subPlaylist->SetSubPlaylist(7);
    auto subForm = Open<TBaseSubPlaylistDBTemplateItemConfigForm>(next.Get());
    EXPECT_EQ(subForm->SubPlaylistBox()->currentIndex(), 2) << "shown clamped";
    // The box shows 2, but the item holds 7. Saving the shown index would silently point the item
    // at another sub-playlist, so the dialog writes the index just when the user has chosen one.
    subForm->Save(next.Get());
    EXPECT_EQ(subPlaylist->GetSubPlaylist(), 7) << "OK alone does not retarget the item";
    subForm->SubPlaylistBox()->setCurrentIndex(1);
    // Qt emits activated for a choice by the user and not for setCurrentIndex, so it is sent by
    // hand. This signal is what separates a real choice from the clamped index shown on loading.
    emit subForm->SubPlaylistBox()->activated(1);
    subForm->Save(next.Get());
    EXPECT_EQ(subPlaylist->GetSubPlaylist(), 1);
}

// ---- the grid and the editor over a library ----

class HourTemplateGridTest : public HourTemplateEditorTest
{
protected:
    // Adds a served SQLite library and an access to it. The library is built from fProgram, which
    // the base class has already constructed, and the access is made over the library's
    // connection.
    HourTemplateGridTest()
        : fLibrary(fProgram, seSQLite)
        , fAccess(fLibrary.Connection().CreateAccess(false))
    {
    }

    // The name and password have to be on the connection before the access is created. They are
    // not set back afterwards, so a test that needs both kinds of access should take the other one
    // first; here fAccess already exists from the constructor.
    TRef<IDBAccess> ReaderAccess()
    {
        fLibrary.Connection().SetAuthUser(TServedLibrary::cReader.Name);
        fLibrary.Connection().SetAuthPassword(TServedLibrary::cReader.Password);
        return fLibrary.Connection().CreateAccess(false);
    }

    // Declared before fAccess, and the order matters: members are built in this order and
    // destroyed in reverse, so the access is gone before the library and its connection are.
    TServedLibrary fLibrary;
    TRef<IDBAccess> fAccess;
};

// Finds the row of an item by comparing pointers, so two equal items are not mixed up. Returns
// null when the tree has no such row yet, which WaitFor conditions use. The node belongs to the
// tree's model; look it up again after a change instead of keeping it.
TListTreeNode* ItemRow(TDBTemplateTreeView& iTree, IInterface* iItem)
{
    for (const auto& child : iTree.Model()->Root()->Children)
        if (child->Kind == cItemNodeKind && child->Item.Get() == iItem)
            return child.get();
    return nullptr;
}

// Counts the rows that stand for template items and leaves out the underrun rows the tree puts
// between them, so the result can be compared with the number of items in the template.
int ItemRowCount(TDBTemplateTreeView& iTree)
{
    int count = 0;
    for (const auto& child : iTree.Model()->Root()->Children)
        count += child->Kind == cItemNodeKind;
    return count;
}

// Counts the rows the tree adds for time not filled by items. They belong to no template item and
// come and go as timings change.
int UnderrunRows(TDBTemplateTreeView& iTree)
{
    int count = 0;
    for (const auto& child : iTree.Model()->Root()->Children)
        count += child->Kind == cUnderrunNodeKind;
    return count;
}

// Builds an hour whose times can be worked out by hand: 25 minutes, then 3 minutes, then items
// that add no time of their own. The include therefore begins at 00:28:00, and the rest of the
// test is calculated from that.
TEST_F(HourTemplateGridTest, TheGridShowsTimesUnderrunsHeightsAndReferences)
{
    const TRef<IDBTemplate> edited = NewHourTemplate(Instance());
    const TRef<IDBTemplateItem> long25 = NewItem(Instance(), QStringLiteral("Dummy"));
    long25->SetDuration(25 * 60);
    const TRef<IDBTemplateItem> short3 = NewItem(Instance(), QStringLiteral("Dummy"));
    short3->SetDuration(3 * 60);
    const TRef<IDBTemplateItem> fixed = NewItem(Instance(), QStringLiteral("NextFromSubPlaylist"));
    // Neither sub-playlist 99 nor template 12345 below exists. The grid shows "?" for such
    // references and leaves the stored values alone.
    QueryForced<ISubPlaylistDBTemplateItem>(fixed.Get())->SetSubPlaylist(99);
    const TRef<IDBTemplateItem> include = NewItem(Instance(), QStringLiteral("Include"));
    QueryForced<IIncludeDBTemplateItem>(include.Get())->SetTemplateID(QStringLiteral("12345"));
    const TRef<IDBTemplateItem> folder = NewItem(Instance(), QStringLiteral("Random"));
    QueryForced<IBaseRandomDBTemplateItem>(folder.Get())->SetItemType(TPlaylistItemType(1));
    QueryForced<IBaseRandomDBTemplateItem>(folder.Get())->GetAttributes()->SetValue(QStringLiteral("Mood"),
                                                                                    QStringLiteral("calm"));
    // A new hour template already has two items, the start and the end of the hour. Inserting at
    // count - 1 puts each item before the end marker and after the ones inserted earlier, so
    // long25 gets index 1, short3 index 2, and so on.
    for (IDBTemplateItem* item : {long25.Get(), short3.Get(), fixed.Get(), include.Get(), folder.Get()})
        edited->Insert(edited->GetCount() - 1, item);

    TDBAdminTemplateEditForm form(nullptr, false, edited.Get(), fAccess->GetDefaultStation(), fAccess.Get(), nullptr,
                                  Instance());
    TDBTemplateTreeView& tree = *form.ItemsPage()->TemplateTree();
    EXPECT_EQ(form.Pages()->currentIndex(), 1) << "an existing template opens on Items";
    // The rows are filled in through the event loop, not in the constructor, so the test has to
    // wait before it reads a cell. The row counts and sync count in the message help to see
    // whether the list never arrived or came without this item.
    ASSERT_TRUE(WaitFor([&] { return ItemRow(tree, folder.Get()) != nullptr; }))
        << tree.Model()->Root()->Children.size() << " rows, " << tree.SyncCount() << " syncs, list "
        << (tree.List() != nullptr) << " count " << edited->GetCount();
    // A row is 6 pixels high per minute: 25 * 6 = 150. Three minutes would give 18, but the row is
    // 24 high, so short items are kept at a least height.
    EXPECT_EQ(tree.GetNodeHeight(*ItemRow(tree, long25.Get())), 150);
    EXPECT_EQ(tree.GetNodeHeight(*ItemRow(tree, short3.Get())), 24);
    EXPECT_EQ(tree.GetCellText(*ItemRow(tree, fixed.Get()), int(TDBTemplateTreeViewColumn::colFolderCategory)),
              QStringLiteral("?"));
    EXPECT_EQ(tree.GetCellText(*ItemRow(tree, include.Get()), int(TDBTemplateTreeViewColumn::colFolderCategory)),
              QStringLiteral("?"));
    // The start time is the sum of what comes before: 25 minutes of long25. The number in the next
    // check is 3 because the start marker is row 1 and long25 row 2.
    EXPECT_EQ(tree.GetCellText(*ItemRow(tree, short3.Get()), int(TDBTemplateTreeViewColumn::colTime)),
              QStringLiteral("00:25:00"));
    EXPECT_EQ(tree.GetCellText(*ItemRow(tree, short3.Get()), int(TDBTemplateTreeViewColumn::colNumber)),
              QStringLiteral("3"));
    // Just the end is compared, since the text for the item type stands before the attribute
    // filters.
    EXPECT_TRUE(tree.GetCellText(*ItemRow(tree, folder.Get()), int(TDBTemplateTreeViewColumn::colFilters))
                    .endsWith(QStringLiteral(", Mood=calm")));
    // A replacement title takes the place of the start time in this column. No waiting is needed,
    // as the cell text is worked out from the item when it is asked for.
    short3->SetReplaceTitle(QStringLiteral("Weather"));
    EXPECT_EQ(tree.GetCellText(*ItemRow(tree, short3.Get()), int(TDBTemplateTreeViewColumn::colTime)),
              QStringLiteral("Weather"));

    // The end marker is fixed at the hour's end: the time still missing
    // before it is an underrun; a hard fixed time within the hour adds one.
    EXPECT_EQ(UnderrunRows(tree), 1);
    {
        const TUpdateScope update(*QueryForced<IUpdateObject>(include.Get()));
        include->SetTiming(timHard);
        // 40 minutes, as part of a day. The items before it end at 28 minutes, so a hard start
        // here leaves 12 minutes open.
        include->SetFixTime(TDateTime(40.0 * 60 / 86400.0));
    }
    ASSERT_TRUE(WaitFor([&] { return UnderrunRows(tree) == 2; })) << "a red Underrun row comes";
    // A reference to the model's own list and not a copy, so it shows the rows as they are after
    // later changes too.
    const auto& rows = tree.Model()->Root()->Children;
    const TListTreeNode* includeRow = ItemRow(tree, include.Get());
    const int includeIndex = tree.Model()->Root()->IndexOf(includeRow);
    // The row above is read next, so the index must be at least 1; this also stops the test when
    // the row was not found.
    ASSERT_GT(includeIndex, 0);
    const TListTreeNode& underrun = *rows[includeIndex - 1];
    ASSERT_EQ(underrun.Kind, cUnderrunNodeKind) << "above its item";
    EXPECT_EQ(tree.GetCellText(underrun, int(TDBTemplateTreeViewColumn::colType)), QStringLiteral("Underrun"));
    // 00:40:00 less 00:28:00 is 00:12:00, and the gap begins where the previous items end. The
    // height checked below follows the same scale as item rows: 12 * 6 = 72.
    EXPECT_EQ(tree.GetCellText(underrun, int(TDBTemplateTreeViewColumn::colDuration)), QStringLiteral("00:12:00"));
    EXPECT_EQ(tree.GetCellText(underrun, int(TDBTemplateTreeViewColumn::colTime)), QStringLiteral("00:28:00"));
    EXPECT_EQ(tree.GetNodeHeight(underrun), 72);
    EXPECT_EQ(tree.GetCellStyle(underrun, 0, Qt::BackgroundRole).value<QColor>(), QColor(231, 76, 60));
    // The fixed time stays stored, but with normal timing it no longer holds the item in place.
    // The item follows the one before it directly and the gap moves back to the end of the hour.
    include->SetTiming(timNormal);
    ASSERT_TRUE(WaitFor([&] { return UnderrunRows(tree) == 1; })) << "and goes again";
    EXPECT_NE(rows[tree.Model()->Root()->IndexOf(ItemRow(tree, include.Get())) - 1]->Kind, cUnderrunNodeKind);

    // Focusing the folder cell of a folder item opens its editor at once.
    form.show();
    // Making the cell current is the action under test: the tree reacts to that alone, without a
    // double click or a key, and the editor opens a little later through the event loop.
    const QModelIndex cell = tree.IndexOfNode(ItemRow(tree, folder.Get()), TDBTemplateTreeViewColumn::colFolderCategory);
    tree.setCurrentIndex(cell);
    ASSERT_TRUE(WaitFor([&] { return tree.IsEditingCell(); }));
    ASSERT_NE(tree.FolderEditorButton(), nullptr);
    // Stands in for the folder picker behind the button in the cell. The chosen folder reaches the
    // item when EndCellEdit closes the editor.
    tree.SetSelectFolder([](QString& ioID) {
        ioID = QStringLiteral("unsorted");
        return true;
    });
    tree.SelectFolderInEditor();
    tree.EndCellEdit();
    EXPECT_EQ(QueryForced<IBaseFolderDBTemplateItem>(folder.Get())->GetFolder(), QStringLiteral("unsorted"));
    // A sub-playlist item gets the list, clamped to it.
    tree.setCurrentIndex(tree.IndexOfNode(ItemRow(tree, fixed.Get()), TDBTemplateTreeViewColumn::colFolderCategory));
    ASSERT_TRUE(WaitFor([&] { return tree.SubPlaylistEditor() != nullptr; }));
    // Sub-playlist 99 is past the end of the list, so the editor cannot show it as it is.
    // Cancelling must leave the 99 and not write the entry shown instead.
    tree.CancelCellEdit();
    EXPECT_EQ(QueryForced<ISubPlaylistDBTemplateItem>(fixed.Get())->GetSubPlaylist(), 99) << "cancel keeps it";
    // Other kinds are not edited in place.
    tree.setCurrentIndex(tree.IndexOfNode(ItemRow(tree, short3.Get()), TDBTemplateTreeViewColumn::colFolderCategory));
    // One round of events and no WaitFor, since the test expects that nothing happens: an editor
    // that was going to open would have been queued by the line above.
    QCoreApplication::processEvents();
    EXPECT_FALSE(tree.IsEditingCell());
}

TEST_F(HourTemplateGridTest, TheFilterEditorOffersTheLibrarysValues)
{
    // Two library items with different moods, so that the list of values has to be collected over
    // all items. The attribute rows are inserted with SQL, using the ID AddItem returned.
    for (const auto& [title, mood] : {std::pair{"One", "calm"}, std::pair{"Two", "wild"}}) {
        const QString id = fLibrary.AddItem(QString::fromLatin1(title) + QStringLiteral(".wav"), QString::fromLatin1(title));
        fLibrary.Library().Execute(
            QStringLiteral("INSERT INTO item_attributes (item, name, value) VALUES (%1, 'Mood', '%2')").arg(id, QLatin1String(mood)));
    }
    TEditDBTemplateData data = Data();
    // The standard record has no library. The dialog reads the values to offer through this access
    // and for this station, so both have to be set before it is opened.
    data.Database = fAccess;
    data.Station = fAccess->GetDefaultStation();
    const TRef<IDBTemplateItem> random = NewItem(Instance(), QStringLiteral("Random"));
    const auto form = Open<TRandomDBTemplateItemConfigForm>(random.Get(), &data);
    EXPECT_EQ(form->ValuesOfAttribute(QStringLiteral("Mood")), (QStringList{QStringLiteral("calm"), QStringLiteral("wild")}));
    // An attribute no item carries gives an empty list and is not an error.
    EXPECT_TRUE(form->ValuesOfAttribute(QStringLiteral("Tempo")).isEmpty());
}

// Opens the editor with the reader's rights. The template can be looked at and exported, but every
// way to change it is closed: rows, name, OK, import, adding and dropping.
TEST_F(HourTemplateGridTest, AUserBelowManagerOnlyLooks)
{
    const TRef<IDBAccess> reader = ReaderAccess();
    const TRef<IDBTemplate> edited = NewHourTemplate(Instance());
    edited->SetName(QStringLiteral("Morning"));
    TDBAdminTemplateEditForm form(nullptr, false, edited.Get(), reader->GetDefaultStation(), reader.Get(), nullptr,
                                  Instance());
    TEditDBTemplateForm& page = *form.ItemsPage();
    // Reading still works with these rights: the start and end markers of a new template appear.
    ASSERT_TRUE(WaitFor([&] { return ItemRowCount(*page.TemplateTree()) == 2; }));
    EXPECT_FALSE(page.CanEdit());
    // The rights have to show in the flags the model reports for every row, since views and drag
    // and drop go by these.
    for (const auto& row : page.TemplateTree()->Model()->Root()->Children)
        EXPECT_FALSE(page.TemplateTree()->Model()->flags(page.TemplateTree()->Model()->IndexOf(row.get())) &
                     Qt::ItemIsEnabled);
    EXPECT_FALSE(form.OKButton()->isEnabled());
    EXPECT_FALSE(form.NameEdit()->isEnabled());
    EXPECT_FALSE(page.ImportButton()->isEnabled());
    // Exporting writes a file and does not change the template or the library, so it stays
    // available.
    EXPECT_TRUE(page.ExportButton()->isEnabled());
    EXPECT_FALSE(page.AddButton()->isEnabled());
    // Called directly, past the disabled buttons, to check that the method refuses the item
    // itself. The count of 2 below confirms that nothing was added before it said no.
    EXPECT_FALSE(page.DropNewItem(QStringLiteral("Dummy"), nullptr, dmNowhere));
    EXPECT_EQ(edited->GetCount(), 2);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Hour Template - Morning"));
}

TEST_F(HourTemplateGridTest, TemplateFilesAndTheName)
{
    QTemporaryDir folder;
    const TRef<IDBTemplate> edited = NewHourTemplate(Instance());
    // The second argument marks the template as new, which decides the first page: General for a
    // new one, Items for an existing one as in the grid test.
    TDBAdminTemplateEditForm form(nullptr, true, edited.Get(), fAccess->GetDefaultStation(), fAccess.Get(), nullptr,
                                  Instance());
    EXPECT_EQ(form.Pages()->currentIndex(), 0) << "a new template opens on General";
    QStringList messages;
    // The form and its items page report separately; both are led into one list here instead of
    // opening message boxes that would stop the test. Counts of messages therefore cover both.
    form.SetShowMessage([&](const QString& iMessage) { messages << iMessage; });
    TEditDBTemplateForm& page = *form.ItemsPage();
    page.SetShowMessage([&](const QString& iMessage) { messages << iMessage; });
    // The 16 kinds in the registry test are the least number of buttons expected.
    EXPECT_GE(page.NewItemButtons().size(), 16) << "a button per item kind";
    // Dropped on no row, so the item goes to the end, after the end marker, as index 2 of 3. The
    // broken file check below uses that item.
    ASSERT_TRUE(page.DropNewItem(QStringLiteral("Dummy"), nullptr, dmNowhere));
    EXPECT_EQ(edited->GetCount(), 3);

    const QString file = folder.filePath(QStringLiteral("hour.xml"));
    ASSERT_TRUE(page.ExportToFile(file));
    QProcess lint;
    // Needs the xmllint program on the machine. It checks that the exported file is well-formed
    // XML with a parser other than the program's own; if it cannot be started, waitForFinished
    // returns false and the test stops here.
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    ASSERT_TRUE(lint.waitForFinished(60000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();

    // A failed write names the file and leaves what was there.
    QFile::copy(file, folder.filePath(QStringLiteral("old.xml")));
    // A path below a regular file cannot be created whatever rights the user has, so the write
    // fails reliably. The file in the way is the earlier export, and its bytes must be the same
    // afterwards.
    const QString below = file + QStringLiteral("/x.xml");
    EXPECT_FALSE(page.ExportToFile(below));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Error writing %1: ").arg(below)));
    EXPECT_EQ(ReadFileBytes(file), ReadFileBytes(folder.filePath(QStringLiteral("old.xml"))));

    // A broken file changes nothing.
    const QString broken = folder.filePath(QStringLiteral("broken.xml"));
    // Cut off in the middle of a tag, so the parser fails after it has already seen the start of a
    // template.
    WriteFileBytes(broken, QByteArrayLiteral("<DBTemplate><DBTemplateItem"));
    // Marks the item, so the test can tell it from a new one. The count alone would not show that
    // the items had been thrown away and made again.
    edited->GetItem(2)->SetReplaceTitle(QStringLiteral("kept"));
    EXPECT_FALSE(page.ImportFromFile(broken));
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Error loading %1: ").arg(broken)));
    EXPECT_EQ(edited->GetCount(), 3);
    EXPECT_EQ(edited->GetItem(2)->GetReplaceTitle(), QStringLiteral("kept"));

    // More than 10,000 items are refused.
    QByteArray many = "<DBTemplate Name=\"Big\">";
    // Running up to and including the limit gives one item more than allowed, the smallest file
    // that must be refused.
    for (int index = 0; index <= cMaxImportedTemplateItems; ++index)
        many += "<DBTemplateItem Class=\"Dummy\"/>";
    many += "</DBTemplate>";
    const QString big = folder.filePath(QStringLiteral("big.xml"));
    WriteFileBytes(big, many);
    EXPECT_FALSE(page.ImportFromFile(big));
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Error loading %1: ").arg(big)));
    EXPECT_EQ(edited->GetCount(), 3);

    // A good file replaces the items.
    const TRef<IDBTemplate> other = NewHourTemplate(Instance());
    // A new template with two items. The edited one holds three, so a count of 2 after the import
    // shows that the items were replaced; adding them would give 5.
    other->SaveToFile(folder.filePath(QStringLiteral("two.xml")));
    EXPECT_TRUE(page.ImportFromFile(folder.filePath(QStringLiteral("two.xml"))));
    EXPECT_EQ(edited->GetCount(), 2);

    // OK needs a name.
    const int before = int(messages.size());
    form.btnOkClick();
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_EQ(messages.last(), QStringLiteral("You must enter a name."));
    // The dialog is not accepted: the result is still 0, the value QDialog starts with. The
    // template gets its name when OK succeeds.
    EXPECT_EQ(form.result(), 0);
    form.NameEdit()->setText(QStringLiteral("Noon"));
    form.btnOkClick();
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    EXPECT_EQ(edited->GetName(), QStringLiteral("Noon"));
}

TEST_F(HourTemplateEditorTest, TheEmbeddedPlaylistEditorAddsOnlyAfterOK)
{
    const TRef<IPlaylist> playlist = Instance()->GetFactory()->CreatePlaylist();
    // Created without a playlist, the state in which the page has nothing to load into or save
    // from. SetList ends it and enables the buttons.
    TPlaylistEditorForm page(nullptr, Instance(), nullptr, QStringLiteral("ExternalDBTemplateItemEdit"));
    EXPECT_FALSE(page.LoadButton()->isEnabled()) << "no playlist, no load";
    EXPECT_FALSE(page.SaveAsButton()->isEnabled());
    page.SetList(playlist.Get());
    EXPECT_TRUE(page.LoadButton()->isEnabled());
    bool accept = false;
    int shown = 0;
    // Stands in for the item dialog. It reads accept through the reference, so the test can answer
    // Cancel first and OK later with the same callback, and shown counts how often the dialog was
    // asked for.
    page.SetEditItem([&](IPlaylistItem*, bool) {
        ++shown;
        return accept;
    });
    const TRef<IPlaylistItem> first = Instance()->GetFactory()->CreateDummyPlaylistItem();
    EXPECT_FALSE(page.AddObject(first.Get()));
    EXPECT_EQ(playlist->GetCount(), 0) << "Cancel of a new item adds nothing";
    accept = true;
    // The same item object is offered again after the refusal, and this time it is added. Two
    // calls of the dialog in all show that it comes up on every attempt.
    EXPECT_TRUE(page.AddObject(first.Get()));
    EXPECT_EQ(playlist->GetCount(), 1);
    EXPECT_EQ(shown, 2);
    // OK is pressed, but the address consists of blanks. It counts as empty, so no item is made.
    page.SetAskURL([](QString& oURL) {
        oURL = QStringLiteral("  ");
        return true;
    });
    page.InsertRemoteFile();
    EXPECT_EQ(playlist->GetCount(), 1) << "an empty URL adds nothing";

    // "Load..." replaces; its Cancel keeps.
    QTemporaryDir folder;
    const TRef<IPlaylist> stored = Instance()->GetFactory()->CreatePlaylist();
    for (int index = 0; index < 3; ++index)
        stored->Add(Instance()->GetFactory()->CreateDummyPlaylistItem().Get());
    const QString file = folder.filePath(QStringLiteral("three.kvp"));
    stored->SaveToFile(file);
    // A default result means the file dialog was cancelled. LoadPlaylist returns false and must
    // not have emptied the playlist beforehand.
    page.SetFileDialog([](const TFileDialogRequest&) { return TFileDialogResult{}; });
    EXPECT_FALSE(page.LoadPlaylist());
    EXPECT_EQ(playlist->GetCount(), 1);
    // Answers with the stored file. The title is checked inside the callback, because the request
    // exists just there.
    page.SetFileDialog([&](const TFileDialogRequest& iRequest) {
        EXPECT_EQ(iRequest.Title, QStringLiteral("Load Playlist"));
        return TFileDialogResult{true, {file}, iRequest.FilterIndex};
    });
    EXPECT_TRUE(page.LoadPlaylist());
    // The playlist held one item and the file has three; 3 and not 4 shows that loading replaces
    // the contents.
    EXPECT_EQ(playlist->GetCount(), 3);
}

TEST_F(HourTemplateEditorTest, TheExternalDialogWorksOnACopy)
{
    const TRef<IDBTemplateItem> external = NewItem(Instance(), QStringLiteral("External"));
    // This reference is to the playlist the item itself uses, so it shows at once when the dialog
    // changes the item too early.
    const TRef<IPlaylist> items = QueryForced<IExternalDBTemplateItem>(external.Get())->GetItems();
    items->Add(Instance()->GetFactory()->CreateDummyPlaylistItem().Get());
    auto form = Open<TExternalDBTemplateItemConfigForm>(external.Get());
    // Accepts every new item, so AddObject adds it without showing a dialog.
    form->PlaylistEditor()->SetEditItem([](IPlaylistItem*, bool) { return true; });
    form->PlaylistEditor()->AddObject(Instance()->GetFactory()->CreateDummyPlaylistItem().Get());
    // The dialog's copy has the stored item and the new one, while the item's own playlist still
    // has one. Save brings the contents over into that same playlist, which is why items sees 2 at
    // the end.
    EXPECT_EQ(form->Items()->GetCount(), 2);
    EXPECT_EQ(items->GetCount(), 1) << "Cancel leaves the item's playlist as it was";
    form->Save(external.Get());
    EXPECT_EQ(items->GetCount(), 2);
}

// ---- made in the editor, stored, read back and scheduled on every engine ----

class HourTemplateEnginesTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    // This fixture is parameterized by engine and does not derive from the editor fixture, so it
    // has to register the forms itself before the test opens a dialog.
    HourTemplateEnginesTest() { RegisterTemplateForms(); }
    TTestProgram fProgram;
};

// Follows a template through its whole life on one engine: drop the items, configure one, confirm
// the form, save, load into a new object, compare, save again and generate. Each step uses the
// result of the one before, so the conditions later steps build on are assertions.
TEST_P(HourTemplateEnginesTest, ATemplateMadeInTheEditorReadsBackAndSchedules)
{
    IInstanceData* instance = fProgram.Instance();
    TServedLibrary library(fProgram, GetParam().Engine);
    const TRef<IDBAccess> access = library.Connection().CreateAccess(false);
    const QString station = access->GetDefaultStation();

    const TRef<IDBTemplate> edited = NewHourTemplate(instance);
    TDBAdminTemplateEditForm form(nullptr, true, edited.Get(), station, access.Get(), nullptr, instance);
    TEditDBTemplateForm& page = *form.ItemsPage();
    TDBTemplateTreeView& tree = *page.TemplateTree();
    // The first drop needs the row of the end marker as its target, and the rows come through the
    // event loop.
    ASSERT_TRUE(WaitFor([&] { return ItemRowCount(tree) == 2; }));
    // New items come by drops of the buttons' data: before the end marker, then at the end.
    const auto drop = [&](const QString& iClassID, TListTreeNode* iNode, TDropMode iMode) {
        // Does what dragging a button does: the class ID is put as UTF-8 under the editor's own
        // MIME type, and the tree makes the item from it.
        QMimeData data;
        data.setData(cTemplateItemClassMimeType, iClassID.toUtf8());
        return tree.DropData(&data, iNode, iMode, Qt::NoModifier);
    };
    // The end marker is at index 1. Dropping above it puts the dummy there and moves the marker to
    // 2; the music block dropped on no row then lands after the marker, at index 3.
    ASSERT_TRUE(drop(QStringLiteral("Dummy"), ItemRow(tree, edited->GetItem(1).Get()), dmAbove));
    ASSERT_TRUE(drop(QStringLiteral("MusicBlock"), nullptr, dmNowhere));
    ASSERT_EQ(edited->GetCount(), 4);
    EXPECT_EQ(ClassIDOf(edited->GetItem(1).Get()), QStringLiteral("Dummy"));
    EXPECT_EQ(ClassIDOf(edited->GetItem(3).Get()), QStringLiteral("MusicBlock"));

    // The dummy is configured in its dialog.
    const TRef<TFormContext> context = TFormContext::CopyOf(page.Context());
    // Uses the page's own context, so the dialog reads the record the editor filled from the
    // library and not the made-up one of the dialog tests.
    std::unique_ptr<TBaseConfigForm> itemForm =
        TBaseConfigForm::AutoCreate(nullptr, instance, page.Context(), edited->GetItem(1).Get(), false);
    auto* dummyForm = dynamic_cast<TDummyDBTemplateItemConfigForm*>(itemForm.get());
    ASSERT_NE(dummyForm, nullptr);
    dummyForm->TitleEdit()->setText(QStringLiteral("Link"));
    SetPickerSeconds(dummyForm->DurationPicker(), 90);
    dummyForm->TimingBox()->setCurrentIndex(int(timSoft));
    SetPickerSeconds(dummyForm->FixTimePicker(), 120);
    dummyForm->TimeFrameEdit()->setText(QStringLiteral("15"));
    dummyForm->OptionsList()->item(int(tioIgnoreErrors))->setCheckState(Qt::Checked);
    // Turns the seventh day off, which is positions 144 to 167: the stored text must read 144 ones
    // and 24 zeros.
    dummyForm->RestrictionHeaderClicked(7);
    dummyForm->Save(edited->GetItem(1).Get());
    form.NameEdit()->setText(QStringLiteral("Morning %1").arg(QString::fromLatin1(GetParam().Name)));
    form.OptionsList()->item(int(toAutoMix))->setCheckState(Qt::Checked);
    // OK takes the name and options into the template object and closes the form. Nothing is in
    // the library until the save below.
    form.btnOkClick();
    ASSERT_EQ(form.result(), int(QDialog::Accepted));

    SaveHourTemplate(access.Get(), edited.Get());
    // The template was new, so saving has to give it an ID. Loading, the second save and the
    // generator all work with that ID.
    ASSERT_FALSE(edited->GetID().isEmpty());
    const TRef<IDBTemplate> stored = LoadHourTemplate(instance, access.Get(), edited->GetID());
    EXPECT_EQ(stored->GetName(), edited->GetName());
    EXPECT_EQ(stored->GetOptions(), TDBTemplateOptions{toAutoMix});
    ASSERT_EQ(stored->GetCount(), 4);
    // Compares field by field with the object in memory. The fixed time gets a tolerance of 1e-9
    // of a day, under a tenth of a millisecond, as an engine may return a floating point value
    // slightly changed.
    for (int index = 0; index < 4; ++index) {
        const TRef<IDBTemplateItem> mine = edited->GetItem(index);
        const TRef<IDBTemplateItem> theirs = stored->GetItem(index);
        EXPECT_EQ(ClassIDOf(theirs.Get()), ClassIDOf(mine.Get())) << index;
        EXPECT_EQ(theirs->GetTiming(), mine->GetTiming()) << index;
        EXPECT_NEAR(theirs->GetFixTime().Value(), mine->GetFixTime().Value(), 1e-9) << index;
        EXPECT_EQ(theirs->GetFixTimeFrame(), mine->GetFixTimeFrame()) << index;
        EXPECT_EQ(theirs->GetDuration(), mine->GetDuration()) << index;
        EXPECT_EQ(theirs->GetOptions(), mine->GetOptions()) << index;
        EXPECT_EQ(theirs->GetHourRestrictions(), mine->GetHourRestrictions()) << index;
    }
    // Compared with fixed values as well: the loop above would also pass if the dialog had never
    // written its fields and both sides held the defaults.
    EXPECT_EQ(stored->GetItem(1)->GetHourRestrictions(), QString(144, u'1') + QString(24, u'0'));
    EXPECT_EQ(stored->GetItem(1)->GetFixTimeFrame(), 15);

    // Saving again updates the same row.
    edited->GetItem(1)->SetReplaceTitle(QString());
    SaveHourTemplate(access.Get(), edited.Get());
    // Still four items; if the second save had added its items to the stored ones there would be
    // eight.
    EXPECT_EQ(LoadHourTemplate(instance, access.Get(), edited->GetID())->GetCount(), 4);

    // The generator builds an hour from it.
    const TRef<TDBPlaylistGenerator> generator =
        MakeRef<TDBPlaylistGenerator>(instance, access.Get(), station, TDateTime(), TDBSeasonConfigArray(), QString());
    // A fixed seed makes the random choices the same in each run, so a failure can be repeated.
    generator->SetRandomSeed(7);
    const TRef<IPlaylist> hour =
        generator->GenerateSinglePlaylist(edited->GetID(), QString(), QString(), TDateTime(), 3600, nullptr);
    QStringList titles;
    for (int index = 0; index < hour->GetCount(); ++index)
        titles << hour->GetItem(index)->GetTitle();
    // Just the dummy's title is looked for, at any place in the hour. On failure the message lists
    // all titles that were generated.
    EXPECT_TRUE(titles.contains(QStringLiteral("Link"))) << titles.join(u'|').toStdString();
}

// Runs the test once per engine, with TTestEngineName making the engine part of the test's name.
// The PostgreSQL and MariaDB runs need those servers available to the test host.
INSTANTIATE_TEST_SUITE_P(Engines, HourTemplateEnginesTest,
                         ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB), TTestEngineName());

} // namespace
