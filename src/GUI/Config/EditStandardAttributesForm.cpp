#include "GUI/Config/EditStandardAttributesForm.h"

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Objects/InstanceObject.h"
#include "Foundation/MessageDialogEx.h"
#include "Foundation/UpdateScope.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QPushButton>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

constexpr int cKindColumnWidth = 300;

} // namespace

TStandardAttributeListTreeView::TStandardAttributeListTreeView(QWidget* iOwner, IInstanceData* iInstance,
                                                               IInterface* iContext)
    : TSerializableListTreeView(iOwner, iInstance, iContext)
{
    SetColumns({Translated("Name"), Translated("Kind")});
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::Interactive);
    setColumnWidth(1, cKindColumnWidth);
    setAllColumnsShowFocus(true);
    setDropIndicatorShown(true);
}

QString TStandardAttributeListTreeView::GetCellText(const TListTreeNode& iNode, int iColumn) const
{
    const TRef<IStandardAttribute> attribute = Query<IStandardAttribute>(iNode.Item.Get());
    if (iNode.Kind != cItemNodeKind || !attribute)
        return {};
    if (iColumn == 0)
        return attribute->GetName();
    if (iColumn == 1)
        return EnumTable(EnumTypeInfo<TAttributeKind>()).Captions({}).value(int(attribute->GetKind()));
    return {};
}

KV_DEFINE_CLASS(TEditStandardAttributesForm, [](TClassInfoBuilder<TEditStandardAttributesForm>& b) {
    b.Attribute(TreeViewClassAttribute(&NewListTreeView<TStandardAttributeListTreeView>));
    b.Attribute(AddClassesGUIDAttribute(IStandardAttribute::InterfaceID()));
})

TEditStandardAttributesForm::TEditStandardAttributesForm(QWidget* iParent, IInstanceData* iInstance,
                                                         IInterface* iContext)
    : TBaseListConfigPageForm(iParent, iInstance, iContext)
{
    setWindowTitle(Translated("Standard Attributes"));
    fAutoSetupButton = new QPushButton(Translated("Auto Setup..."), this);
    fAutoSetupButton->setObjectName(QStringLiteral("btnAutoSetup"));
    connect(fAutoSetupButton, &QPushButton::clicked, this, [this] { AutoSetup(); });
    AddPageButton(fAutoSetupButton);
    Confirm = [](const QString& iText) { return ConfirmYesNo(iText, true); };
}

TEditStandardAttributesForm::~TEditStandardAttributesForm() = default;

IStandardAttributeList* TEditStandardAttributesForm::Attributes()
{
    // The tree holds the list, so the pointer lives on after the query's reference.
    return Query<IStandardAttributeList>(GetList()).Get();
}

TRef<IStandardAttributeList> TEditStandardAttributesForm::CommonAttributes() const
{
    struct TEntry
    {
        const char* Name;
        TAttributeKind Kind;
    };
    static constexpr TEntry cEntries[] = {
        {"Year", akSingleLine},   {"Album", akSingleLine}, {"Track", akSingleLine}, {"Genre", akDropDown},
        {"Composer", akSingleLine}, {"Label", akDropDown}, {"Labelcode", akDropDown}, {"ISRC", akSingleLine},
        {"Language", akDropDown}, {"Speed", akDropDown},
    };
    const TRef<TStandardAttributeList> result = MakeInstanceObject<TStandardAttributeList>(Instance(), true);
    const TUpdateScope update(*result);
    for (const TEntry& entry : cEntries) {
        const TRef<TStandardAttribute> attribute = MakeInstanceObject<TStandardAttribute>(Instance());
        attribute->SetName(Translated(entry.Name));
        attribute->SetKind(entry.Kind);
        if (QLatin1String(entry.Name) == QLatin1String("Speed"))
            attribute->GetValues()->AddStringArray({Translated("Slow"), Translated("Medium"), Translated("Fast")});
        result->Add(attribute.Get());
    }
    return result;
}

void TEditStandardAttributesForm::AutoSetup()
{
    const TRef<IStandardAttributeList> edited(Attributes());
    if (!edited || ReadOnly())
        return;
    const TRef<IStandardAttributeList> common = CommonAttributes();
    const QString text = Translated("The following commonly used fields will be added to the attribute list:") +
                         QStringLiteral("\n\n") + common->GetNames()->ToStringArray().join(QStringLiteral(", ")) +
                         QStringLiteral("\n\n") + Translated("You can delete or rearrange the fields at any time.");
    if (Confirm && !Confirm(text))
        return;
    {
        const TUpdateScope update(*edited);
        const QStringList names = edited->GetNames()->ToStringArray();
        for (int index = 0; index < common->GetCount(); ++index) {
            const TRef<IStandardAttribute> attribute = common->GetItem(index);
            if (!names.contains(attribute->GetName(), Qt::CaseInsensitive))
                edited->Add(attribute->Clone().Get());
        }
    }
    Refresh();
}

void TEditStandardAttributesForm::UpdateActions()
{
    TBaseListConfigPageForm::UpdateActions();
    if (fAutoSetupButton)
        fAutoSetupButton->setEnabled(!ReadOnly() && GetList());
}
