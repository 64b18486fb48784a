/*
 * Builds the dialogs for the system log outputs on a common base with a "Filter" tab. Each derived
 * constructor runs after the base has made its tabs, then puts its own page in front through
 * AddFirstTab. Text controls are tied to their settings by the links registered for each class,
 * whereas the category list is moved by DoLoad and DoSave, with the row number as the category's
 * value. SystemLogOutputFormClasses returns the form classes as a list.
 */
#include "logging/Forms/SystemLogInterfaceConfigForms.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "logging/Forms/LogConfigFormTools.h"
#include "logging/SystemLogInterfaces.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace LogConfigForms;

// ---- TBaseSystemLogInterfaceConfigForm ----

KV_DEFINE_CLASS(TBaseSystemLogInterfaceConfigForm, [](TClassInfoBuilder<TBaseSystemLogInterfaceConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(ISystemLogInterface::InterfaceID()));
    // The category list has no link because it stands for a set rather than one text; DoLoad and
    // DoSave carry it.
    b.Field("fMustMatchEdit", &TBaseSystemLogInterfaceConfigForm::fMustMatchEdit, Link("MustMatch"));
    b.Field("fMustNotMatchEdit", &TBaseSystemLogInterfaceConfigForm::fMustNotMatchEdit, Link("MustNotMatch"));
})

TBaseSystemLogInterfaceConfigForm::TBaseSystemLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                     IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    // A derived constructor runs later and may replace this title; a form that sets none keeps it.
    setWindowTitle(Translated("Configure System Log"));
    fTabs = AddTabbedFrame(this);

    auto* filter = new QWidget(fTabs);
    auto* filterLayout = new QVBoxLayout(filter);
    auto* categoriesGroup = new QGroupBox(Translated("Categories"), filter);
    auto* categories = new QVBoxLayout(categoriesGroup);
    // The captions must stay in the order of the enumeration, because DoLoad and DoSave cast the
    // row straight to TLogCategory.
    fCategoryList = NewCheckList(EnumTable(EnumTypeInfo<TLogCategory>()).Captions({}), categoriesGroup);
    categories->addWidget(fCategoryList);
    filterLayout->addWidget(categoriesGroup);
    auto* textGroup = new QGroupBox(Translated("Message Text (Regular Expressions)"), filter);
    auto* text = new QFormLayout(textGroup);
    fMustMatchEdit = new QLineEdit(textGroup);
    text->addRow(Translated("Must match:"), fMustMatchEdit);
    fMustNotMatchEdit = new QLineEdit(textGroup);
    text->addRow(Translated("Must not match:"), fMustNotMatchEdit);
    filterLayout->addWidget(textGroup);
    fTabs->addTab(filter, Translated("Filter"));
}

TBaseSystemLogInterfaceConfigForm::~TBaseSystemLogInterfaceConfigForm() = default;

// Returns the page, not its layout, because derived forms need a parent for their controls. The
// page already has the QVBoxLayout made by InsertFirstTab, so callers add to tab->layout() and
// must not install a second one. The new page stands to the left of "Filter"; a second call would
// put its page before the first.
QWidget* TBaseSystemLogInterfaceConfigForm::AddFirstTab(const char* iCaption)
{
    return InsertFirstTab(fTabs, iCaption)->parentWidget();
}

void TBaseSystemLogInterfaceConfigForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    const TLogCategories categories = QueryForced<ISystemLogInterface>(iObject)->GetCategories();
    // Each row is set either way, so checks from an object loaded before don't remain.
    for (int row = 0; row < fCategoryList->count(); ++row)
        fCategoryList->item(row)->setCheckState(categories.Contains(TLogCategory(row)) ? Qt::Checked : Qt::Unchecked);
}

void TBaseSystemLogInterfaceConfigForm::DoSave(IInterface* iObject)
{
    TBaseConfigForm::DoSave(iObject);
    // Built from nothing, so an unchecked category is simply left out: with rows 0 and 3 checked
    // the set holds the categories of value 0 and 3. With no row checked an empty set is handed
    // over.
    TLogCategories categories;
    for (int row = 0; row < fCategoryList->count(); ++row)
        if (fCategoryList->item(row)->checkState() == Qt::Checked)
            categories.Include(TLogCategory(row));
    QueryForced<ISystemLogInterface>(iObject)->SetCategories(categories);
}

// ---- TFileSystemLogInterfaceConfigForm ----

KV_DEFINE_CLASS(TFileSystemLogInterfaceConfigForm, [](TClassInfoBuilder<TFileSystemLogInterfaceConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IFileSystemLogInterface::InterfaceID()));
    b.Field("fOutputFolderEdit", &TFileSystemLogInterfaceConfigForm::fOutputFolderEdit, Link("OutputFolder"));
    b.Field("fFilenameFormatEdit", &TFileSystemLogInterfaceConfigForm::fFilenameFormatEdit, Link("FilenameFormat"));
})

