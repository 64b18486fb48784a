/*
 * Edits an item search query, copying between the query and the controls in both directions. The
 * constructor makes the fixed rows and one row per standard attribute, DoLoad fills them from the
 * query's filter, and DoSave writes them back. Combo box indexes are cast to and from enum values,
 * so captions and enumerators have to stay in step. The chosen item types live in fItemTypes, as
 * their text field is only a display. GetSearchQuery and Reset work on the object the base form
 * holds: one saves into it, the other clears and reloads it.
 */
#include "DB/GUI/Forms/EditItemSearchQueryForm.h"

#include "Classes/Config/EnumSetConfig.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Foundation/DurationTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/Tools/SelectItemsForm.h"
#include "Playlist/Playlists/ItemSearchQuery.h"
#include "Playlist/Playlists/ItemSearchQueryIntf.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TEditItemSearchQueryForm, [](TClassInfoBuilder<TEditItemSearchQueryForm>& b) {
    b.Attribute(SupportsObjectAttribute(IItemSearchQuery::InterfaceID()));
})

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Both the plain and the negated range need the two-field layout. Display, load and save all ask
// this function, so a new range condition has to be added here for its minimum and maximum to be
// shown and stored.
bool IsBetween(TItemSearchAttributeCondition iCondition)
{
    return iCondition == isacInBetween || iCondition == isacNotInBetween;
}

// A bound above 0 as seconds with three decimals; 0 is no bound.
QString BoundText(double iSeconds)
{
    // For example, 12.5 becomes "12.500", while 0 and negative values give an empty field.
    return iSeconds > 0 ? QString::number(iSeconds, 'f', 3) : QString();
}

// Raises a negative result to 0, so the query receives either a positive bound or 0, the value
// that BoundText shows as an empty field.
double BoundValue(const QLineEdit* iEdit)
{
    return std::max(0.0, ParseTimeValue(iEdit->text().trimmed(), 0.0));
}

// ShowItemTypes and SelectItemTypes take the position of a caption as its TPlaylistItemType value,
// so the list must keep enum order. With no instance or no configuration, the enum table's own
// captions are used.
QStringList ItemTypeCaptions(IInstanceData* iInstance)
{
    const TEnumTable& types = EnumTable(EnumTypeInfo<TPlaylistItemType>());
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    return config ? ReadEnumCustomCaptions(types, config, QStringLiteral("gui"), QStringLiteral("PlaylistItemTypeCaptions"))
                  : types.Captions({});
}

} // namespace

TEditItemSearchQueryForm::TEditItemSearchQueryForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Tr("Edit Search Query"));
    // The panel may be null; the form itself then becomes the parent and carries the layout.
    QWidget* main = CreateStandardPanels();
    auto* layout = new QVBoxLayout(main ? main : this);
    auto* fixed = new QGroupBox(main ? main : this);
    auto* grid = new QGridLayout(fixed);
    int row = 0;
    edKeywords = new QLineEdit(fixed);
    grid->addWidget(new QLabel(Tr("Keywords:"), fixed), row, 0);
    grid->addWidget(edKeywords, row++, 1, 1, 3);

    const QStringList textConditions = TEnum<TItemSearchTextCondition>::GetCaptions();
    // The order must match TTextRow and the texts arrays in DoLoad and DoSave, because all of them
    // are paired by index alone. A caption moved here by itself would label another field's
    // controls.
    const char* const captions[trCount] = {"Title:", "Artist:", "Comment:", "End Type:", "Database ID:", "External ID:"};
    for (int i = 0; i < trCount; ++i) {
        fTextConditions[i] = new QComboBox(fixed);
        fTextConditions[i]->addItems(textConditions);
        fTextValues[i] = new QLineEdit(fixed);
        grid->addWidget(new QLabel(Tr(captions[i]), fixed), row, 0);
        grid->addWidget(fTextConditions[i], row, 1);
        grid->addWidget(fTextValues[i], row++, 2, 1, 2);
    }

    cbItemTypesCondition = new QComboBox(fixed);
    cbItemTypesCondition->addItems(TEnum<TItemSearchEnumSetCondition>::GetCaptions());
    auto* typesPanel = new QWidget(fixed);
    auto* typesLayout = new QHBoxLayout(typesPanel);
    typesLayout->setContentsMargins(0, 0, 0, 0);
    edItemTypes = new QLineEdit(typesPanel);
    // Typing is blocked because the text is derived from fItemTypes and never parsed back; the
    // button is the way to change the set.
    edItemTypes->setReadOnly(true);
    btnItemTypes = new QPushButton(QStringLiteral("..."), typesPanel);
    typesLayout->addWidget(edItemTypes, 1);
    typesLayout->addWidget(btnItemTypes);
    grid->addWidget(new QLabel(Tr("Item Types:"), fixed), row, 0);
    grid->addWidget(cbItemTypesCondition, row, 1);
    grid->addWidget(typesPanel, row++, 2, 1, 2);

    const auto rangeRow = [&](const char* iCaption, QLineEdit*& oMin, QLineEdit*& oMax) {
        oMin = new QLineEdit(fixed);
        oMax = new QLineEdit(fixed);
        grid->addWidget(new QLabel(Tr(iCaption), fixed), row, 0);
        grid->addWidget(new QLabel(Tr("is between"), fixed), row, 1);
        grid->addWidget(oMin, row, 2);
        grid->addWidget(oMax, row++, 3);
    };
    rangeRow("Duration:", edDurationMin, edDurationMax);
    rangeRow("Ramp:", edRampMin, edRampMax);
    layout->addWidget(fixed);

    sbAttributes = new QScrollArea(main ? main : this);
    sbAttributes->setWidgetResizable(true);
    layout->addWidget(sbAttributes, 1);
    BuildAttributeRows(sbAttributes);
    ShowItemTypes();
    connect(btnItemTypes, &QPushButton::clicked, this, [this] { SelectItemTypes(); });
}

