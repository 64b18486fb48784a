#pragma once

// "Edit Search Query": the dialog of an item search query. Keywords, six
// text conditions (title, artist, comment, end type, database ID, external
// ID), the item types, duration and ramp bounds and one generated row per
// standard attribute of the program and its databases. It is the form the
// registry offers for every item search query and the body of the
// "Advanced Search" window. GUI thread only.

#include "GUI/BaseConfigForm.h"
#include "Foundation/PlaylistItemTypes.h"

#include <QList>

#include <functional>

class IItemSearchQuery;
class IStandardAttributeList;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class TSelectItemsForm;

class TEditItemSearchQueryForm : public TBaseConfigForm
{
    KV_CLASS(TEditItemSearchQueryForm, TBaseConfigForm)

public:
    // One generated attribute row.
    struct TAttributeInfo
    {
        QString Name;
        QWidget* RowPanel = nullptr;
        QWidget* ValuePanel = nullptr;
        QLabel* NameLabel = nullptr;
        QComboBox* ConditionControl = nullptr;
        QLineEdit* EditControl = nullptr;
        QLineEdit* MinEditControl = nullptr;
        QLineEdit* MaxEditControl = nullptr;
    };
    // The text condition rows, in order.
    enum TTextRow { trTitle, trArtist, trComment, trEndType, trDatabaseID, trExternalID, trCount };

    TEditItemSearchQueryForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TEditItemSearchQueryForm() override;

    // The controls saved into the query, which is returned.
    TRef<IItemSearchQuery> GetSearchQuery();
    // "Reset": the query cleared to its defaults and shown again.
    void Reset();
    // "..." of the item types: "Select Item Types" on the current set;
    // iShow runs the dialog (default exec()).
    void SelectItemTypes(const std::function<int(TSelectItemsForm&)>& iShow = {});

    QLineEdit* KeywordsEdit() const { return edKeywords; }
    QComboBox* TextConditionBox(TTextRow iRow) const { return fTextConditions[iRow]; }
    QLineEdit* TextValueEdit(TTextRow iRow) const { return fTextValues[iRow]; }
    QComboBox* ItemTypeConditionBox() const { return cbItemTypesCondition; }
    QLineEdit* ItemTypesEdit() const { return edItemTypes; }
    TPlaylistItemTypes ItemTypes() const { return fItemTypes; }
    QLineEdit* DurationMinEdit() const { return edDurationMin; }
    QLineEdit* DurationMaxEdit() const { return edDurationMax; }
    QLineEdit* RampMinEdit() const { return edRampMin; }
    QLineEdit* RampMaxEdit() const { return edRampMax; }
    const QList<TAttributeInfo>& AttributeRows() const { return fAttributes; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    void BuildAttributeRows(QWidget* iParent);
    void ApplyAttributeCondition(const TAttributeInfo& iRow);
    void ShowItemTypes();

    QLineEdit* edKeywords = nullptr;
    QComboBox* fTextConditions[trCount] = {};
    QLineEdit* fTextValues[trCount] = {};
    QComboBox* cbItemTypesCondition = nullptr;
    QLineEdit* edItemTypes = nullptr;
    QPushButton* btnItemTypes = nullptr;
    QLineEdit* edDurationMin = nullptr;
    QLineEdit* edDurationMax = nullptr;
    QLineEdit* edRampMin = nullptr;
    QLineEdit* edRampMax = nullptr;
    QScrollArea* sbAttributes = nullptr;
    QList<TAttributeInfo> fAttributes;
    TRef<IStandardAttributeList> fStandardAttributes;
    TPlaylistItemTypes fItemTypes;
};

// Opens "Edit Search Query" on iQuery modally; true (and the query saved)
// on OK.
bool EditItemSearchQuery(QWidget* iOwner, IInstanceData* iInstance, IItemSearchQuery* iQuery);
