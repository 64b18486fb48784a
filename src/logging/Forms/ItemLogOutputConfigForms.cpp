/*
 * Builds the settings dialogs for the item log outputs. For each form, a KV_DEFINE_CLASS block
 * names the interface it is meant for and links its edit fields to setting keys, and the
 * constructor then creates those controls and lays them out on the first tab. The small helpers at
 * the top keep groups, labelled rows and masked edits uniform. Base constructors run first, so
 * Tabs() and, for Icecast 2, StreamParameters() can be used in the derived constructors. Linked
 * fields need no copying code here; only the HTTP parameter grid is filled and read by hand, in
 * DoLoad and DoSave.
 */
#include "logging/Forms/ItemLogOutputConfigForms.h"

#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "logging/Database/DatabaseLogInterface.h"
#include "logging/EmailLogInterface.h"
#include "logging/FileLogInterface.h"
#include "logging/Forms/LogConfigFormTools.h"
#include "logging/HTTPLogInterfaces.h"
#include "logging/NowPlayingLogInterfaces.h"
#include "logging/StreamingLogInterfaces.h"
#include "logging/XMLLogInterface.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace LogConfigForms;

namespace {

// Appends a captioned group box to the tab and returns the form layout inside it. iTab must
// already be installed on a page, because the page is found through iTab->parentWidget() and
// becomes the parent of the box. Callers need no pointer to the box itself: they reach it as the
// parentWidget() of the returned layout.
QFormLayout* AddFormGroup(QVBoxLayout* iTab, const char* iCaption)
{
    auto* group = new QGroupBox(Translated(iCaption), iTab->parentWidget());
    auto* layout = new QFormLayout(group);
    iTab->addWidget(group);
    return layout;
}

// Adds one line edit as a new row at the end of the form. The layout was created on its group box,
// so parentWidget() gives that box as the owner of the edit. iLabel may be null, see below.
QLineEdit* NewEdit(QFormLayout* iLayout, const char* iLabel)
{
    auto* edit = new QLineEdit(iLayout->parentWidget());
    // With a label the row has two columns. Without one the edit spans the full width, which suits
    // a group whose caption already says what the edit holds.
    if (iLabel)
        iLayout->addRow(Translated(iLabel), edit);
    else
        iLayout->addRow(edit);
    return edit;
}

// Secrets are never shown in clear.
QLineEdit* NewPasswordEdit(QFormLayout* iLayout, const char* iLabel)
{
    // Masking changes only what is drawn: text() still returns the real characters, so a masked
    // edit can be linked to a setting just like a plain one.
    QLineEdit* edit = NewEdit(iLayout, iLabel);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QComboBox* NewEditableCombo(QFormLayout* iLayout, const char* iLabel, const QStringList& iChoices)
{
    auto* combo = new QComboBox(iLayout->parentWidget());
    // The choices are suggestions only. Being editable, the combo also accepts a value that is not
    // in the list.
    combo->setEditable(true);
    combo->addItems(iChoices);
    // Adding items to an empty combo selects the first one. Resetting the index afterwards leaves
    // the box blank, so a form without a stored value does not look as if the first suggestion had
    // been chosen. The reset has to follow addItems.
    combo->setCurrentIndex(-1);
    iLayout->addRow(Translated(iLabel), combo);
    return combo;
}

// Closes a tab with a stretch that takes up the free height, so that the groups stay together at
// the top. Call it last, since a widget added later would end up below the gap. Tabs with a
// control that should grow, such as the XML template or the HTTP grid, do without it.
void EndTab(QVBoxLayout* iTab)
{
    iTab->addStretch();
}

// The "Log Format" group of both Radioplayer forms.
void AddRadioplayerFormats(QVBoxLayout* iTab, QLineEdit*& oArtist, QLineEdit*& oTitle, QLineEdit*& oDescription,
                           QLineEdit*& oImageURL)
{
    // The four edits are returned through references to the caller's pointers, so a form passes
    // its own member fields and finds them set afterwards. The rows appear in the order of the
    // calls below.
    QFormLayout* formats = AddFormGroup(iTab, "Log Format");
    oArtist = NewEdit(formats, "Artist:");
    oTitle = NewEdit(formats, "Title:");
    oDescription = NewEdit(formats, "Description:");
    oImageURL = NewEdit(formats, "Image URL:");
}

} // namespace

// Bare host names without scheme or path, as the "Host:" combo of the first Radioplayer form needs
// them. The order here is the order in the drop-down list.
QStringList RadioplayerIngestHosts()
{
    return {QStringLiteral("ingest.radioplayer.co.uk"), QStringLiteral("ingest.radioplayer.org")};
}

// A complete address with scheme, path and trailing slash, unlike the bare names of
// RadioplayerIngestHosts. It is the single suggestion in the "URL:" combo of the second
// Radioplayer form.
QString RadioplayerNowPlayingURL()
{
    return QStringLiteral("https://ingest.radioplayer.org/ingestor/metadata/v2/np/");
}

// ---- TFileLogInterfaceConfigForm ----

KV_DEFINE_CLASS(TFileLogInterfaceConfigForm, [](TClassInfoBuilder<TFileLogInterfaceConfigForm>& b) {
    // Names the interface of the outputs this form configures. Every form class here carries one
    // such attribute with the ID of its own interface.
    b.Attribute(SupportsObjectAttribute(IFileLogInterface::InterfaceID()));
    // The first string is the name of the member, the one in Link the key of the setting. Both are
    // plain text that the compiler cannot check against the output, so renaming a setting means
    // changing its key here too.
    b.Field("fFormatEdit", &TFileLogInterfaceConfigForm::fFormatEdit, Link("Format"));
})

TFileLogInterfaceConfigForm::TFileLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext,
                                                         IInstanceData* iInstance)
    : TBaseFileLogInterfaceConfigForm(iOwner, iContext, iInstance)
{
    // On the base form's "General" tab.
    auto* general = static_cast<QVBoxLayout*>(Tabs()->widget(0)->layout());
    // This form extends the existing first tab instead of inserting one. The cast above is
    // unchecked and relies on the base constructor having put a page with a QVBoxLayout at index
    // 0; a change to the base form's tab order or layout type must be followed here.
    auto* group = new QGroupBox(Translated("Line Format"), Tabs()->widget(0));
    auto* layout = new QVBoxLayout(group);
    fFormatEdit = new QLineEdit(group);
    layout->addWidget(fFormatEdit);
    general->addWidget(group);
    // Added after the group so that the base form's controls and this group stay at the top of the
    // page.
    general->addStretch();
}

