#include "Actions/Forms/DatabaseActionConfigForms.h"

#include "Actions/DatabaseActions.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/FileDialogFilters.h"
#include "Foundation/KestrovaAttributes.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace DatabaseAction;

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

KV_DEFINE_CLASS(TDatabasePlaylistActionConfigForm, [](TClassInfoBuilder<TDatabasePlaylistActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IDatabasePlaylistAction::InterfaceID()));
    b.Field("fPostprocessingScriptEdit", &TDatabasePlaylistActionConfigForm::fPostprocessingScriptEdit,
            LinkToAttribute(QStringLiteral("PostprocessingScript"), QString(), 0));
    b.Field("fHoursEdit", &TDatabasePlaylistActionConfigForm::fHoursEdit,
            LinkToAttribute(QStringLiteral("Hours"), QString(), 0));
})

TDatabasePlaylistActionConfigForm::TDatabasePlaylistActionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                     IInstanceData* iInstance)
    : TBaseActionConfigForm(iOwner, iContext, iInstance)
{
    auto* page = new QWidget(Tabs());
    auto* layout = new QVBoxLayout(page);

    auto* options = new QGroupBox(Translated("Playlist Options"), page);
    fPlaylistOptionList = new QListWidget(options);
    for (const QString& caption : EnumTable(EnumTypeInfo<TPlaylistActionOption>()).Captions({})) {
        auto* item = new QListWidgetItem(caption, fPlaylistOptionList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    (new QVBoxLayout(options))->addWidget(fPlaylistOptionList);
    layout->addWidget(options);

    auto* script = new QGroupBox(Translated("Postprocessing Script"), page);
    auto* scriptRow = new QHBoxLayout(script);
    fPostprocessingScriptEdit = new QLineEdit(script);
    auto* browse = new QPushButton(QStringLiteral("..."), script);
    scriptRow->addWidget(fPostprocessingScriptEdit);
    scriptRow->addWidget(browse);
    layout->addWidget(script);

    auto* general = new QGroupBox(Translated("Options"), page);
    auto* form = new QFormLayout(general);
    // The spin box takes a typed number at once and keeps its value for other text.
    fHoursEdit = new QSpinBox(general);
    fHoursEdit->setRange(0, 3600);
    form->addRow(Translated("Number of hours to load:"), fHoursEdit);
    layout->addWidget(general);

    AddPage(page, Translated("General"));
    connect(browse, &QPushButton::clicked, this, [this] {
        // getOpenFileName accepts existing files only.
        const QString name = QFileDialog::getOpenFileName(this, QString(), fPostprocessingScriptEdit->text(),
                                                          GetScriptFileFilter());
        if (!name.isEmpty())
            fPostprocessingScriptEdit->setText(name);
    });
}

TDatabasePlaylistActionConfigForm::~TDatabasePlaylistActionConfigForm() = default;

void TDatabasePlaylistActionConfigForm::DoLoad(IInterface* iObject)
{
    TBaseActionConfigForm::DoLoad(iObject);
    const TPlaylistActionOptions options = QueryForced<IDatabasePlaylistAction>(iObject)->GetPlaylistOptions();
    for (int row = 0; row < fPlaylistOptionList->count(); ++row) {
        const bool on = options.Contains(static_cast<TPlaylistActionOption>(row));
        fPlaylistOptionList->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

void TDatabasePlaylistActionConfigForm::DoSave(IInterface* iObject)
{
    TBaseActionConfigForm::DoSave(iObject);
    TPlaylistActionOptions options;
    for (int row = 0; row < fPlaylistOptionList->count(); ++row) {
        if (fPlaylistOptionList->item(row)->checkState() == Qt::Checked)
            options.Include(static_cast<TPlaylistActionOption>(row));
    }
    QueryForced<IDatabasePlaylistAction>(iObject)->SetPlaylistOptions(options);
}
