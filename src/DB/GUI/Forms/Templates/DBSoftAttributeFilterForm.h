#pragma once

// "Edit Soft Attribute Filter": one soft attribute filter of a music block
// entry. The caller fills it with SetFilter, runs it and reads GetFilter
// after OK.
//
// Numbers are taken only within the range the generator reads them in:
// priority 0..100, weight 0..MAX_SOFT_ATTRIBUTE_WEIGHT, "Max #" and
// penalty within 32 bits; any other text keeps the old value.
//
// The "Value" cell offers the values the attribute has in the library
// (GET "/items" with "attributevalues" for the default station), fetched
// once per attribute name.
//
// GUI thread.

#include "DB/GUI/Forms/BaseDBAccessForm.h"
#include "DB/Templates/DBMusicTemplateIntf.h"

#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

inline constexpr int cMaxSoftFilterPriority = 100;

// iText as a number within iMin..iMax; none for anything else.
std::optional<qint32> ParseBoundedNumber(const QString& iText, qint64 iMin, qint64 iMax);

// The values attribute iName has in the library's items of iStation:
// GET "/items" with "attributevalues"; none (and no request) for an empty
// name.
QStringList LibraryAttributeValues(IDBAccess* iDatabase, const QString& iStation, const QString& iName);

// A cell editor that offers the known values of an attribute (the row's)
// and takes free text.
class TAttributeValueDelegate final : public QStyledItemDelegate
{
public:
    using TValues = std::function<QStringList(int iRow)>;
    TAttributeValueDelegate(QObject* iParent, TValues iValues);
    QWidget* createEditor(QWidget* iParent, const QStyleOptionViewItem& iOption,
                          const QModelIndex& iIndex) const override;
    void setEditorData(QWidget* iEditor, const QModelIndex& iIndex) const override;
    void setModelData(QWidget* iEditor, QAbstractItemModel* iModel, const QModelIndex& iIndex) const override;

private:
    TValues fValues;
};

enum class TSoftFilterValueColumn : quint8
{
    colValue,
    colModifier,
    colMaxCount,
    colWeight
};

class TDBEditSoftAttributeFilterForm : public TBaseDBAccessForm
{
    KV_CLASS(TDBEditSoftAttributeFilterForm, TBaseDBAccessForm)

public:
    using TShowMessage = std::function<void(const QString& iMessage)>;

    TDBEditSoftAttributeFilterForm(QWidget* iOwner, IDBAccess* iDatabase, IInterface* iContext,
                                   IInstanceData* iInstance);
    ~TDBEditSoftAttributeFilterForm() override;

    void SetFilter(const TSoftAttributeFilter& iFilter);
    TSoftAttributeFilter GetFilter() const;

    // "Add...": a row with weight 100, its value cell opened.
    void AddValue();
    // "Remove": every selected row.
    void RemoveSelected();
    // A typed cell text; numbers outside their range keep the old value.
    void SetCellText(int iRow, TSoftFilterValueColumn iColumn, const QString& iText);
    // The known values of the current attribute (empty name: none, and no
    // request).
    QStringList KnownValues();
    // "OK": an empty attribute name is refused.
    void btnOkClick();

    QComboBox* AttributeBox() const { return cbAttribute; }
    QLineEdit* PriorityEdit() const { return edPriority; }
    QSpinBox* PriorityUpDown() const { return udPriority; }
    QLineEdit* PenaltyEdit() const { return edPenalty; }
    QTableWidget* ValueGrid() const { return vstValues; }
    QPushButton* AddButton() const { return btnAdd; }
    QPushButton* RemoveButton() const { return btnRemove; }
    void SetShowMessage(TShowMessage iValue) { fShowMessage = std::move(iValue); }

private:
    void FillGrid();
    void UpdateActions();
    void PriorityTextChanged();

    TSoftAttributeFilterValueArray fValues;
    std::optional<QStringList> fValueCache;
    qint32 fPenalty = 0;
    QComboBox* cbAttribute = nullptr;
    QLineEdit* edPriority = nullptr;
    QSpinBox* udPriority = nullptr;
    QLineEdit* edPenalty = nullptr;
    QTableWidget* vstValues = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnRemove = nullptr;
    bool fFilling = false;
    TShowMessage fShowMessage;
};