// ---- TXMLLogInterfaceConfigForm ----

KV_DEFINE_CLASS(TXMLLogInterfaceConfigForm, [](TClassInfoBuilder<TXMLLogInterfaceConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IXMLLogInterface::InterfaceID()));
    b.Field("fFilenameEdit", &TXMLLogInterfaceConfigForm::fFilenameEdit, Link("Filename"));
    b.Field("fTemplateMemo", &TXMLLogInterfaceConfigForm::fTemplateMemo, Link("XMLTemplate"));
})

TXMLLogInterfaceConfigForm::TXMLLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext,
                                                       IInstanceData* iInstance)
    : TBaseLogInterfaceConfigForm(iOwner, iContext, iInstance)
{
    // InsertFirstTab returns the layout of the new page. The page itself is
    // general->parentWidget(), which is why the groups below take that as their parent.
    QVBoxLayout* general = InsertFirstTab(Tabs(), "General");
    auto* fileGroup = new QGroupBox(Translated("Filename"), general->parentWidget());
    auto* fileLayout = new QVBoxLayout(fileGroup);
    // fFilenameEdit is still null here and is assigned nowhere else, so NewBrowseRow has to create
    // the edit and set the member through its last argument. The lambda uses the member only when
    // it runs, by which time the edit exists.
    fileLayout->addLayout(NewBrowseRow(fileGroup, this, [this] { SelectFile(); }, fFilenameEdit));
    general->addWidget(fileGroup);
    auto* templateGroup = new QGroupBox(Translated("XML Template"), general->parentWidget());
    auto* templateLayout = new QVBoxLayout(templateGroup);
    fTemplateMemo = new QPlainTextEdit(templateGroup);
    templateLayout->addWidget(fTemplateMemo);
    // The stretch factor of 1 gives the template all spare height while the filename group keeps
    // its natural size. That takes the place of EndTab.
    general->addWidget(templateGroup, 1);
}