TEditItemSearchQueryForm::~TEditItemSearchQueryForm() = default;

// Creates the rows from the attribute list of the instance; a null list counts as empty. DoLoad
// and DoSave later walk fAttributes, and a row's position there, its combo box tag and the index
// captured by its handler are the same number.
void TEditItemSearchQueryForm::BuildAttributeRows(QWidget* iParent)
{
    auto* content = new QWidget(iParent);
    auto* rows = new QVBoxLayout(content);
    fStandardAttributes = GetAllStandardAttributes(Instance());
    const QStringList conditions = TEnum<TItemSearchAttributeCondition>::GetCaptions();
    const int count = fStandardAttributes ? fStandardAttributes->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        TAttributeInfo info;
        info.Name = fStandardAttributes->GetItem(i)->GetName();
        info.RowPanel = new QWidget(content);
        auto* rowLayout = new QHBoxLayout(info.RowPanel);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        info.NameLabel = new QLabel(info.Name + u':', info.RowPanel);
        info.ConditionControl = new QComboBox(info.RowPanel);
        info.ConditionControl->addItems(conditions);
        info.ConditionControl->setProperty("tag", i);
        info.ValuePanel = new QWidget(info.RowPanel);
        auto* valueLayout = new QHBoxLayout(info.ValuePanel);
        valueLayout->setContentsMargins(0, 0, 0, 0);
        info.EditControl = new QLineEdit(info.ValuePanel);
        info.MinEditControl = new QLineEdit(info.ValuePanel);
        info.MaxEditControl = new QLineEdit(info.ValuePanel);
        valueLayout->addWidget(info.EditControl);
        valueLayout->addWidget(info.MinEditControl);
        valueLayout->addWidget(info.MaxEditControl);
        rowLayout->addWidget(info.NameLabel);
        rowLayout->addWidget(info.ConditionControl);
        rowLayout->addWidget(info.ValuePanel, 1);
        rows->addWidget(info.RowPanel);
        // Appended before the handler is connected, as the handler looks the row up by index. The
        // list holds a copy of info with the same widget pointers, so applying the condition to
        // the local struct affects the stored row too.
        fAttributes.append(info);
        ApplyAttributeCondition(info);
        // Captures the index and not a reference to the entry, because later appends may move the
        // list's storage.
        connect(info.ConditionControl, &QComboBox::currentIndexChanged, this,
                [this, i] { ApplyAttributeCondition(fAttributes[i]); });
    }
    rows->addStretch();
    sbAttributes->setWidget(content);
}

