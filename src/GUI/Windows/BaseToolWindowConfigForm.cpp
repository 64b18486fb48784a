/*
 * Builds the settings dialog of a screen object and moves its values in and out. The constructors
 * lay out the controls, DoLoad fills them from the object and DoSave writes them back, both
 * through IToolWindow. Between the two calls the edits live in the controls, so the object stays
 * as it was until DoSave runs. The border colour is the exception: fBorderColor holds it and the
 * swatch mirrors it, with SetBorderColor keeping both in step after loading and after a pick.
 */
#include "GUI/Windows/BaseToolWindowConfigForm.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "GUI/Skins/EditColorConfigForm.h"
#include "GUI/Skins/SkinPalette.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "Classes/Objects/UpdateObject.h"
#include "GUI/Windows/ToolWindowIntf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// DoLoad and DoSave use the result without a null check, so the interface is demanded here, while
// DoLoad queries the optional IUpdateObject with Query and tests it.
TRef<IToolWindow> ToolWindowOf(IInterface* iObject) { return QueryForced<IToolWindow>(iObject); }

} // namespace

KV_DEFINE_CLASS(TFormConfigObjectConfigForm, [](TClassInfoBuilder<TFormConfigObjectConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IFormConfigObject::InterfaceID()));
})

TFormConfigObjectConfigForm::TFormConfigObjectConfigForm(QWidget* iOwner, IInterface* iContext,
                                                         IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    // Derived constructors parent their controls to this panel through MainPanel(), so it has to
    // be set before they run.
    fMainPanel = CreateStandardPanels();
}

TFormConfigObjectConfigForm::~TFormConfigObjectConfigForm() = default;

KV_DEFINE_CLASS(TBaseToolWindowConfigForm, [](TClassInfoBuilder<TBaseToolWindowConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IToolWindow::InterfaceID()));
})

TBaseToolWindowConfigForm::TBaseToolWindowConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TFormConfigObjectConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Translated("Configure Screen Object"));
    auto* mainLayout = new QVBoxLayout(MainPanel());
    mainLayout->setContentsMargins(0, 0, 0, 0);
    fPages = new QTabWidget(MainPanel());
    mainLayout->addWidget(fPages);
    auto* advanced = new QWidget(fPages);
    auto* layout = new QVBoxLayout(advanced);
    fPages->addTab(advanced, Translated("Advanced"));

    auto* positionGroup = new QGroupBox(Translated("Position"), advanced);
    auto* positionLayout = new QVBoxLayout(positionGroup);
    fPosition = new QComboBox(positionGroup);
    fPosition->setObjectName(QStringLiteral("cbPosition"));
    // The order of the captions matters: DoLoad and DoSave convert between the box's index and
    // TToolWindowPlacement by plain casts, so entry n has to be the placement with value n.
    // Sorting the box or inserting an entry would select and store other placements.
    fPosition->addItems(TEnum<TToolWindowPlacement>::GetCaptions());
    fAutoHide = new QCheckBox(Translated("Automatically hide or minimize"), positionGroup);
    positionLayout->addWidget(fPosition);
    positionLayout->addWidget(fAutoHide);
    layout->addWidget(positionGroup);

    fRemoteIDGroup = new QGroupBox(Translated("Remote Control ID"), advanced);
    auto* remoteLayout = new QVBoxLayout(fRemoteIDGroup);
    fRemoteID = new QLineEdit(fRemoteIDGroup);
    fRemoteID->setObjectName(QStringLiteral("edRemoteID"));
    remoteLayout->addWidget(fRemoteID);
    layout->addWidget(fRemoteIDGroup);

    // A spin box is the edit with its up-down control: typed text counts
    // when it is an integer in range, else the last value stays.
    auto* borderGroup = new QGroupBox(Translated("Border"), advanced);
    auto* borderLayout = new QFormLayout(borderGroup);
    fBorderWidth = new QSpinBox(borderGroup);
    fBorderWidth->setRange(0, 100);
    borderLayout->addRow(Translated("Border width:"), fBorderWidth);
    auto* colorRow = new QHBoxLayout();
    fBorderSwatch = new QWidget(borderGroup);
    fBorderSwatch->setFixedSize(40, 20);
    // A plain child widget paints no background by itself; with this it fills itself with the
    // Window colour that SetBorderColor sets.
    fBorderSwatch->setAutoFillBackground(true);
    fSelectColor = new QPushButton(Translated("Select..."), borderGroup);
    colorRow->addWidget(fBorderSwatch);
    colorRow->addWidget(fSelectColor);
    colorRow->addStretch();
    borderLayout->addRow(Translated("Border color:"), colorRow);
    layout->addWidget(borderGroup);
    connect(fSelectColor, &QPushButton::clicked, this, [this] { SelectBorderColor(); });

    auto* captionGroup = new QGroupBox(Translated("Custom Caption"), advanced);
    auto* captionLayout = new QVBoxLayout(captionGroup);
    fCustomCaption = new QLineEdit(captionGroup);
    captionLayout->addWidget(fCustomCaption);
    layout->addWidget(captionGroup);
    layout->addStretch();
}

