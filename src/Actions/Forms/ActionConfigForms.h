/*
 * Declares the dialogs that edit actions as a class chain: the base form holds the tab widget and
 * the controls shared by action forms, and derived forms contribute pages through AddPage. Data
 * moves through two virtual methods, DoLoad from the object into the controls and DoSave back into
 * it. Forms that declare neither inherit both, while the playlist and stream forms override the
 * pair. The public accessors hand out the live widgets, not copies of their values.
 */
#pragma once

// The configuration forms of actions:
// - TBaseActionConfigForm: the tab "Options" every action has: the
//   options, the time adjustment (a time of day with "forward" or
//   "backward"), the affected playlist ("Default playlist" is -1, then
//   "Playlist 1" ...), a custom title, and the retry count and delay.
//   Action forms add their tabs in front of it.
// - TExecuteCommandActionConfigForm, TDownloadFileActionConfigForm,
//   TURLActionConfigForm and TStreamActionConfigForm: the forms of the
//   command, download, URL and stream actions.

#include "GUI/BaseConfigForm.h"

#include <QComboBox>
#include <QList>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>

// Root of the action forms here and of those in other headers, such as the database, serial and
// action list forms. A derived constructor can rely on the tabs, since C++ runs the base
// constructor first.
class TBaseActionConfigForm : public TBaseConfigForm
{
    // The second argument repeats the direct base class, so a change of base has to be made here
    // as well as in the class head.
    KV_CLASS(TBaseActionConfigForm, TBaseConfigForm)

public:
    TBaseActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseActionConfigForm() override;

    // Derived constructors use the tab widget as the parent of a new page and then pass that page
    // to AddPage.
    QTabWidget* Tabs() const { return fTabs; }
    QWidget* OptionsPage() const { return fOptionsPage; }
    QListWidget* OptionList() const { return fOptionList; }
    QLineEdit* TitleEdit() const { return fTitleEdit; }
    QTimeEdit* TimeOffsetEdit() const { return fTimeOffsetEdit; }
    QRadioButton* ForwardButton() const { return fForwardButton; }
    QRadioButton* BackwardButton() const { return fBackwardButton; }
    QComboBox* PlaylistCombo() const { return fPlaylistCombo; }

protected:
    // Overrides call the inherited version first, so the shared controls are filled before a
    // form's own; DoSave follows the same order.
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;
    // Adds a tab before "Options".
    void AddPage(QWidget* iPage, const QString& iCaption);

private:
    // Plain pointers, because a Qt parent deletes its child widgets; a derived form must not
    // delete them itself.
    QTabWidget* fTabs = nullptr;
    QWidget* fOptionsPage = nullptr;
    QListWidget* fOptionList = nullptr;
    QTimeEdit* fTimeOffsetEdit = nullptr;
    // Qt makes radio buttons with the same parent exclusive by default. Another pair placed under
    // that parent would join this one, leaving a single checked button among all four.
    QRadioButton* fForwardButton = nullptr;
    QRadioButton* fBackwardButton = nullptr;
    QComboBox* fPlaylistCombo = nullptr;
    QLineEdit* fTitleEdit = nullptr;
    QSpinBox* fRetryCountEdit = nullptr;
    QSpinBox* fRetryDelayEdit = nullptr;
};

// Common base for forms that edit a file name, so that the field exists once. The page is
// reachable by subclasses only, while the edit itself is public.
class TBaseFileActionConfigForm : public TBaseActionConfigForm
{
    KV_CLASS(TBaseFileActionConfigForm, TBaseActionConfigForm)

public:
    TBaseFileActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseFileActionConfigForm() override;

    QLineEdit* FilenameEdit() const { return fFilenameEdit; }

protected:
    // Lets a subclass put more controls on the existing page instead of opening another tab.
    QWidget* GeneralPage() const { return fGeneralPage; }

private:
    QWidget* fGeneralPage = nullptr;
    QLineEdit* fFilenameEdit = nullptr;
};

// The file format ("(automatic)" or an importer), the import tasks for
// unknown files and the playlist options.
class TPlaylistActionConfigForm : public TBaseFileActionConfigForm
{
    KV_CLASS(TPlaylistActionConfigForm, TBaseFileActionConfigForm)

public:
    TPlaylistActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TPlaylistActionConfigForm() override;