// Swaps the single value field for the minimum and maximum fields, or back. Only visibility
// changes, so text in the hidden fields survives switching the condition to and fro. An index of
// -1 is read as the first enumerator.
void TEditItemSearchQueryForm::ApplyAttributeCondition(const TAttributeInfo& iRow)
{
    const bool between = IsBetween(TItemSearchAttributeCondition(std::max(0, iRow.ConditionControl->currentIndex())));
    iRow.EditControl->setHidden(between);
    iRow.MinEditControl->setHidden(!between);
    iRow.MaxEditControl->setHidden(!between);
}

void TEditItemSearchQueryForm::ShowItemTypes()
{
    const QStringList captions = ItemTypeCaptions(Instance());
    QStringList chosen;
    for (int i = 0; i < captions.size() && i < 32; ++i)
        if (fItemTypes.Contains(TPlaylistItemType(i)))
            chosen.append(captions[i]);
    edItemTypes->setText(chosen.join(QStringLiteral(", ")));
}

// The ticks start from fItemTypes, and the set is replaced only if the dialog, or iShow in its
// place, returns QDialog::Accepted; cancelling changes nothing. The query itself keeps its old set
// until DoSave.
void TEditItemSearchQueryForm::SelectItemTypes(const std::function<int(TSelectItemsForm&)>& iShow)
{
    TSelectItemsForm form(this);
    form.setWindowTitle(Tr("Select Item Types"));
    const QStringList captions = ItemTypeCaptions(Instance());
    form.SetItems(captions);
    for (int i = 0; i < captions.size() && i < 32; ++i)
        form.SetSelected(i, fItemTypes.Contains(TPlaylistItemType(i)));
    if ((iShow ? iShow(form) : form.exec()) != QDialog::Accepted)
        return;
    TPlaylistItemTypes types;
    for (int i = 0; i < captions.size() && i < 32; ++i)
        if (form.GetSelected(i))
            types.Include(TPlaylistItemType(i));
    fItemTypes = types;
    ShowItemTypes();
}

void TEditItemSearchQueryForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    const TRef<IItemSearchQuery> query = QueryForced<IItemSearchQuery>(iObject);
    const TRef<IItemSearchFilter> filter = query->GetAdvancedFilters();
    edKeywords->setText(query->GetTerm());
    const TRef<IItemSearchTextFieldConfig> texts[trCount] = {filter->GetTitle(),      filter->GetArtist(),
                                                             filter->GetComment(),    filter->GetEndType(),
                                                             filter->GetDatabaseID(), filter->GetExternalID()};
    for (int i = 0; i < trCount; ++i) {
        fTextConditions[i]->setCurrentIndex(int(texts[i]->GetCondition()));
        fTextValues[i]->setText(texts[i]->GetValue());
    }
    cbItemTypesCondition->setCurrentIndex(int(filter->GetItemTypes()->GetCondition()));
    fItemTypes = filter->GetItemTypes()->GetItemTypes();
    ShowItemTypes();
    edDurationMin->setText(BoundText(filter->GetDuration()->GetMinValue()));
    edDurationMax->setText(BoundText(filter->GetDuration()->GetMaxValue()));
    edRampMin->setText(BoundText(filter->GetRamp()->GetMinValue()));
    edRampMax->setText(BoundText(filter->GetRamp()->GetMaxValue()));

    const TRef<IItemSearchAttributeConfigList> attributes = filter->GetAttributes();
    for (const TAttributeInfo& row : fAttributes) {
        // Each row first goes back to a plain equals with empty fields, since the query may hold
        // no condition for it.
        row.ConditionControl->setCurrentIndex(int(isacEquals));
        row.EditControl->clear();
        row.MinEditControl->clear();
        row.MaxEditControl->clear();
        for (int i = 0; i < attributes->GetCount(); ++i) {
            const TRef<IItemSearchAttributeConfig> condition = attributes->GetItem(i);
            // Names are matched without regard to case, so a stored "MOOD" fills a row named
            // "Mood". The first match wins, and the break skips later entries of the same name.
            if (condition->GetAttribute().compare(row.Name, Qt::CaseInsensitive) != 0)
                continue;
            row.ConditionControl->setCurrentIndex(int(condition->GetCondition()));
            if (IsBetween(condition->GetCondition())) {
                row.MinEditControl->setText(condition->GetMinValue());
                row.MaxEditControl->setText(condition->GetMaxValue());
            } else {
                row.EditControl->setText(condition->GetValue());
            }
            break;
        }
        // Setting an unchanged index emits no signal, so the visible fields are brought in line
        // here instead of relying on the handler.
        ApplyAttributeCondition(row);
    }
}

