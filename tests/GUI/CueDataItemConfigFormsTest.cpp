/*
 * Drives the configuration forms for cue markers and standard attributes without a user: an object
 * is loaded into a form, controls are changed, and the object is read after Save. The base form
 * splits a position in seconds into a time of day and milliseconds and joins them again. The track
 * form adds the track's fields and an embedded attribute editor, whose controls depend on the
 * standard attributes of the instance. That list is therefore set before the form is made.
 */
#include "GUI/CueDataItemConfigForms.h"

#include "GUI/GUIEnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/EditAttributesForm.h"
#include "Playlist/Items/CueData/TrackCueDataItem.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QTableWidget>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class CueDataItemConfigFormsTest : public testing::Test
{
protected:
    // The enumeration tables and shared dispatchers are set up before a test makes its first form;
    // the destructor ends the dispatchers again.
    CueDataItemConfigFormsTest()
    {
        RegisterGUIEnumerationTables();
        InitializeSharedMessageDispatchers();
    }
    ~CueDataItemConfigFormsTest() override { FinalizeSharedMessageDispatchers(); }

    TRef<TTrackCueDataItem> Marker(double iPosition)
    {
        TRef<TTrackCueDataItem> marker = MakeInstanceObject<TTrackCueDataItem>(&fInstance);
        marker->SetPosition(iPosition);
        return marker;
    }

    TFakeInstanceData fInstance;
};

TEST_F(CueDataItemConfigFormsTest, APositionShowsAsATimeOfDayWithMilliseconds)
{
    struct TCase
    {
        double Position;
        QString Time;
        QString Milliseconds;
        // The position after a Save without edits; it differs from Position where the time of day
        // cannot hold the whole value.
        double Saved;
    };
    // 90000 seconds are 25 hours, so the time wraps past midnight: 90000 - 86400 = 3600, shown as
    // 01:00:00. 3723.007 is 1 h, 2 min, 3 s and 7 ms, which also needs the leading zeros in "007".
    const TCase cases[] = {{75.5, "00:01:15", "500", 75.5},
                           {90000, "01:00:00", "000", 3600},
                           {3723.007, "01:02:03", "007", 3723.007}};
    for (const TCase& c : cases) {
        const TRef<TTrackCueDataItem> marker = Marker(c.Position);
        TBaseCueDataItemConfigForm form(nullptr, nullptr, &fInstance);
        form.Load(marker.Get());
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Cue Data"));
        EXPECT_EQ(form.TimeEdit()->text(), c.Time) << c.Position;
        EXPECT_EQ(form.MillisecondsEdit()->text(), c.Milliseconds) << c.Position;
        // Save builds the position from the two edits, so 90000 comes back as 3600 even though
        // nothing was typed.
        form.Save(marker.Get());
        EXPECT_DOUBLE_EQ(marker->GetPosition(), c.Saved);
    }
}

TEST_F(CueDataItemConfigFormsTest, TypedMillisecondsShowWithThreeDigitsOnceTheEditIsLeft)
{
    const TRef<TTrackCueDataItem> marker = Marker(10);
    TBaseCueDataItemConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(marker.Get());
    form.show();
    // The keys go to the line edit inside the spin box, as they would with a real user.
    QLineEdit* edit = form.MillisecondsEdit()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    form.MillisecondsEdit()->setFocus();
    // With the old digits selected, the typed 5 replaces them instead of being added to them.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("5"));
    form.TimeEdit()->setFocus();
    // Makes the spin box read its text now, so the result does not hang on the focus change being
    // delivered.
    form.MillisecondsEdit()->interpretText();
    EXPECT_EQ(form.MillisecondsEdit()->text(), QStringLiteral("005"));
    form.Save(marker.Get());
    // The 5 counts as milliseconds, not as a decimal digit: 10 + 0.005, not 10.5.
    EXPECT_DOUBLE_EQ(marker->GetPosition(), 10.005);
}