TFileSystemLogInterfaceConfigForm::TFileSystemLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                     IInstanceData* iInstance)
    : TBaseSystemLogInterfaceConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Translated("System Log File"));
    QWidget* tab = AddFirstTab("Log File");
    auto* group = new QGroupBox(Translated("Filename"), tab);
    auto* layout = new QFormLayout(group);
    // The edit is created inside NewBrowseRow and comes back through the reference argument; until
    // this call fOutputFolderEdit is null. The optional button pointer is left out, since nothing
    // here needs the button later.
    layout->addRow(Translated("Output folder:"),
                   NewBrowseRow(group, this, [this] { SelectFolder(); }, fOutputFolderEdit));
    fFilenameFormatEdit = new QLineEdit(group);
    layout->addRow(Translated("Filename format:"), fFilenameFormatEdit);
    // The cast holds because InsertFirstTab gives the page a QVBoxLayout. If that layout type
    // changes, the casts in this file have to change with it.
    auto* tabLayout = static_cast<QVBoxLayout*>(tab->layout());
    tabLayout->addWidget(group);
    // The stretch takes up the spare height, so the group stays at the top of the page.
    tabLayout->addStretch();
}

void TFileSystemLogInterfaceConfigForm::SelectFolder()
{
    // The dialog opens at the folder now in the edit. Cancel returns an empty string, which must
    // not wipe out the folder already entered.
    const QString folder =
        QFileDialog::getExistingDirectory(this, Translated("Output folder"), fOutputFolderEdit->text());
    if (!folder.isEmpty())
        fOutputFolderEdit->setText(folder);
}

// ---- TEventLogSystemLogInterfaceConfigForm ----

KV_DEFINE_CLASS(TEventLogSystemLogInterfaceConfigForm,
                [](TClassInfoBuilder<TEventLogSystemLogInterfaceConfigForm>& b) {
                    b.Attribute(SupportsObjectAttribute(IEventLogSystemLogInterface::InterfaceID()));
                    b.Field("fSyslogSocketEdit", &TEventLogSystemLogInterfaceConfigForm::fSyslogSocketEdit,
                            Link("SyslogSocket"));
                })

TEventLogSystemLogInterfaceConfigForm::TEventLogSystemLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                             IInstanceData* iInstance)
    : TBaseSystemLogInterfaceConfigForm(iOwner, iContext, iInstance)
{
    // This form sets no window title, so the one from the base constructor remains.
    QWidget* tab = AddFirstTab("General");
    auto* layout = new QFormLayout();
    fSyslogSocketEdit = new QLineEdit(tab);
    // A placeholder is only displayed while the edit is empty and is not its text: an untouched
    // field still reads as an empty string, not as this path.
    fSyslogSocketEdit->setPlaceholderText(QStringLiteral("/dev/log"));
    layout->addRow(Translated("Syslog socket:"), fSyslogSocketEdit);
    auto* tabLayout = static_cast<QVBoxLayout*>(tab->layout());
    tabLayout->addLayout(layout);
    tabLayout->addStretch();
}

// ---- TEmailSystemLogInterfaceConfigForm ----

KV_DEFINE_CLASS(TEmailSystemLogInterfaceConfigForm, [](TClassInfoBuilder<TEmailSystemLogInterfaceConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IEmailSystemLogInterface::InterfaceID()));
    b.Field("fRecipientEdit", &TEmailSystemLogInterfaceConfigForm::fRecipientEdit, Link("Recipient"));
    b.Field("fSubjectEdit", &TEmailSystemLogInterfaceConfigForm::fSubjectEdit, Link("Subject"));
    b.Field("fBodyMemo", &TEmailSystemLogInterfaceConfigForm::fBodyMemo, Link("Body"));
})

TEmailSystemLogInterfaceConfigForm::TEmailSystemLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                       IInstanceData* iInstance)
    : TBaseSystemLogInterfaceConfigForm(iOwner, iContext, iInstance)
{
    // Clears the title that the base constructor has just set.
    setWindowTitle(QString());
    QWidget* tab = AddFirstTab("General");
    auto* layout = new QFormLayout();
    fRecipientEdit = new QLineEdit(tab);
    layout->addRow(Translated("Recipients:"), fRecipientEdit);
    fSubjectEdit = new QLineEdit(tab);
    layout->addRow(Translated("Subject:"), fSubjectEdit);
    fBodyMemo = new QPlainTextEdit(tab);
    layout->addRow(Translated("Body:"), fBodyMemo);
    // No stretch follows here, unlike on the other forms' pages, so the body memo can grow with
    // the dialog.
    static_cast<QVBoxLayout*>(tab->layout())->addLayout(layout);
}

QList<TClass> SystemLogOutputFormClasses()
{
    // A new form class has to be added here as well, as defining it doesn't put it in this list.
    return {ClassOf<TBaseSystemLogInterfaceConfigForm>(), ClassOf<TFileSystemLogInterfaceConfigForm>(),
            ClassOf<TEventLogSystemLogInterfaceConfigForm>(), ClassOf<TEmailSystemLogInterfaceConfigForm>()};
}
