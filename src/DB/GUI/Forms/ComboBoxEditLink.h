#pragma once

// In-place combo-box editors of a tree or list cell. A view's editor hook
// hands out a new link; the view then calls PrepareEdit, SetBounds and
// BeginEdit, and later EndEdit (the text goes into the cell through the
// model, whose dataChanged is the view's new-text event) or CancelEdit
// (the cell keeps its text). Enter ends the edit, Escape cancels it.
// TComboBoxEditLink lets the user type freely; TComboListBoxEditLink only
// picks one of the choices.

#include "Foundation/Interface.h"
#include "Foundation/StringsAdapter.h"

#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QRect>

class QAbstractItemView;
class QComboBox;

class TComboBoxEditLink : public QObject, public TRefCounted
{
public:
    // iStrings: the choices; may be null or empty.
    explicit TComboBoxEditLink(const IStrings* iStrings);
    ~TComboBoxEditLink() override;

    virtual bool PrepareEdit(QAbstractItemView* iTree, const QModelIndex& iNode, int iColumn);
    void SetBounds(const QRect& iRect);
    bool BeginEdit();
    bool EndEdit();
    bool CancelEdit();

    QComboBox* ComboBox() const { return fComboBox; }
    static constexpr int cDropDownWidth = 300;

    bool eventFilter(QObject* iWatched, QEvent* iEvent) override;

protected:
    QModelIndex CellIndex() const;
    void DropComboBox();

    TRef<IStrings> fStrings;
    QPointer<QAbstractItemView> fTree;
    QPersistentModelIndex fNode;
    int fColumn = 0;
    QPointer<QComboBox> fComboBox;
    // From BeginEdit until EndEdit or CancelEdit.
    bool fEditing = false;
};

class TComboListBoxEditLink : public TComboBoxEditLink
{
public:
    using TComboBoxEditLink::TComboBoxEditLink;

    // The base's, then only the choices may be picked; the cell's text is
    // selected when it is one of them, else nothing.
    bool PrepareEdit(QAbstractItemView* iTree, const QModelIndex& iNode, int iColumn) override;
};
