#pragma once

// TRemoteControlConsoleForm: a helper window that shows every command the
// instance executes (each MSG_EXECUTE of the remote controller, whatever
// its source), the last cMaxLines of them, and lets the user type one.
//
// A typed command runs as a command source on the machine under the
// controller's policy (ExecuteCommandWithPolicy, source "Remote Control
// Console": file commands must name files inside the allowed folders), and
// is written to the system log first. Commands are shown as plain text.
//
// GUI thread only.

#include "Foundation/DateTimeTools.h"
#include "GUI/Windows/BaseHelperWindowForm.h"

#include <QString>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class IObservable;

class TRemoteControlConsoleForm : public TBaseHelperWindowForm
{
    KV_CLASS(TRemoteControlConsoleForm, TBaseHelperWindowForm)

public:
    static constexpr int cMaxLines = 50;

    TRemoteControlConsoleForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TRemoteControlConsoleForm() override;

    QPlainTextEdit* Log() const { return fLog; }
    QComboBox* CommandBox() const { return fCommand; }
    // The lines shown, oldest first.
    QStringList Lines() const;
    // Runs the combo box's text ("Execute" and Enter).
    void ExecuteClicked();
    // The line of a command executed at iTime: the locale's long time,
    // "." and the milliseconds, ": " and the command on one line
    // ("2:03:07 PM.253: CMD 4").
    static QString FormatLine(TDateTime iTime, const QString& iCommand);

protected:
    void DoProcessMessage(const TMessageRec& iMessage) override;
    // Enter in the command box runs the command, once: the box's line edit
    // does not see the key, which the combo box would hand it a second time.
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override;
    // Closing only hides the console.
    void closeEvent(QCloseEvent* iEvent) override;

private:
    void AddLine(const QString& iCommand);

    QPlainTextEdit* fLog = nullptr;
    QComboBox* fCommand = nullptr;
    QPushButton* fExecute = nullptr;
    TRef<IObservable> fController;
};