// Lets the user pick the target file, starting from the path now in the edit. Cancelling leaves
// the edit as it was. Only the edit changes here, not the output's setting.
void TXMLLogInterfaceConfigForm::SelectFile()
{
    QFileDialog dialog(this, QString(), fFilenameEdit->text(), Translated("XML File (*.xml)"));
    // Save mode allows a file that does not exist yet, where an open dialog could insist on an
    // existing one.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Completes a name typed without an extension: "playlog" becomes "playlog.xml".
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    // The second test protects constFirst, which must not be called on an empty list.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        fFilenameEdit->setText(dialog.selectedFiles().constFirst());
}

// ---- TDatabaseLogInterfaceConfigForm ----

KV_DEFINE_CLASS(TDatabaseLogInterfaceConfigForm, [](TClassInfoBuilder<TDatabaseLogInterfaceConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IDatabaseLogInterface::InterfaceID()));
    // The key is "URL", although the dialog presents the value as a connection string made of
    // Name=Value pairs separated by semicolons.
    b.Field("fURLEdit", &TDatabaseLogInterfaceConfigForm::fURLEdit, Link("URL"));
    b.Field("fStatementEdit", &TDatabaseLogInterfaceConfigForm::fStatementEdit, Link("Statement"));
})

TDatabaseLogInterfaceConfigForm::TDatabaseLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                 IInstanceData* iInstance)
    : TBaseLogInterfaceConfigForm(iOwner, iContext, iInstance)
{
    QVBoxLayout* general = InsertFirstTab(Tabs(), "General");
    auto* connectionGroup = new QGroupBox(Translated("Database Connection String"), general->parentWidget());
    auto* connection = new QVBoxLayout(connectionGroup);
    // Only this heading is translated. The examples below are literal syntax and stay the same in
    // every language.
    connection->addWidget(new QLabel(Translated("Examples:"), connectionGroup));
    for (const QString& example :
         {QStringLiteral("DriverID=SQLite;Database=C:\\Kestrova\\playlog.db"),
          QStringLiteral("DriverID=PG;Server=192.168.1.10;Database=playlog;User_Name=kestrova;Password=secret")}) {
        auto* label = new QLabel(example, connectionGroup);
        // Lets the user mark an example with the mouse and copy it into the edit below as a
        // starting point.
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        connection->addWidget(label);
    }
    // Created after the loop so that the edit appears below the examples.
    fURLEdit = new QLineEdit(connectionGroup);
    connection->addWidget(fURLEdit);
    general->addWidget(connectionGroup);
    auto* statementGroup = new QGroupBox(Translated("SQL Statement"), general->parentWidget());
    auto* statement = new QVBoxLayout(statementGroup);
    fStatementEdit = new QLineEdit(statementGroup);
    statement->addWidget(fStatementEdit);
    general->addWidget(statementGroup);
    EndTab(general);
}

// ---- TEmailLogInterfaceConfigForm ----

KV_DEFINE_CLASS(TEmailLogInterfaceConfigForm, [](TClassInfoBuilder<TEmailLogInterfaceConfigForm>& b) {
    // Each of the three links below pairs one control with one key; the memo for the body is
    // linked in the same way as the line edits.
    b.Attribute(SupportsObjectAttribute(IEmailLogInterface::InterfaceID()));
    b.Field("fRecipientEdit", &TEmailLogInterfaceConfigForm::fRecipientEdit, Link("Recipient"));
    b.Field("fSubjectEdit", &TEmailLogInterfaceConfigForm::fSubjectEdit, Link("Subject"));
    b.Field("fBodyMemo", &TEmailLogInterfaceConfigForm::fBodyMemo, Link("Body"));
})

TEmailLogInterfaceConfigForm::TEmailLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext,
                                                           IInstanceData* iInstance)
    : TBaseLogInterfaceConfigForm(iOwner, iContext, iInstance)
{
    QVBoxLayout* general = InsertFirstTab(Tabs(), "General");
    // This form has no group box: the rows sit directly on the page. The layout has no widget of
    // its own, so the edits name the page as their parent.
    auto* form = new QFormLayout();
    general->addLayout(form);
    fRecipientEdit = new QLineEdit(general->parentWidget());
    form->addRow(Translated("Recipients:"), fRecipientEdit);
    fSubjectEdit = new QLineEdit(general->parentWidget());
    form->addRow(Translated("Subject:"), fSubjectEdit);
    // A multi-line edit that can grow with the dialog, so the tab is not closed with EndTab.
    fBodyMemo = new QPlainTextEdit(general->parentWidget());
    form->addRow(Translated("Body:"), fBodyMemo);
}

