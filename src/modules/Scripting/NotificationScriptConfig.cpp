/*
 * Builds the configuration form of a background script and moves its values between widgets and
 * script object. The file name travels through the field link declared for edFilename, while
 * DoLoad and DoSave carry the options through the check list. PreConfigureObject works without the
 * form's widgets and writes the chosen file straight to the script.
 */
#include "modules/Scripting/NotificationScriptConfig.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/FileDialogFilters.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/Scripting/NotificationScriptIntf.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TNotificationScriptConfigForm, [](TClassInfoBuilder<TNotificationScriptConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(INotificationScript::InterfaceID()));
    b.Field("edFilename", &TNotificationScriptConfigForm::edFilename, LinkToAttribute(QStringLiteral("Filename"), QString(), 0));
})

QString TNotificationScriptConfigForm::DialogFilter()
{
    // Turns pairs of caption and pattern separated by bars into Qt's filter syntax. For instance
    // "Scripts|*.a;*.b|All|*.*" becomes "Scripts (*.a *.b);;All (*.*)". A last part without a
    // partner is skipped, and an empty filter gives an empty result.
    const QStringList parts = GetScriptFileFilter().split(u'|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters.append(parts.at(i) + QStringLiteral(" (") + QString(parts.at(i + 1)).replace(u';', u' ') + u')');
    return filters.join(QStringLiteral(";;"));
}

TNotificationScriptConfigForm::TNotificationScriptConfigForm(QWidget* iOwner, IInterface* iContext,
                                                             IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(QStringLiteral("Background Script"));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    auto* general = new QWidget(tabs);
    auto* generalLayout = new QVBoxLayout(general);
    auto* fileGroup = new QGroupBox(QStringLiteral("Filename"), general);
    auto* fileRow = new QHBoxLayout(fileGroup);
    edFilename = new QLineEdit(fileGroup);
    auto* browse = new QPushButton(QStringLiteral("..."), fileGroup);
    fileRow->addWidget(edFilename);
    fileRow->addWidget(browse);
    auto* optionsGroup = new QGroupBox(QStringLiteral("Options"), general);
    clbOptions = new QListWidget(optionsGroup);
    (new QVBoxLayout(optionsGroup))->addWidget(clbOptions);
    generalLayout->addWidget(fileGroup);
    generalLayout->addWidget(optionsGroup);
    tabs->addTab(general, QStringLiteral("General"));
    layout->addWidget(tabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    QObject::connect(browse, &QPushButton::clicked, this, [this] {
        // The dialog starts at the current entry. Cancelling returns an empty name and leaves the
        // entry as it was; a chosen name changes only the edit field, not yet the script.
        const QString name = QFileDialog::getOpenFileName(this, QString(), edFilename->text(), DialogFilter());
        if (!name.isEmpty())
            edFilename->setText(name);
    });
}

TNotificationScriptConfigForm::~TNotificationScriptConfigForm() = default;

// Returning false reports that the user cancelled, and the script is left untouched. The dialog
// belongs to the parent widget rather than to this form.
bool TNotificationScriptConfigForm::PreConfigureObject(IInstanceData* iInstance, IInterface* iContext, IInterface* iObject)
{
    Q_UNUSED(iInstance);
    Q_UNUSED(iContext);
    const TRef<INotificationScript> script = QueryForced<INotificationScript>(iObject);
    const QString name = QFileDialog::getOpenFileName(parentWidget(), QString(), QString(), DialogFilter());
    if (name.isEmpty())
        return false;
    script->SetFilename(name);
    return true;
}

void TNotificationScriptConfigForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    const TNotificationScriptOptions options = QueryForced<INotificationScript>(iObject)->GetOptions();
    // Loading again would otherwise append a second set of rows.
    clbOptions->clear();
    const TEnumTable& table = EnumTable(EnumTypeInfo<TNotificationScriptOption>());
    // The row number is the option's ordinal, and DoSave relies on it: a check in row 1 stands for
    // the option with ordinal 1. Sorting the list or leaving out rows would save the wrong
    // options.
    for (int ordinal = 0; ordinal < table.Count(); ++ordinal) {
        auto* row = new QListWidgetItem(table.Caption(ordinal, {}), clbOptions);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(options.Contains(TNotificationScriptOption(ordinal)) ? Qt::Checked : Qt::Unchecked);
    }
}

void TNotificationScriptConfigForm::DoSave(IInterface* iObject)
{
    TBaseConfigForm::DoSave(iObject);
    // Starts from an empty set, so unchecked options are removed from the script. DoLoad must have
    // filled the list before, since a list without rows saves no options at all.
    TNotificationScriptOptions options;
    for (int row = 0; row < clbOptions->count(); ++row)
        if (clbOptions->item(row)->checkState() == Qt::Checked)
            options.Include(TNotificationScriptOption(row));
    QueryForced<INotificationScript>(iObject)->SetOptions(options);
}