void TEditItemSearchQueryForm::DoSave(IInterface* iObject)
{
    TBaseConfigForm::DoSave(iObject);
    const TRef<IItemSearchQuery> query = QueryForced<IItemSearchQuery>(iObject);
    const TRef<IItemSearchFilter> filter = query->GetAdvancedFilters();
    query->SetTerm(edKeywords->text());
    const TRef<IItemSearchTextFieldConfig> texts[trCount] = {filter->GetTitle(),      filter->GetArtist(),
                                                             filter->GetComment(),    filter->GetEndType(),
                                                             filter->GetDatabaseID(), filter->GetExternalID()};
    for (int i = 0; i < trCount; ++i) {
        // std::max turns the -1 of a box without a selection into the first enumerator before the
        // cast.
        texts[i]->SetCondition(TItemSearchTextCondition(std::max(0, fTextConditions[i]->currentIndex())));
        texts[i]->SetValue(fTextValues[i]->text());
    }
    filter->GetItemTypes()->SetCondition(TItemSearchEnumSetCondition(std::max(0, cbItemTypesCondition->currentIndex())));
    filter->GetItemTypes()->SetItemTypes(fItemTypes);
    filter->GetDuration()->SetMinValue(BoundValue(edDurationMin));
    filter->GetDuration()->SetMaxValue(BoundValue(edDurationMax));
    filter->GetRamp()->SetMinValue(BoundValue(edRampMin));
    filter->GetRamp()->SetMaxValue(BoundValue(edRampMax));

    const TRef<IItemSearchAttributeConfigList> attributes = filter->GetAttributes();
    // Emptied before the rows are added, because GetSearchQuery can save the same query repeatedly
    // and each pass would otherwise append another set of conditions.
    attributes->Clear();
    for (const TAttributeInfo& row : fAttributes) {
        const TRef<TItemSearchAttributeConfig> condition = MakeInstanceObject<TItemSearchAttributeConfig>(Instance());
        const auto kind = TItemSearchAttributeCondition(std::max(0, row.ConditionControl->currentIndex()));
        condition->SetAttribute(row.Name);
        condition->SetCondition(kind);
        // Only the fields that belong to the chosen kind are copied, so text left in the hidden
        // fields stays out of the condition.
        if (IsBetween(kind)) {
            condition->SetMinValue(row.MinEditControl->text());
            condition->SetMaxValue(row.MaxEditControl->text());
        } else {
            condition->SetValue(row.EditControl->text());
        }
        // Rows whose condition reports itself as empty aren't stored; on the next load they appear
        // as a plain equals with empty fields.
        if (!condition->IsEmpty())
            attributes->Add(static_cast<IItemSearchAttributeConfig*>(condition.Get()));
    }
}

// Saves without closing the dialog and hands out the edited object itself, not a copy. Returns
// null, with nothing saved, when the form holds no object that supports IItemSearchQuery.
TRef<IItemSearchQuery> TEditItemSearchQueryForm::GetSearchQuery()
{
    const TRef<IItemSearchQuery> query = Query<IItemSearchQuery>(Object());
    if (query)
        Save(query.Get());
    return query;
}

// Clears the held query at once, without waiting for OK, then loads it again so that the controls
// follow. Without a query it does nothing.
void TEditItemSearchQueryForm::Reset()
{
    const TRef<IItemSearchQuery> query = Query<IItemSearchQuery>(Object());
    if (!query)
        return;
    query->Clear();
    Load(query.Get());
}

bool EditItemSearchQuery(QWidget* iOwner, IInstanceData* iInstance, IItemSearchQuery* iQuery)
{
    TEditItemSearchQueryForm form(iOwner, nullptr, iInstance);
    form.Load(iQuery);
    return form.exec() == QDialog::Accepted;
}
