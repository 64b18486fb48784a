/*
 * Builds the common part of the database dialogs: a tab widget with the "Advanced" page above OK
 * and Cancel. The caption field is tied to the object by its link alone, so the inherited DoLoad
 * and DoSave move its value and no code here does.
 */
#include "GUI/BaseDatabaseConfigForm.h"

#include "DB/DatabaseIntf.h"
#include "Foundation/KestrovaAttributes.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TBaseDatabaseConfigForm, [](TClassInfoBuilder<TBaseDatabaseConfigForm>& b) {
    // Scores 1 for a database; a descendant that names a further interface scores 2 and is
    // preferred for objects having both.
    b.Attribute(SupportsObjectAttribute(IDatabase::InterfaceID()));
    b.Field("edCustomCaption", &TBaseDatabaseConfigForm::edCustomCaption,
            LinkToAttribute(QStringLiteral("CustomCaption"), QString(), 0));
})

TBaseDatabaseConfigForm::TBaseDatabaseConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(QStringLiteral("Configure Database"));
    auto* layout = new QVBoxLayout(this);
    fPages = new QTabWidget(this);
    auto* advanced = new QWidget(fPages);
    auto* advancedLayout = new QVBoxLayout(advanced);
    auto* captionGroup = new QGroupBox(QStringLiteral("Custom Caption"), advanced);
    edCustomCaption = new QLineEdit(captionGroup);
    (new QVBoxLayout(captionGroup))->addWidget(edCustomCaption);
    advancedLayout->addWidget(captionGroup);
    advancedLayout->addStretch();
    fPages->addTab(advanced, QStringLiteral("Advanced"));
    layout->addWidget(fPages);
    // A direct child of the form, which is what SetEmbedded searches for when it hides button
    // boxes.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    fDialogOKButton = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
}

TBaseDatabaseConfigForm::~TBaseDatabaseConfigForm() = default;

void TBaseDatabaseConfigForm::AddPage(QWidget* iPage, const QString& iTitle)
{
    // Relies on "Advanced" being last: the first added page goes to index 0, the second to 1, so
    // pages keep their call order.
    fPages->insertTab(fPages->count() - 1, iPage, iTitle);
    // Inserting before the current tab leaves that tab current, so the first page is selected
    // explicitly.
    fPages->setCurrentIndex(0);
}
