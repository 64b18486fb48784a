#pragma once

// TEditAttributesForm ("Edit Attributes"): edits free name=value attributes
// in a two-column table. The standard attributes of the list it works on
// stand first, empty until given a value; other names follow in the order
// given. A row whose value is empty is no attribute. Embedded in another
// form it has no border and its buttons are hidden.

#include "Foundation/Interface.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QTableWidget>

class IStandardAttributeList;
class IStrings;

class TEditAttributesForm : public QDialog
{
public:
    // iStandardAttributes may be null (no standard rows).
    TEditAttributesForm(QWidget* iParent, IStandardAttributeList* iStandardAttributes);
    ~TEditAttributesForm() override;

    // For a form inside another: no frame, no buttons.
    void SetEmbedded(bool iValue);
    void SetValues(const IStrings* iValues);
    // A new list of the rows with a name and a value, in table order.
    TRef<IStrings> GetValues() const;

    QTableWidget* Table() const { return fTable; }
    QDialogButtonBox* Buttons() const { return fButtons; }

private:
    int AddRow(const QString& iName, const QString& iValue);

    QStringList fStandardNames;
    QTableWidget* fTable = nullptr;
    QDialogButtonBox* fButtons = nullptr;
};
