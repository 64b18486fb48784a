/*
 * Builds the three tabs of the dialog and copies settings between the widgets and the log output.
 * There is no working copy: between DoLoad and DoSave the widgets themselves hold the state.
 * Single settings travel by field name through ISerializable, while the label templates go as one
 * array through IDHDRESTLogInterface, so the object must support both. The field names are plain
 * strings, and each must be spelled alike in DoLoad and DoSave.
 */
#include "modules/DHD/Forms/DHDRestLogInterfaceConfigForm.h"

#include "Classes/Persistence/SerializableIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/DHD/DHDRESTLogInterface.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

// The attribute carries the ID of IDHDRESTLogInterface, which DoLoad and DoSave query for the
// label templates.
KV_DEFINE_CLASS(TDHDRestLogInterfaceConfigForm, [](TClassInfoBuilder<TDHDRestLogInterfaceConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IDHDRESTLogInterface::InterfaceID()));
})

TDHDRestLogInterfaceConfigForm::TDHDRestLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext,
                                                               IInstanceData* iInstance)
    : TBaseLogInterfaceConfigForm(iOwner, iContext, iInstance)
{
    // Opens at the current file; a cancelled dialog gives an empty name.
    AskForFile = [this](const QString& iCurrent) {
        return QFileDialog::getOpenFileName(this, QString(), iCurrent,
                                            Translated("Portable Network Graphics (*.png)"));
    };
    auto* general = new QWidget(Tabs());
    auto* generalLayout = new QVBoxLayout(general);
    auto* core = new QGroupBox(Translated("Core Connection"), general);
    auto* coreForm = new QFormLayout(core);
    coreForm->addRow(Translated("Host name or IP:"), fHost = new QLineEdit(core));
    fPort = new QSpinBox(core);
    fPort->setRange(1, 65535);
    coreForm->addRow(Translated("Port:"), fPort);
    coreForm->addRow(Translated("Token:"), fToken = new QLineEdit(core));
    // Password mode masks the display only; text() still returns the token as typed, and that is
    // what DoSave stores.
    fToken->setEchoMode(QLineEdit::Password);
    coreForm->addRow(fUseSSL = new QCheckBox(Translated("Use SSL/HTTPS"), core));
    generalLayout->addWidget(core);
    generalLayout->addStretch();
    Tabs()->insertTab(0, general, Translated("General"));

    auto* labels = new QWidget(Tabs());
    fLabels = new QTableWidget(MAX_DHD_GLOBALLABEL, 2, labels);
    fLabels->setHorizontalHeaderLabels({Translated("Label"), Translated("Text")});
    fLabels->verticalHeader()->hide();
    fLabels->horizontalHeader()->setStretchLastSection(true);
    // Every row gets both items here, because DoLoad and DoSave use item(row, 1) without a null
    // check. The labels count from 1 and the rows from 0, so row 0 shows "1".
    for (int row = 0; row < MAX_DHD_GLOBALLABEL; ++row) {
        auto* number = new QTableWidgetItem(QString::number(row + 1));
        // The label number is fixed by the row, so only the text column can be edited.
        number->setFlags(number->flags() & ~Qt::ItemIsEditable);
        fLabels->setItem(row, 0, number);
        fLabels->setItem(row, 1, new QTableWidgetItem());
    }
    (new QVBoxLayout(labels))->addWidget(fLabels);
    Tabs()->insertTab(1, labels, Translated("Labels"));

    auto* art = new QWidget(Tabs());
    auto* artForm = new QFormLayout(art);
    artForm->addRow(fAlbumArt = new QCheckBox(Translated("Enable album art upload to picture object"), art));
    fAlbumArtObject = new QSpinBox(art);
    fAlbumArtObject->setRange(1, cMaxDHDObjectID);
    artForm->addRow(Translated("Object ID:"), fAlbumArtObject);
    fAlbumArtSize = new QSpinBox(art);
    fAlbumArtSize->setRange(0, 4096);
    artForm->addRow(Translated("Max. Resolution:"), fAlbumArtSize);
    // The wrapper widget lets the line edit and its button share one row of the form; its margins
    // are zero so that they line up with the other fields.
    auto* fileRow = new QWidget(art);
    auto* fileLayout = new QHBoxLayout(fileRow);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    fileLayout->addWidget(fDefaultFile = new QLineEdit(fileRow));
    auto* browse = new QPushButton(QStringLiteral("..."), fileRow);
    fileLayout->addWidget(browse);
    connect(browse, &QPushButton::clicked, this, [this] { BrowseDefaultFile(); });
    artForm->addRow(Translated("Default File:"), fileRow);
    Tabs()->insertTab(2, art, Translated("Album Art"));
    Tabs()->setCurrentIndex(0);
}