// ---- THTTPLogInterfaceConfigForm ----

KV_DEFINE_CLASS(THTTPLogInterfaceConfigForm, [](TClassInfoBuilder<THTTPLogInterfaceConfigForm>& b) {
    // The ID is that of the base HTTP interface, not of one particular request type, which lets a
    // single form serve several outputs.
    b.Attribute(SupportsObjectAttribute(IBaseHTTPLogInterface::InterfaceID()));
    b.Field("fBaseURLEdit", &THTTPLogInterfaceConfigForm::fBaseURLEdit, Link("BaseURL"));
    b.Field("fUTF8EncodingCheck", &THTTPLogInterfaceConfigForm::fUTF8EncodingCheck, Link("UTF8Encoding"));
    b.Field("fUserEdit", &THTTPLogInterfaceConfigForm::fUserEdit, Link("User"));
    // fParameterGrid is left out of these links on purpose of its shape: it holds a varying number
    // of name and value pairs, which DoLoad and DoSave carry across instead.
    b.Field("fPasswordEdit", &THTTPLogInterfaceConfigForm::fPasswordEdit, Link("Password"));
})

THTTPLogInterfaceConfigForm::THTTPLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext,
                                                         IInstanceData* iInstance)
    : TBaseLogInterfaceConfigForm(iOwner, iContext, iInstance)
{
    QVBoxLayout* general = InsertFirstTab(Tabs(), "General");
    auto* urlGroup = new QGroupBox(Translated("Base URL"), general->parentWidget());
    auto* url = new QVBoxLayout(urlGroup);
    fBaseURLEdit = new QLineEdit(urlGroup);
    url->addWidget(fBaseURLEdit);
    general->addWidget(urlGroup);

    auto* parametersGroup = new QGroupBox(Translated("Parameters"), general->parentWidget());
    auto* parameters = new QVBoxLayout(parametersGroup);
    // Starts with no rows and two columns. Column 0 is the name and column 1 the value;
    // AddParameterRow, DoLoad and DoSave all depend on this order.
    fParameterGrid = new QTableWidget(0, 2, parametersGroup);
    fParameterGrid->setHorizontalHeaderLabels({Translated("Parameter"), Translated("Value")});
    // The value column takes the width left over by the name column, so long values have room when
    // the dialog is widened.
    fParameterGrid->horizontalHeader()->setStretchLastSection(true);
    fParameterGrid->verticalHeader()->hide();
    parameters->addWidget(fParameterGrid);
    auto* addRow = new QPushButton(Translated("Add"), parametersGroup);
    // The button only appends. There is no matching button to remove a row; clearing the name is
    // enough, because DoSave skips rows without one.
    connect(addRow, &QPushButton::clicked, this, [this] { AddParameterRow(); });
    parameters->addWidget(addRow, 0, Qt::AlignLeft);
    fUTF8EncodingCheck = new QCheckBox(Translated("Use UTF-8 encoding"), parametersGroup);
    parameters->addWidget(fUTF8EncodingCheck);
    // The factor of 1 sends spare height to the parameters, so the URL group above and the
    // authentication group below keep their natural size and no EndTab is needed.
    general->addWidget(parametersGroup, 1);

    QFormLayout* authentication = AddFormGroup(general, "Authentication");
    fUserEdit = NewEdit(authentication, "User:");
    fPasswordEdit = NewPasswordEdit(authentication, "Password:");
}

// Used by the "Add" button and by DoLoad. The row count read before the insertion is the index of
// the new row: with 3 rows (0 to 2) the new one is row 3.
void THTTPLogInterfaceConfigForm::AddParameterRow()
{
    const int row = fParameterGrid->rowCount();
    fParameterGrid->insertRow(row);
    // insertRow leaves the cells without items, and item() would return null for them. DoLoad
    // writes to both cells straight after this call, so the items must exist. The table takes
    // ownership of them.
    fParameterGrid->setItem(row, 0, new QTableWidgetItem());
    fParameterGrid->setItem(row, 1, new QTableWidgetItem());
}

