/*
 * Plays the user's part for a connection form: Attach replaces the form's prompt callbacks with
 * functions that record what would be shown and answer from preset fields. A test sets the
 * answers, calls an action of the form and then reads the recorded lists. The texts accumulate
 * until the test clears them, while the station lines are refilled at each station dialog.
 */
#pragma once

// The answers the connection pages get instead of dialogs, and what they showed.

#include "DB/GUI/Forms/BaseDBConfigForm.h"
#include "DB/GUI/Forms/DBDBStorageOverrideEditForm.h"
#include "GUI/Tools/SelectItemForm.h"

#include <QListWidget>
#include <QStringList>

#include <functional>

// The callbacks keep a pointer to this object, so it must neither move nor go away while the form
// can still prompt.
struct TPageAnswers
{
    QStringList Messages;
    QStringList Errors;
    QStringList Questions;
    TModalResult SaveAnswer = mrYes;
    bool ConfirmAnswer = true;
    // The station dialog's lines, and the line chosen (-1: Cancel).
    QStringList StationLines;
    int StationChoice = 0;
    QString SignInUser;
    QString SignInPassword;
    QString PickedFile;
    std::function<int(TDBDBStorageOverrideEditForm&)> StorageEditor;

    void Attach(TBaseDBConfigForm& ioForm)
    {
        TDBConfigFormPrompts& prompts = ioForm.Prompts();
        prompts.ShowMessage = [this](const QString& iText) { Messages.append(iText); };
        prompts.ShowError = [this](const QString& iText) { Errors.append(iText); };
        // Shares the list of questions with AskYesNoCancel, so the order across both kinds is
        // kept.
        prompts.Confirm = [this](const QString& iText, bool) {
            Questions.append(iText);
            return ConfirmAnswer;
        };
        prompts.AskYesNoCancel = [this](const QString& iText) {
            Questions.append(iText);
            return SaveAnswer;
        };
        prompts.ShowSelectStation = [this](TSelectItemForm& ioDialog) {
            // The lines are recorded before the choice is looked at, so they can be checked after
            // a cancel too.
            StationLines.clear();
            for (int row = 0; row < ioDialog.Items()->count(); ++row)
                StationLines.append(ioDialog.Items()->item(row)->text());
            if (StationChoice < 0)
                return int(QDialog::Rejected);
            ioDialog.Items()->setCurrentRow(StationChoice);
            return int(QDialog::Accepted);
        };
        prompts.SignIn = [this](QString& oUser, QString& oPassword) {
            oUser = SignInUser;
            oPassword = SignInPassword;
            return true;
        };
        prompts.PickFile = [this](bool, const QString&, const QString&, const QString&, const QString&) {
            return PickedFile;
        };
        prompts.PickFolder = [](const QString&, const QString&) { return QString(); };
        prompts.ShowStorageEditor = [this](TDBDBStorageOverrideEditForm& ioEditor) {
            // Calling an empty std::function would throw, so without an editor the dialog counts
            // as cancelled.
            return StorageEditor ? StorageEditor(ioEditor) : int(QDialog::Rejected);
        };
    }
};