TDHDRestLogInterfaceConfigForm::~TDHDRestLogInterfaceConfigForm() = default;

// A cancelled choice keeps the present file name. The new name goes into the field alone and
// reaches the object on save.
void TDHDRestLogInterfaceConfigForm::BrowseDefaultFile()
{
    const QString filename = AskForFile(fDefaultFile->text());
    if (!filename.isEmpty())
        fDefaultFile->setText(filename);
}

void TDHDRestLogInterfaceConfigForm::DoLoad(IInterface* iObject)
{
    TBaseLogInterfaceConfigForm::DoLoad(iObject);
    const TRef<ISerializable> fields = QueryForced<ISerializable>(iObject);
    fHost->setText(fields->GetField(QStringLiteral("Host")).toString());
    // The spin boxes clamp what they are given: a stored port of 0, or a value that does not
    // convert to a number, appears as 1 and is saved as 1. The object ID has the same lower limit.
    fPort->setValue(fields->GetField(QStringLiteral("Port")).toInt());
    fToken->setText(fields->GetField(QStringLiteral("Token")).toString());
    fUseSSL->setChecked(fields->GetField(QStringLiteral("UseSSL")).toBool());
    fAlbumArt->setChecked(fields->GetField(QStringLiteral("AlbumArtEnabled")).toBool());
    fAlbumArtObject->setValue(fields->GetField(QStringLiteral("AlbumArtObject")).toInt());
    fAlbumArtSize->setValue(fields->GetField(QStringLiteral("AlbumArtSize")).toInt());
    fDefaultFile->setText(fields->GetField(QStringLiteral("AlbumArtDefaultFile")).toString());
    const TDHDRESTLogInterfaceGlobalLabelConfig templates =
        QueryForced<IDHDRESTLogInterface>(iObject)->GetGlobalLabelConfig();
    // Array element and table row have the same index, so element 0 is the template of label 1.
    for (int row = 0; row < MAX_DHD_GLOBALLABEL; ++row)
        fLabels->item(row, 1)->setText(templates[std::size_t(row)]);
}

void TDHDRestLogInterfaceConfigForm::DoSave(IInterface* iObject)
{
    // An open cell edit goes into its cell first.
    if (QWidget* editor = fLabels->focusWidget(); editor && editor != fLabels)
        fLabels->setFocus();
    // Leaves the current cell too. Both steps have to precede the reading of the templates below,
    // since an item does not yet have the text that is still in its editor.
    fLabels->setCurrentItem(nullptr);
    TBaseLogInterfaceConfigForm::DoSave(iObject);
    const TRef<ISerializable> fields = QueryForced<ISerializable>(iObject);
    // Spaces around the host name are dropped, whereas the token and the file name are stored
    // exactly as entered.
    fields->SetField(QStringLiteral("Host"), fHost->text().trimmed());
    fields->SetField(QStringLiteral("Port"), fPort->value());
    fields->SetField(QStringLiteral("Token"), fToken->text());
    fields->SetField(QStringLiteral("UseSSL"), fUseSSL->isChecked());
    fields->SetField(QStringLiteral("AlbumArtEnabled"), fAlbumArt->isChecked());
    fields->SetField(QStringLiteral("AlbumArtObject"), fAlbumArtObject->value());
    fields->SetField(QStringLiteral("AlbumArtSize"), fAlbumArtSize->value());
    fields->SetField(QStringLiteral("AlbumArtDefaultFile"), fDefaultFile->text());
    // The whole array is rebuilt from the table, so a cleared cell stores an empty template.
    TDHDRESTLogInterfaceGlobalLabelConfig templates;
    for (int row = 0; row < MAX_DHD_GLOBALLABEL; ++row)
        templates[std::size_t(row)] = fLabels->item(row, 1)->text();
    QueryForced<IDHDRESTLogInterface>(iObject)->SetGlobalLabelConfig(templates);
}