// Extends the base load by the parameter grid. The list is read from the output, and each entry is
// split into a name and a value for the two columns.
void THTTPLogInterfaceConfigForm::DoLoad(IInterface* iObject)
{
    TBaseLogInterfaceConfigForm::DoLoad(iObject);
    const TRef<IStrings> parameters = QueryForced<IBaseHTTPLogInterface>(iObject)->GetParameters();
    // Empties the grid so that loading again replaces the rows instead of adding to them. It also
    // makes list index and row number equal: with 2 old rows left in place, the first new row
    // would be row 2 while the text went to row 0.
    fParameterGrid->setRowCount(0);
    for (int index = 0; index < parameters->GetCount(); ++index) {
        AddParameterRow();
        fParameterGrid->item(index, 0)->setText(parameters->GetName(index));
        fParameterGrid->item(index, 1)->setText(parameters->GetValueFromIndex(index));
    }
}

// Extends the base save by the parameter grid. A new list is built from the rows and handed over
// as a whole, so a parameter whose row was cleared disappears from the list. Row order is kept,
// and two rows with the same name give two entries.
void THTTPLogInterfaceConfigForm::DoSave(IInterface* iObject)
{
    TBaseLogInterfaceConfigForm::DoSave(iObject);
    const TRef<IStrings> parameters = MakeRef<TStringsAdapter>();
    for (int row = 0; row < fParameterGrid->rowCount(); ++row) {
        // item() returns null for a cell that has no item, hence the tests on both pointers below.
        // A missing name counts as empty and skips the row; a missing value is written as empty.
        const QTableWidgetItem* name = fParameterGrid->item(row, 0);
        const QTableWidgetItem* value = fParameterGrid->item(row, 1);
        // "=" would end the name in the name=value line.
        const QString key = name ? name->text().trimmed() : QString();
        // For example, the rows " title " with "x", an empty name with "y", and "a=b" with "z"
        // leave only "title=x" in the list.
        if (key.isEmpty() || key.contains(u'='))
            continue;
        // The name is trimmed but the value is taken as typed, including outer spaces. A value may
        // contain "=" as well, since only the name is checked. An empty value gives "title=".
        parameters->Add(key + u'=' + (value ? value->text() : QString()));
    }
    // The call gets a plain pointer, while the local reference keeps the list alive until the call
    // has returned.
    QueryForced<IBaseHTTPLogInterface>(iObject)->SetParameters(parameters.Get());
}

// ---- TBaseStreamingLogInterfaceConfigForm ----

KV_DEFINE_CLASS(TBaseStreamingLogInterfaceConfigForm, [](TClassInfoBuilder<TBaseStreamingLogInterfaceConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IBaseStreamingLogInterface::InterfaceID()));
    b.Field("fURLEdit", &TBaseStreamingLogInterfaceConfigForm::fURLEdit, Link("URL"));
    b.Field("fPasswordEdit", &TBaseStreamingLogInterfaceConfigForm::fPasswordEdit, Link("Password"));
    b.Field("fLogFormatEdit", &TBaseStreamingLogInterfaceConfigForm::fLogFormatEdit, Link("LogFormat"));
})

TBaseStreamingLogInterfaceConfigForm::TBaseStreamingLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                           IInstanceData* iInstance)
    : TBaseLogInterfaceConfigForm(iOwner, iContext, iInstance)
{
    QVBoxLayout* general = InsertFirstTab(Tabs(), "General");
    // Kept in a member so that a derived form can append its own rows to this group through
    // StreamParameters().
    fStreamParameters = AddFormGroup(general, "Stream Parameters");
    fURLEdit = NewEdit(fStreamParameters, "Server URL:");
    fURLEdit->setPlaceholderText(Translated("e.g. http://server:8000"));
    // Repeats the placeholder because that vanishes as soon as the edit has text, while the
    // tooltip remains available.
    fURLEdit->setToolTip(Translated("e.g. http://server:8000"));
    fPasswordEdit = NewPasswordEdit(fStreamParameters, "Password:");
    QFormLayout* format = AddFormGroup(general, "Log Format");
    // No label, as the group caption already reads "Log Format"; the edit gets the full width.
    fLogFormatEdit = NewEdit(format, nullptr);
    // The stretch goes on the tab, not into the group, so rows that a derived constructor adds to
    // the stream parameters later still appear above it.
    EndTab(general);
}

// ---- TIcecast2LogInterfaceConfigForm ----

KV_DEFINE_CLASS(TIcecast2LogInterfaceConfigForm, [](TClassInfoBuilder<TIcecast2LogInterfaceConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IIcecast2LogInterface::InterfaceID()));
    // Only the two additional fields are linked here. URL, password and log format are members of
    // the base form and are linked in its own block.
    b.Field("fMountEdit", &TIcecast2LogInterfaceConfigForm::fMountEdit, Link("Mount"));
    b.Field("fUserEdit", &TIcecast2LogInterfaceConfigForm::fUserEdit, Link("User"));
})

