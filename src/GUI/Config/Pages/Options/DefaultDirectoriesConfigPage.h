#pragma once

// TDefaultDirectoriesConfigPageForm: the page "Miscellaneous\Default
// Directories": a two-column tree ("Action", "Directory") of the twenty
// kinds of file dialog that start in a configured folder (category
// "defaultdirectories", section "DefaultDirectories"). Only the folder
// column is edited; selecting a row goes straight into editing it.
//
// TFolderEditLink: the cell editor, an edit with a "..." button on a
// borderless panel over the cell; "..." opens the folder picker titled
// with the row's key on the current text.

#include "GUI/BaseConfigForm.h"
#include "GUI/Controls/InputAndButtonEditLink.h"

#include <functional>

class QTreeWidget;

class TFolderEditLink : public TInputAndButtonEditLink
{
public:
    TFolderEditLink(QWidget* iTree, const QString& iTitle, const QString& iText);

    // The folder picker asked by "..."; empty for Cancel.
    std::function<QString(const QString& iTitle, const QString& iCurrent)> Select;

protected:
    void ButtonClick() override;

private:
    QString fTitle;
};

class TDefaultDirectoriesConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TDefaultDirectoriesConfigPageForm, TBaseConfigPageForm)

public:
    TDefaultDirectoriesConfigPageForm(QWidget* iParent, IInstanceData* iInstance);

    void SaveConfig() override;

    QTreeWidget* Tree() const { return fTree; }
    // Passed to every cell editor the page opens (tests answer it).
    std::function<QString(const QString& iTitle, const QString& iCurrent)> SelectFolder;

private:
    QTreeWidget* fTree = nullptr;
};
