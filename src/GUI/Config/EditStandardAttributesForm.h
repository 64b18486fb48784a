#pragma once

// The editing page of a standard attribute list (the instance's, saved as
// "StandardAttributes.xml", or a database's): the list in a
// TStandardAttributeListTreeView with the list page's Add, Configure
// (the attribute's own dialog) and Remove, and "Auto Setup...", which adds
// the commonly used fields the list does not have yet.
//
// GUI thread only.

#include "GUI/Config/BaseListConfigPageForm.h"

#include <functional>

class IStandardAttributeList;
class QPushButton;

// Two columns: "Name" (sized to the view) and "Kind" (the kind's caption).
class TStandardAttributeListTreeView : public TSerializableListTreeView
{
public:
    TStandardAttributeListTreeView(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext = nullptr);

    QString GetCellText(const TListTreeNode& iNode, int iColumn) const override;
};

class TEditStandardAttributesForm : public TBaseListConfigPageForm
{
    KV_CLASS(TEditStandardAttributesForm, TBaseListConfigPageForm)

public:
    // True to go on (Yes is the default).
    using TConfirm = std::function<bool(const QString& iText)>;

    TEditStandardAttributesForm(QWidget* iParent, IInstanceData* iInstance, IInterface* iContext = nullptr);
    ~TEditStandardAttributesForm() override;

    IStandardAttributeList* Attributes();

    // The ten commonly used fields, in the order they are offered.
    TRef<IStandardAttributeList> CommonAttributes() const;
    // Asks, then appends copies of those of CommonAttributes whose names
    // the list lacks; the attributes there stay as they are.
    void AutoSetup();

    QPushButton* AutoSetupButton() const { return fAutoSetupButton; }

    TConfirm Confirm;

protected:
    void UpdateActions() override;

private:
    QPushButton* fAutoSetupButton = nullptr;
};