TBaseToolWindowConfigForm::~TBaseToolWindowConfigForm() = default;

void TBaseToolWindowConfigForm::SetBorderColor(TColor iValue)
{
    // The field keeps the exact TColor, since the swatch only gets the converted QColor and could
    // not give a system colour back.
    fBorderColor = iValue;
    QPalette palette = fBorderSwatch->palette();
    palette.setColor(QPalette::Window, TColorToQColor(iValue));
    fBorderSwatch->setPalette(palette);
}

void TBaseToolWindowConfigForm::SelectBorderColor()
{
    // The picker starts from the current colour and writes into this copy. Unless it returns true,
    // neither the field nor the swatch changes.
    QColor chosen = TColorToQColor(fBorderColor);
    if (PickColorWithPresets(chosen, this))
        SetBorderColor(QColorToTColor(chosen));
}

void TBaseToolWindowConfigForm::DoLoad(IInterface* iObject)
{
    TFormConfigObjectConfigForm::DoLoad(iObject);
    const TRef<IToolWindow> object = ToolWindowOf(iObject);
    const TToolWindowCapabilities capabilities = object->GetCapabilities();
    if (const TRef<IUpdateObject> config = Query<IUpdateObject>(iObject))
        setWindowTitle(config->GetObjectClassDescription());
    fPosition->setCurrentIndex(int(object->GetPlacement()));
    // A disabled box still takes the loaded state below, so DoSave hands the flag back unchanged
    // for classes without twcAutoHide.
    fAutoHide->setEnabled(capabilities.Contains(twcAutoHide));
    fAutoHide->setChecked(object->GetAutoHide());
    // Hiding the group does not empty its edit: the ID is loaded below all the same, and DoSave
    // writes it back.
    fRemoteIDGroup->setVisible(capabilities.Contains(twcExecuteCommand));
    fRemoteID->setText(object->GetRemoteID());
    // The spin box clamps to its range, so a stored width of 150 shows as 100 and DoSave then
    // writes 100.
    fBorderWidth->setValue(object->GetBorderWidth());
    SetBorderColor(object->GetBorderColor());
    fCustomCaption->setText(object->GetCustomCaption());
}

void TBaseToolWindowConfigForm::DoSave(IInterface* iObject)
{
    TFormConfigObjectConfigForm::DoSave(iObject);
    const TRef<IToolWindow> object = ToolWindowOf(iObject);
    // The index is -1 when nothing is selected; the bound turns that into 0 and keeps the cast
    // from producing a value above twcSeparateWindowTop.
    object->SetPlacement(TToolWindowPlacement(qBound(0, fPosition->currentIndex(), int(twcSeparateWindowTop))));
    object->SetAutoHide(fAutoHide->isChecked());
    // Commands are matched against the ID followed by one blank, so a blank left at the end of the
    // typed ID would keep them from matching.
    object->SetRemoteID(fRemoteID->text().trimmed());
    object->SetBorderWidth(fBorderWidth->value());
    // Taken from the field and not from the swatch, so clBtnFace is written back as a system
    // colour if no other was picked.
    object->SetBorderColor(fBorderColor);
    object->SetCustomCaption(fCustomCaption->text());
}
