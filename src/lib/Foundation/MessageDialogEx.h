#pragma once

// Modal question boxes shown before destructive or important actions, and a
// task dialog with one command button per choice. GUI thread only; each call
// returns when the user has closed the box. The boxes are parented to the
// active window, if any.

#include "Foundation/EnumTypeInfo.h"

#include <QString>
#include <QStringList>

// The result of a modal box. The order keeps the ordinals of the classic
// modal results (mrOk = 1 ... mrNo = 7).
KV_ENUM(TModalResult, int, mrNone, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore, mrYes, mrNo)

// The standard icons of the task dialog.
KV_ENUM(TTaskDialogIcon, int, tdiNone, tdiWarning, tdiQuestion, tdiError, tdiInformation, tdiShield)

// What ShowTaskDialog returns when the dialog was closed or left with Escape
// instead of pressing a button; never a button index.
inline constexpr int cTaskDialogCancelled = -1;

// The task dialog, titled with the application's display name: the main
// instruction, the content text and one command-link button per text, in
// order. The button at iDefaultIndex is the default and has the focus (none
// when the index is out of range). Returns the 0-based index of the pressed
// button, or cTaskDialogCancelled.
int ShowTaskDialog(const QString& iInstruction, const QString& iContent, const QStringList& iButtonTexts,
                   TTaskDialogIcon iIcon, int iDefaultIndex);

// Question boxes captioned with the translated "Confirmation", on top of all
// windows. With the flag false the second button (No, Cancel) is the default.
// Escape and closing answer No / Cancel.
bool ConfirmYesNo(const QString& iText, bool iYesIsDefault);
bool ConfirmOKCancel(const QString& iText, bool iOKIsDefault);

// mrYes, mrNo or mrCancel; Yes is the default, Escape and closing give mrCancel.
TModalResult ConfirmYesNoCancel(const QString& iText);

// A warning box on top of all windows, captioned iCaption or, when that is
// empty, the translated "Warning". Returns mrAbort, mrRetry or mrIgnore; Retry
// is the default, Escape and closing give mrAbort.
TModalResult AskAbortRetryIgnore(const QString& iText, const QString& iCaption = QString());