TIcecast2LogInterfaceConfigForm::TIcecast2LogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                 IInstanceData* iInstance)
    : TBaseStreamingLogInterfaceConfigForm(iOwner, iContext, iInstance)
{
    // The base constructor has already created the group, so StreamParameters() is not null. The
    // new rows follow the existing ones: server URL, password, mount point, user name.
    fMountEdit = NewEdit(StreamParameters(), "Mount point:");
    fUserEdit = NewEdit(StreamParameters(), "User name:");
}

// ---- TTuneInLogInterfaceConfigForm ----

KV_DEFINE_CLASS(TTuneInLogInterfaceConfigForm, [](TClassInfoBuilder<TTuneInLogInterfaceConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(ITuneInLogInterface::InterfaceID()));
    b.Field("fPartnerIDEdit", &TTuneInLogInterfaceConfigForm::fPartnerIDEdit, Link("PartnerID"));
    b.Field("fPartnerKeyEdit", &TTuneInLogInterfaceConfigForm::fPartnerKeyEdit, Link("PartnerKey"));
    b.Field("fStationIDEdit", &TTuneInLogInterfaceConfigForm::fStationIDEdit, Link("StationID"));
    b.Field("fUseHTTPSCheck", &TTuneInLogInterfaceConfigForm::fUseHTTPSCheck, Link("UseHTTPS"));
})

TTuneInLogInterfaceConfigForm::TTuneInLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext,
                                                             IInstanceData* iInstance)
    : TBaseLogInterfaceConfigForm(iOwner, iContext, iInstance)
{
    // The only form here whose inserted tab is not called "General".
    QVBoxLayout* tab = InsertFirstTab(Tabs(), "TuneIn");
    QFormLayout* keys = AddFormGroup(tab, "API Keys");
    fPartnerIDEdit = NewEdit(keys, "Partner ID:");
    // Masked like a password, because the key is a credential.
    fPartnerKeyEdit = NewPasswordEdit(keys, "Partner Key:");
    fStationIDEdit = NewEdit(keys, "Station ID:");
    // The partner key travels in the query: plain http only when asked for.
    fUseHTTPSCheck = new QCheckBox(Translated("Use HTTPS"), keys->parentWidget());
    // Added without a label, since a check box carries its own text; it spans both columns.
    keys->addRow(fUseHTTPSCheck);
    EndTab(tab);
}

// ---- TRadioplayerLogInterfaceConfigForm ----

KV_DEFINE_CLASS(TRadioplayerLogInterfaceConfigForm, [](TClassInfoBuilder<TRadioplayerLogInterfaceConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IRadioplayerLogInterface::InterfaceID()));
    // The combo is linked like an edit, but under "Host": this output takes a host name, whereas
    // the second Radioplayer form links a full address under "URL".
    b.Field("fHostCombo", &TRadioplayerLogInterfaceConfigForm::fHostCombo, Link("Host"));
    b.Field("fUserEdit", &TRadioplayerLogInterfaceConfigForm::fUserEdit, Link("User"));
    b.Field("fStationIDEdit", &TRadioplayerLogInterfaceConfigForm::fStationIDEdit, Link("StationID"));
    b.Field("fPasswordEdit", &TRadioplayerLogInterfaceConfigForm::fPasswordEdit, Link("Password"));
    b.Field("fArtistFormatEdit", &TRadioplayerLogInterfaceConfigForm::fArtistFormatEdit, Link("ArtistFormat"));
    b.Field("fTitleFormatEdit", &TRadioplayerLogInterfaceConfigForm::fTitleFormatEdit, Link("TitleFormat"));
    b.Field("fDescriptionFormatEdit", &TRadioplayerLogInterfaceConfigForm::fDescriptionFormatEdit,
            Link("DescriptionFormat"));
    b.Field("fImageURLFormatEdit", &TRadioplayerLogInterfaceConfigForm::fImageURLFormatEdit, Link("ImageURLFormat"));
})

