#include "GUI/CueDataItemConfigForms.h"

#include "Classes/EnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/MessageQueue.h"
#include "Classes/StandardAttributes.h"
#include "Playlist/TrackCueDataItem.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class CueDataItemConfigFormsTest : public testing::Test
{
protected:
    CueDataItemConfigFormsTest()
    {
        BuildEnumerationTables();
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
        double Saved;
    };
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
    QLineEdit* edit = form.MillisecondsEdit()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    form.MillisecondsEdit()->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("5"));
    form.TimeEdit()->setFocus();
    form.MillisecondsEdit()->interpretText();
    EXPECT_EQ(form.MillisecondsEdit()->text(), QStringLiteral("005"));
    form.Save(marker.Get());
    EXPECT_DOUBLE_EQ(marker->GetPosition(), 10.005);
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
    EXPECT_EQ(form.KindCombo()->itemText(12), QStringLiteral("Season"));
    EXPECT_EQ(form.ValuesEdit()->toPlainText(), QStringLiteral("calm"));

    form.NameEdit()->setText(QStringLiteral("Energy"));
    form.KindCombo()->setCurrentIndex(akNumber);
    form.ValuesEdit()->setPlainText(QStringLiteral("low\n\nhigh"));
    form.Save(attribute.Get());
    EXPECT_EQ(attribute->GetName(), QStringLiteral("Energy"));
    EXPECT_EQ(attribute->GetKind(), akNumber);
    EXPECT_EQ(attribute->GetValues()->ToStringArray(), (QStringList{"low", "", "high"}));
}

} // namespace