TEST_F(CueDataItemConfigFormsTest, ATrackMarkerFormEditsTheTrackAndItsAttributes)
{
    const TRef<TStandardAttributeList> standard = MakeInstanceObject<TStandardAttributeList>(&fInstance);
    const TRef<TStandardAttribute> mood = MakeInstanceObject<TStandardAttribute>(&fInstance);
    mood->SetName(QStringLiteral("Mood"));
    standard->Add(mood.Get());
    // Has to come before the form is made below, which then offers a field for Mood.
    fInstance.SetStandardAttributes(standard.Get());

    const TRef<TTrackCueDataItem> marker = Marker(75.5);
    marker->SetTitle(QStringLiteral("Song"));
    marker->SetArtist(QStringLiteral("Band"));
    marker->SetFilename(QStringLiteral("/music/song.mp3"));
    marker->SetDatabaseID(QStringLiteral("42"));
    marker->SetItemType(pitJingle);
    const TRef<IStrings> attributes = MakeRef<TStringsAdapter>();
    // Tempo is not in the standard list, so it ends up in the grid.
    attributes->AddValue(QStringLiteral("Tempo"), QStringLiteral("120"));
    marker->SetAttributes(attributes.Get());

    TTrackCueDataItemConfigForm form(nullptr, nullptr, &fInstance);
    ASSERT_EQ(form.Tabs()->count(), 2);
    EXPECT_EQ(form.Tabs()->tabText(1), QStringLiteral("Attributes"));
    EXPECT_EQ(form.ItemTypeCombo()->count(), 32);
    EXPECT_FALSE(form.AttributesEditor()->Buttons()->isVisible());
    form.Load(marker.Get());
    EXPECT_EQ(form.TimeEdit()->text(), QStringLiteral("00:01:15"));
    EXPECT_EQ(form.TitleEdit()->text(), QStringLiteral("Song"));
    EXPECT_EQ(form.ArtistEdit()->text(), QStringLiteral("Band"));
    EXPECT_EQ(form.FilenameEdit()->text(), QStringLiteral("/music/song.mp3"));
    EXPECT_EQ(form.DatabaseIDEdit()->text(), QStringLiteral("42"));
    EXPECT_EQ(form.ItemTypeCombo()->currentText(), QStringLiteral("Jingle"));
    // The standard attribute has its own field, the other one a grid row.
    ASSERT_EQ(form.AttributesEditor()->Attributes().size(), 1);
    auto* moodEdit = qobject_cast<QLineEdit*>(form.AttributesEditor()->Attributes()[0].EditControl);
    ASSERT_NE(moodEdit, nullptr);
    // The marker has no Mood yet; its field is there all the same, but empty.
    EXPECT_EQ(moodEdit->text(), QString());
    QTableWidget* table = form.AttributesEditor()->Table();
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("Tempo"));

    form.TitleEdit()->setText(QStringLiteral("Other Song"));
    // The item type is used as the combo index, so the entries must stay in the order of the
    // enumeration.
    form.ItemTypeCombo()->setCurrentIndex(pitMusic);
    moodEdit->setText(QStringLiteral("calm"));
    // Column 0 holds the name, column 1 the value.
    table->item(0, 1)->setText(QString());
    form.Save(marker.Get());
    EXPECT_EQ(marker->GetTitle(), QStringLiteral("Other Song"));
    EXPECT_EQ(marker->GetArtist(), QStringLiteral("Band"));
    EXPECT_EQ(marker->GetItemType(), pitMusic);
    // The position was not edited but still passes through both edits: 75 s and 500 ms give 75.5
    // again.
    EXPECT_DOUBLE_EQ(marker->GetPosition(), 75.5);
    // An emptied value removes the attribute.
    EXPECT_EQ(marker->GetAttributes()->ToStringArray(), (QStringList{"Mood=calm"}));
    EXPECT_TRUE(TBaseConfigForm::Supports(ClassOf<TTrackCueDataItemConfigForm>(), marker.Get()));
    // The list is a local and is released before the fixture's instance, so the instance lets go
    // of it first.
    fInstance.SetStandardAttributes(nullptr);
}

TEST_F(CueDataItemConfigFormsTest, AStandardAttributeKeepsItsEmptyValueLines)
{
    const TRef<TStandardAttribute> attribute = MakeInstanceObject<TStandardAttribute>(&fInstance);
    attribute->SetName(QStringLiteral("Mood"));
    attribute->SetKind(akDropDownList);
    attribute->GetValues()->AddStringArray({QStringLiteral("calm")});
    TStandardAttributeConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(attribute.Get());
    EXPECT_EQ(form.NameEdit()->text(), QStringLiteral("Mood"));
    EXPECT_EQ(form.KindCombo()->count(), 13);
    EXPECT_EQ(form.KindCombo()->currentText(), QStringLiteral("Option list"));
    // Index 12 is the last of the 13 kinds; like the item types, the kinds are chosen by their
    // enumeration value.
    EXPECT_EQ(form.KindCombo()->itemText(12), QStringLiteral("Season"));
    EXPECT_EQ(form.ValuesEdit()->toPlainText(), QStringLiteral("calm"));

    form.NameEdit()->setText(QStringLiteral("Energy"));
    form.KindCombo()->setCurrentIndex(akNumber);
    // The blank middle line is an entry of its own, so three values come back and not two.
    form.ValuesEdit()->setPlainText(QStringLiteral("low\n\nhigh"));
    form.Save(attribute.Get());
    EXPECT_EQ(attribute->GetName(), QStringLiteral("Energy"));
    EXPECT_EQ(attribute->GetKind(), akNumber);
    EXPECT_EQ(attribute->GetValues()->ToStringArray(), (QStringList{"low", "", "high"}));
}

} // namespace