TRadioplayerLogInterfaceConfigForm::TRadioplayerLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                       IInstanceData* iInstance)
    : TBaseLogInterfaceConfigForm(iOwner, iContext, iInstance)
{
    QVBoxLayout* general = InsertFirstTab(Tabs(), "General");
    QFormLayout* api = AddFormGroup(general, "Ingestor API");
    fHostCombo = NewEditableCombo(api, "Host:", RadioplayerIngestHosts());
    fUserEdit = NewEdit(api, "User:");
    fStationIDEdit = NewEdit(api, "Station ID:");
    fPasswordEdit = NewPasswordEdit(api, "Password:");
    // The four members are null until this call sets them. Their order must match the parameters:
    // artist, title, description, image URL. They all have the same type, so the compiler would
    // not notice a swap.
    AddRadioplayerFormats(general, fArtistFormatEdit, fTitleFormatEdit, fDescriptionFormatEdit, fImageURLFormatEdit);
    EndTab(general);
}

// ---- TRadioplayer2LogInterfaceConfigForm ----

KV_DEFINE_CLASS(TRadioplayer2LogInterfaceConfigForm, [](TClassInfoBuilder<TRadioplayer2LogInterfaceConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IRadioplayer2LogInterface::InterfaceID()));
    b.Field("fURLCombo", &TRadioplayer2LogInterfaceConfigForm::fURLCombo, Link("URL"));
    b.Field("fUserEdit", &TRadioplayer2LogInterfaceConfigForm::fUserEdit, Link("User"));
    b.Field("fStationIDEdit", &TRadioplayer2LogInterfaceConfigForm::fStationIDEdit, Link("StationID"));
    // "StationUID" is a setting of its own beside "StationID"; the two keys differ by one letter
    // and must not be mixed up.
    b.Field("fStationUIDEdit", &TRadioplayer2LogInterfaceConfigForm::fStationUIDEdit, Link("StationUID"));
    b.Field("fPasswordEdit", &TRadioplayer2LogInterfaceConfigForm::fPasswordEdit, Link("Password"));
    b.Field("fArtistFormatEdit", &TRadioplayer2LogInterfaceConfigForm::fArtistFormatEdit, Link("ArtistFormat"));
    b.Field("fTitleFormatEdit", &TRadioplayer2LogInterfaceConfigForm::fTitleFormatEdit, Link("TitleFormat"));
    b.Field("fDescriptionFormatEdit", &TRadioplayer2LogInterfaceConfigForm::fDescriptionFormatEdit,
            Link("DescriptionFormat"));
    b.Field("fImageURLFormatEdit", &TRadioplayer2LogInterfaceConfigForm::fImageURLFormatEdit, Link("ImageURLFormat"));
})

TRadioplayer2LogInterfaceConfigForm::TRadioplayer2LogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                         IInstanceData* iInstance)
    : TBaseLogInterfaceConfigForm(iOwner, iContext, iInstance)
{
    QVBoxLayout* general = InsertFirstTab(Tabs(), "General");
    QFormLayout* api = AddFormGroup(general, "Ingestor API");
    // A list with one entry. It is offered in the drop-down but not preselected, so the box stays
    // blank until a value is loaded, picked or typed.
    fURLCombo = NewEditableCombo(api, "URL:", {RadioplayerNowPlayingURL()});
    fUserEdit = NewEdit(api, "User:");
    fStationIDEdit = NewEdit(api, "Station ID:");
    fStationUIDEdit = NewEdit(api, "Station UID:");
    fPasswordEdit = NewPasswordEdit(api, "Password:");
    // Same argument order as in the first Radioplayer form, so both show identical format rows.
    AddRadioplayerFormats(general, fArtistFormatEdit, fTitleFormatEdit, fDescriptionFormatEdit, fImageURLFormatEdit);
    EndTab(general);
}

// ---- TMediaBroadcastPADLogInterfaceConfigForm ----

KV_DEFINE_CLASS(TMediaBroadcastPADLogInterfaceConfigForm,
                [](TClassInfoBuilder<TMediaBroadcastPADLogInterfaceConfigForm>& b) {
                    b.Attribute(SupportsObjectAttribute(IMediaBroadcastPADLogInterface::InterfaceID()));
                    b.Field("fHostEdit", &TMediaBroadcastPADLogInterfaceConfigForm::fHostEdit, Link("Host"));
                    // The port is linked as a text edit, so the characters allowed in it are
                    // limited by the validator set in the constructor.
                    b.Field("fPortEdit", &TMediaBroadcastPADLogInterfaceConfigForm::fPortEdit, Link("Port"));
                    b.Field("fLoginEdit", &TMediaBroadcastPADLogInterfaceConfigForm::fLoginEdit, Link("Login"));
                    b.Field("fPasswordEdit", &TMediaBroadcastPADLogInterfaceConfigForm::fPasswordEdit,
                            Link("Password"));
                    b.Field("fDLSFormatEdit", &TMediaBroadcastPADLogInterfaceConfigForm::fDLSFormatEdit,
                            Link("DLSFormat"));
                })

