/*
 * Searches the library for items and hands the chosen one's ID and duration back to an edit field.
 * Search passes the typed text to the tree view as a query, and the view's focused row is the
 * selection that the getters read. The free functions run the dialog and copy the result out while
 * the form still exists. At start-up the file also registers this picker for the attribute editor.
 */
#include "DB/GUI/Forms/DBSelectItemForm.h"

#include "DB/GUI/Forms/DBDialogTools.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/EditAttributesForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TDBSelectItemForm, [](TClassInfoBuilder<TDBSelectItemForm>&) {})

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

TDBSelectItemTreeView::TDBSelectItemTreeView(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDBAccess,
                                             const QString& iStation)
    : TDBQueryTreeView(iOwner, iInstance, iDBAccess, iStation)
{
    // The column order here must match the column numbers that CellText tests.
    SetColumns({Tr("ID"), Tr("Title")});
    header()->resizeSection(0, 50);
    header()->setStretchLastSection(true);
    header()->setSortIndicatorShown(false);
}

QString TDBSelectItemTreeView::CellText(IPersistentObject* iObject, int iColumn) const
{
    // A row without an object shows empty cells. An object that lacks the property does too,
    // through the empty default of FindString.
    if (!iObject)
        return {};
    if (iColumn == 0)
        return iObject->FindString(QStringLiteral("DatabaseID"), QString());
    if (iColumn == 1)
        return iObject->FindString(QStringLiteral("Title"), QString());
    return {};
}

TDBSelectItemForm::TDBSelectItemForm(QWidget* iOwner, IDBAccess* iDBAccess, IInterface* iContext,
                                     IInstanceData* iInstance)
    : TBaseDBAccessForm(iOwner, iDBAccess, iContext, iInstance)
{
    setWindowTitle(Tr("Select Item"));
    resize(500, 400);
    auto* layout = new QVBoxLayout(this);
    fSearch = new QLineEdit(this);
    fSearch->setObjectName(QStringLiteral("edSearch"));
    fSearch->setPlaceholderText(Tr("Search..."));
    QAction* searchButton =
        fSearch->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    searchButton->setObjectName(QStringLiteral("SearchButton"));
    layout->addWidget(fSearch);
    // Without a database access the view gets an empty station name, so the form can still be
    // built.
    fTreeView = new TDBSelectItemTreeView(this, iInstance, iDBAccess,
                                          iDBAccess ? iDBAccess->GetDefaultStation() : QString());
    fTreeView->setObjectName(QStringLiteral("pnlTreeView"));
    layout->addWidget(fTreeView);
    connect(fSearch, &QLineEdit::returnPressed, this, &TDBSelectItemForm::Search);
    connect(searchButton, &QAction::triggered, this, &TDBSelectItemForm::Search);
    // Accepting needs a focused row, because SelectedItem and SelectedItemDuration read that row
    // afterwards.
    connect(fTreeView, &QAbstractItemView::doubleClicked, this, [this] {
        if (fTreeView->FocusedRow() >= 0)
            accept();
    });
}

TDBSelectItemForm::~TDBSelectItemForm() = default;

void TDBSelectItemForm::Search()
{
    const QString text = fSearch->text();
    // Returning here keeps the rows of the previous search in view.
    if (text.isEmpty())
        return;
    const TRef<IStrings> parameters = MakeRef<TStringsAdapter>();
    // simplified() trims the ends and reduces inner runs of white space to one blank: "  blue
    // sky " is searched as "blue sky".
    parameters->SetValue(QStringLiteral("search"), text.simplified());
    fTreeView->SetURLAndParameters(QStringLiteral("/items"), parameters.Get());
}

QString TDBSelectItemForm::SelectedItem() const
{
    // With no focused row the lookup is expected to give no object, and the ID is then empty. The
    // ID is read from the object, not from the cell text.
    IPersistentObject* object = fTreeView->GetObject(fTreeView->FocusedRow());
    return object ? object->FindString(QStringLiteral("DatabaseID"), QString()) : QString();
}

double TDBSelectItemForm::SelectedItemDuration() const
{
    IPersistentObject* object = fTreeView->GetObject(fTreeView->FocusedRow());
    return object ? object->FindNumber(QStringLiteral("Duration"), 0) : 0;
}

void TDBSelectItemForm::keyPressEvent(QKeyEvent* iEvent)
{
    // Enter belongs to the search edit; it must not close the dialog.
    if (iEvent->key() == Qt::Key_Return || iEvent->key() == Qt::Key_Enter) {
        // QLineEdit emits returnPressed and still lets the key travel on to the dialog, where
        // QDialog would click a default button. Accepting the event here ends that path, and the
        // search has already been started by the signal.
        iEvent->accept();
        return;
    }
    if (iEvent->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TBaseDBAccessForm::keyPressEvent(iEvent);
}

bool SelectItemForEditWithDuration(IInstanceData* iInstance, IInterface* iContext, IDBAccess* iAccess,
                                   double& oDuration, QString& ioID, QLineEdit* iEdit,
                                   const TShowSelectItemForm& iShow)
{
    // The form lives on the stack without an owner, so the ID and duration must be copied out
    // before this function returns.
    TDBSelectItemForm form(nullptr, iAccess, iContext, iInstance);
    const int result = iShow ? iShow(form) : form.exec();
    if (result != QDialog::Accepted)
        return false;
    // The outputs are written only after acceptance; on cancel the caller's ID, duration and edit
    // stay as they were.
    ioID = form.SelectedItem();
    oDuration = form.SelectedItemDuration();
    // iEdit may be null when the caller wants only the values.
    if (iEdit)
        DisplayItemInEdit(iAccess, iEdit, ioID);
    return true;
}

bool SelectItemForEdit(IInstanceData* iInstance, IInterface* iContext, IDBAccess* iAccess, QString& ioID,
                       QLineEdit* iEdit, const TShowSelectItemForm& iShow)
{
    // Receives the duration that this variant does not pass on.
    double duration = 0;
    return SelectItemForEditWithDuration(iInstance, iContext, iAccess, duration, ioID, iEdit, iShow);
}

namespace {

// The attribute editor's "Database Item" rows pick and show items as every
// item reference of the database dialogs does.
const bool cAttributeItemPickerRegistered = [] {
    // Runs during static initialisation of this file; the constant exists only to trigger it. The
    // picker passes no iShow, so the attribute editor gets the real modal dialog.
    SetAttributeItemPicker(
        {[](IInstanceData* iInstance, IInterface* iContext, IDBAccess* iAccess, QString& ioID, QLineEdit* iEdit) {
             return SelectItemForEdit(iInstance, iContext, iAccess, ioID, iEdit);
         },
         [](IDBAccess* iAccess, QLineEdit* iEdit, const QString& iID) { DisplayItemInEdit(iAccess, iEdit, iID); }});
    return true;
}();

} // namespace
