#pragma once

// The dialogs of the system log outputs: the base form ("Configure System
// Log") with the category and message filters, the file form ("System Log
// File") with folder and file name format, the syslog form with the socket
// path and the mail form with recipients, subject and body.
// SystemLogOutputFormClasses lists them for registration.

#include "GUI/BaseConfigForm.h"

#include <QList>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>

class TBaseSystemLogInterfaceConfigForm : public TBaseConfigForm
{
    KV_CLASS(TBaseSystemLogInterfaceConfigForm, TBaseConfigForm)

public:
    TBaseSystemLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseSystemLogInterfaceConfigForm() override;

    QTabWidget* Tabs() const { return fTabs; }
    // Line n stands for category n.
    QListWidget* CategoryList() const { return fCategoryList; }
    QLineEdit* MustMatchEdit() const { return fMustMatchEdit; }
    QLineEdit* MustNotMatchEdit() const { return fMustNotMatchEdit; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;
    // A tab after "Filter", shown first.
    QWidget* AddFirstTab(const char* iCaption);

private:
    QTabWidget* fTabs = nullptr;
    QListWidget* fCategoryList = nullptr;
    QLineEdit* fMustMatchEdit = nullptr;
    QLineEdit* fMustNotMatchEdit = nullptr;
};

class TFileSystemLogInterfaceConfigForm : public TBaseSystemLogInterfaceConfigForm
{
    KV_CLASS(TFileSystemLogInterfaceConfigForm, TBaseSystemLogInterfaceConfigForm)

public:
    TFileSystemLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);

    QLineEdit* OutputFolderEdit() const { return fOutputFolderEdit; }
    QLineEdit* FilenameFormatEdit() const { return fFilenameFormatEdit; }

private:
    void SelectFolder();

    QLineEdit* fOutputFolderEdit = nullptr;
    QLineEdit* fFilenameFormatEdit = nullptr;
};

class TEventLogSystemLogInterfaceConfigForm : public TBaseSystemLogInterfaceConfigForm
{
    KV_CLASS(TEventLogSystemLogInterfaceConfigForm, TBaseSystemLogInterfaceConfigForm)

public:
    TEventLogSystemLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);

    QLineEdit* SyslogSocketEdit() const { return fSyslogSocketEdit; }

private:
    QLineEdit* fSyslogSocketEdit = nullptr;
};

class TEmailSystemLogInterfaceConfigForm : public TBaseSystemLogInterfaceConfigForm
{
    KV_CLASS(TEmailSystemLogInterfaceConfigForm, TBaseSystemLogInterfaceConfigForm)

public:
    TEmailSystemLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);

    QLineEdit* RecipientEdit() const { return fRecipientEdit; }
    QLineEdit* SubjectEdit() const { return fSubjectEdit; }
    QPlainTextEdit* BodyMemo() const { return fBodyMemo; }

private:
    QLineEdit* fRecipientEdit = nullptr;
    QLineEdit* fSubjectEdit = nullptr;
    QPlainTextEdit* fBodyMemo = nullptr;
};

QList<TClass> SystemLogOutputFormClasses();