TMediaBroadcastPADLogInterfaceConfigForm::TMediaBroadcastPADLogInterfaceConfigForm(QWidget* iOwner,
                                                                                   IInterface* iContext,
                                                                                   IInstanceData* iInstance)
    : TBaseLogInterfaceConfigForm(iOwner, iContext, iInstance)
{
    QVBoxLayout* general = InsertFirstTab(Tabs(), "General");
    QFormLayout* connection = AddFormGroup(general, "Multiplexer Connection");
    fHostEdit = NewEdit(connection, "Host name or IP:");
    fPortEdit = NewEdit(connection, "Port:");
    // Accepts an empty edit or up to five digits: "8000" can be typed, while a letter or a sixth
    // digit is refused. It limits characters and length only. The edit is made the parent because
    // setValidator does not take ownership; this way both are deleted together.
    fPortEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), fPortEdit));
    fLoginEdit = NewEdit(connection, "Login:");
    fPasswordEdit = NewPasswordEdit(connection, "Password:");
    QFormLayout* dls = AddFormGroup(general, "DLS");
    fDLSFormatEdit = NewEdit(dls, "Format:");
    EndTab(general);
}

// ---- TPanedaAPILogInterfaceConfigForm ----

KV_DEFINE_CLASS(TPanedaAPILogInterfaceConfigForm, [](TClassInfoBuilder<TPanedaAPILogInterfaceConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IPanedaAPILogInterface::InterfaceID()));
    b.Field("fURLEdit", &TPanedaAPILogInterfaceConfigForm::fURLEdit, Link("URL"));
    b.Field("fTokenEdit", &TPanedaAPILogInterfaceConfigForm::fTokenEdit, Link("Token"));
    b.Field("fDLSFormatEdit", &TPanedaAPILogInterfaceConfigForm::fDLSFormatEdit, Link("DLSFormat"));
})

TPanedaAPILogInterfaceConfigForm::TPanedaAPILogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                   IInstanceData* iInstance)
    : TBaseLogInterfaceConfigForm(iOwner, iContext, iInstance)
{
    QVBoxLayout* general = InsertFirstTab(Tabs(), "General");
    QFormLayout* connection = AddFormGroup(general, "API Connection");
    fURLEdit = NewEdit(connection, "URL:");
    // The token grants access just as a password does, so it gets the masked edit.
    fTokenEdit = NewPasswordEdit(connection, "Token:");
    QFormLayout* dls = AddFormGroup(general, "DLS");
    fDLSFormatEdit = NewEdit(dls, "Format:");
    EndTab(general);
}

// Each base comes before the forms derived from it: the streaming base, for instance, stands
// before the Icecast 2 form. A new form needs an entry here in addition to its KV_DEFINE_CLASS
// block, and should keep to that order.
QList<TClass> ItemLogOutputFormClasses()
{
    return {ClassOf<TBaseLogInterfaceConfigForm>(),
            ClassOf<TBaseFileLogInterfaceConfigForm>(),
            ClassOf<TFileLogInterfaceConfigForm>(),
            ClassOf<TXMLLogInterfaceConfigForm>(),
            ClassOf<TDatabaseLogInterfaceConfigForm>(),
            ClassOf<TEmailLogInterfaceConfigForm>(),
            ClassOf<THTTPLogInterfaceConfigForm>(),
            ClassOf<TBaseStreamingLogInterfaceConfigForm>(),
            ClassOf<TIcecast2LogInterfaceConfigForm>(),
            ClassOf<TTuneInLogInterfaceConfigForm>(),
            ClassOf<TRadioplayerLogInterfaceConfigForm>(),
            ClassOf<TRadioplayer2LogInterfaceConfigForm>(),
            ClassOf<TMediaBroadcastPADLogInterfaceConfigForm>(),
            ClassOf<TPanedaAPILogInterfaceConfigForm>()};
}