    QComboBox* FormatCombo() const { return fFormatCombo; }
    QListWidget* TaskList() const { return fTaskList; }
    QListWidget* PlaylistOptionList() const { return fPlaylistOptionList; }

protected:
    // Needed on top of the inherited pair because this form has a format list and check lists of
    // its own to move to and from the object.
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    // Entry i + 1 of the format list.
    QStringList fFormatIDs;
    // Row 0 is "(automatic)" and has no ID, so row 3 stands for fFormatIDs[2]. The combo and the
    // ID list must be filled in the same order, and row 0 handled before subtracting one.
    QComboBox* fFormatCombo = nullptr;
    QListWidget* fTaskList = nullptr;
    QListWidget* fPlaylistOptionList = nullptr;
};

// Declares no DoLoad or DoSave; the command box depends on the inherited pair.
class TExecuteCommandActionConfigForm : public TBaseActionConfigForm
{
    KV_CLASS(TExecuteCommandActionConfigForm, TBaseActionConfigForm)

public:
    TExecuteCommandActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TExecuteCommandActionConfigForm() override;

    QComboBox* CommandCombo() const { return fCommandCombo; }

private:
    QComboBox* fCommandCombo = nullptr;
};

// Like the command form, this one leaves loading and saving to the inherited methods, so a new
// field needs more than a member and a widget to reach the action.
class TDownloadFileActionConfigForm : public TBaseActionConfigForm
{
    KV_CLASS(TDownloadFileActionConfigForm, TBaseActionConfigForm)

public:
    TDownloadFileActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TDownloadFileActionConfigForm() override;

    QLineEdit* URLEdit() const { return fURLEdit; }
    QLineEdit* PasswordEdit() const { return fPasswordEdit; }
    QLineEdit* LocalFilenameEdit() const { return fLocalFilenameEdit; }
    QComboBox* DownloadTypeCombo() const { return fDownloadTypeCombo; }

private:
    QLineEdit* fURLEdit = nullptr;
    // Has no accessor, unlike the other four controls, so other classes cannot reach it through
    // this form's interface.
    QLineEdit* fUserEdit = nullptr;
    QLineEdit* fPasswordEdit = nullptr;
    QLineEdit* fLocalFilenameEdit = nullptr;
    QComboBox* fDownloadTypeCombo = nullptr;
};

// The e-mail action: recipient (empty: the configured default recipient),
// subject and body.
class TSendEmailActionConfigForm : public TBaseActionConfigForm
{
    KV_CLASS(TSendEmailActionConfigForm, TBaseActionConfigForm)

public:
    TSendEmailActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TSendEmailActionConfigForm() override;

    QLineEdit* RecipientEdit() const { return fRecipientEdit; }
    QLineEdit* SubjectEdit() const { return fSubjectEdit; }
    QPlainTextEdit* BodyEdit() const { return fBodyEdit; }

private:
    QLineEdit* fRecipientEdit = nullptr;
    QLineEdit* fSubjectEdit = nullptr;
    QPlainTextEdit* fBodyEdit = nullptr;
};

// Serves as a form of its own and as the base of the stream form, which is why its page is open to
// subclasses.
class TURLActionConfigForm : public TBaseActionConfigForm
{
    KV_CLASS(TURLActionConfigForm, TBaseActionConfigForm)

public:
    TURLActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TURLActionConfigForm() override;

    QLineEdit* URLEdit() const { return fURLEdit; }
    QLineEdit* ItemTitleEdit() const { return fItemTitleEdit; }

protected:
    QWidget* GeneralPage() const { return fGeneralPage; }

private:
    QWidget* fGeneralPage = nullptr;
    QLineEdit* fURLEdit = nullptr;
    QLineEdit* fItemTitleEdit = nullptr;
};

// Inherits the URL and title fields and adds the choice between unlimited and limited duration. It
// overrides DoLoad and DoSave for this, which the URL form does not.
class TStreamActionConfigForm : public TURLActionConfigForm
{
    KV_CLASS(TStreamActionConfigForm, TURLActionConfigForm)

public:
    TStreamActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TStreamActionConfigForm() override;

    QRadioButton* UnlimitedButton() const { return fUnlimitedButton; }
    QRadioButton* LimitedButton() const { return fLimitedButton; }
    QLineEdit* DurationEdit() const { return fDurationEdit; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    // The two buttons express one choice, so they have to stay in one exclusive group, separate
    // from the forward and backward pair of the base form.
    QRadioButton* fUnlimitedButton = nullptr;
    QRadioButton* fLimitedButton = nullptr;
    QLineEdit* fDurationEdit = nullptr;
};

// The action forms in registration order, for the module that provides the actions.
QList<TClass> ActionFormClasses();
