#include "Playlist/Items/CueData/ActionsCueDataItem.h"

#include "Actions/ActionTestSupport.h"
#include "Classes/Persistence/SerializableIntf.h"
#include "Foundation/SXMLDocument.h"

#include <gtest/gtest.h>

namespace {

class ActionsCueDataItemTest : public ActionTestBase
{
protected:
    TRef<TActionsCueDataItem> NewMarker() { return MakeInstanceObject<TActionsCueDataItem>(&fInstance); }
};

} // namespace

TEST_F(ActionsCueDataItemTest, NewMarkerHoldsAnEmptyListAndNoParameters)
{
    const TRef<TActionsCueDataItem> marker = NewMarker();
    EXPECT_EQ(marker->GetObjectClassID(), QStringLiteral("Actions"));
    EXPECT_EQ(marker->GetObjectClassDescription(), QStringLiteral("Action List"));
    ASSERT_TRUE(marker->GetActions());
    EXPECT_TRUE(marker->GetActions()->IsEmpty());
    EXPECT_EQ(marker->GetParameters(), QString());
    EXPECT_TRUE(Supports<IAddableCueDataItem>(marker.Get()));
}

TEST_F(ActionsCueDataItemTest, ParametersAreTheCaptionsAndTheListIsStoredAsActions)
{
    const TRef<TActionsCueDataItem> marker = NewMarker();
    marker->SetPosition(12.5);
    marker->GetActions()->Add(static_cast<IAction*>(NewAction(QStringLiteral("A")).Get()));
    marker->GetActions()->Add(static_cast<IAction*>(NewAction(QStringLiteral("B")).Get()));
    EXPECT_EQ(marker->GetParameters(), QStringLiteral("Test action (A), Test action (B)"));

    const QString xml = marker->GetXML(false);
    EXPECT_TRUE(xml.contains(QStringLiteral("<Actions")));
    const TRef<TActionsCueDataItem> loaded = NewMarker();
    loaded->LoadFromXML(fFactory->CreateXMLDocumentFromString(xml)->GetDocumentElement().Get());
    EXPECT_DOUBLE_EQ(loaded->GetPosition(), 12.5);
    EXPECT_EQ(loaded->GetParameters(), QStringLiteral("Test action (A), Test action (B)"));
    EXPECT_EQ(loaded->GetXML(false), xml);
}
