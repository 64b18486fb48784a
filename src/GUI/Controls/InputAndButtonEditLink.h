#pragma once

// TInputAndButtonEditLink: the cell editor of a tree or table that takes
// typed text and offers a "..." button beside it, on a borderless panel
// 21 pixels high over the cell. Editing starts with the cell's text,
// ending writes the edit's text back into the cell, cancelling (Escape)
// leaves the cell as it was. The button calls ButtonClick, which does
// nothing here: descendants open their pickers from it.
//
// TInputAndButtonEditDelegate hands a new link, made by its factory, to
// every cell of the view it serves.
//
// GUI objects: create and use them on the GUI thread.

#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QWidget>

#include <functional>

class TInputAndButtonEditLink : public QWidget
{
public:
    static constexpr int cHeight = 21;
    static constexpr int cButtonWidth = 21;

    explicit TInputAndButtonEditLink(QWidget* iParent, const QString& iText = QString());

    QLineEdit* Edit() const { return fEdit; }
    QToolButton* Button() const { return fButton; }
    QString Text() const { return fEdit->text(); }

protected:
    virtual void ButtonClick() {}

private:
    QLineEdit* fEdit = nullptr;
    QToolButton* fButton = nullptr;
};

class TInputAndButtonEditDelegate : public QStyledItemDelegate
{
public:
    // iIndex: the cell about to be edited.
    using TFactory = std::function<TInputAndButtonEditLink*(QWidget* iParent, const QModelIndex& iIndex)>;

    TInputAndButtonEditDelegate(TFactory iFactory, QObject* iParent);

    QWidget* createEditor(QWidget* iParent, const QStyleOptionViewItem& iOption,
                          const QModelIndex& iIndex) const override;
    void setEditorData(QWidget* iEditor, const QModelIndex& iIndex) const override;
    void setModelData(QWidget* iEditor, QAbstractItemModel* iModel, const QModelIndex& iIndex) const override;
    void updateEditorGeometry(QWidget* iEditor, const QStyleOptionViewItem& iOption,
                              const QModelIndex& iIndex) const override;

private:
    TFactory fFactory;
};
