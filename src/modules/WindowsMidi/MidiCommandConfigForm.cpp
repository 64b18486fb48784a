/*
 * Builds the dialog that edits one MIDI command, and the texts that show a command in a list. The
 * constructor creates the combo boxes, and the class description links each of them to a property
 * of the command by name. UpdateData2 keeps the data 2 box in step with the condition, both after
 * loading and when the user picks another condition.
 */
#include "modules/WindowsMidi/MidiCommandConfigForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "modules/WindowsMidi/MidiCommand.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Fills the box with 0 to iCount - 1 in order, so an entry's index is also its byte value. The box
// belongs to iParent.
QComboBox* ByteList(int iCount, QWidget* iParent)
{
    auto* combo = new QComboBox(iParent);
    combo->setMaxVisibleItems(32);
    for (int value = 0; value < iCount; ++value)
        combo->addItem(MidiByteText(value));
    return combo;
}

QString ConditionCaption(TDataCondition iCondition)
{
    return EnumTable(EnumTypeInfo<TDataCondition>()).Caption(int(iCondition), {});
}

} // namespace

QString MidiByteText(int iValue)
{
    // Decimal, then hexadecimal padded to two digits: 144 gives "144 (90)" and 10 gives "10 (0A)".
    // toUpper is there for the hex letters.
    return QStringLiteral("%1 (%2)").arg(iValue).arg(iValue, 2, 16, QChar(u'0')).toUpper();
}

QStringList MidiCommandCellTexts(const IMidiCommand* iCommand)
{
    const TDataCondition condition = iCommand->GetData2Condition();
    // The order is status, data 1, condition, data 2, command, and the columns that show these
    // texts must follow it. With dcAny the data 2 cell stays empty, since Matches ignores the
    // value then.
    return {MidiByteText(iCommand->GetStatus()), MidiByteText(iCommand->GetData1()), ConditionCaption(condition),
            condition == dcAny ? QString() : MidiByteText(iCommand->GetData2()), iCommand->GetCommand()};
}

KV_DEFINE_CLASS(TMidiCommandConfigForm, [](TClassInfoBuilder<TMidiCommandConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IMidiCommand::InterfaceID()));
    // The first string in each link names the property, and must follow it if it is renamed.
    b.Field("fStatusCombo", &TMidiCommandConfigForm::fStatusCombo, LinkToAttribute(QStringLiteral("Status"), QString(), 0));
    b.Field("fData1Combo", &TMidiCommandConfigForm::fData1Combo, LinkToAttribute(QStringLiteral("Data1"), QString(), 0));
    b.Field("fConditionCombo", &TMidiCommandConfigForm::fConditionCombo,
            LinkToAttribute(QStringLiteral("Data2Condition"), QString(), 0));
    b.Field("fData2Combo", &TMidiCommandConfigForm::fData2Combo, LinkToAttribute(QStringLiteral("Data2"), QString(), 0));
    b.Field("fCommandCombo", &TMidiCommandConfigForm::fCommandCombo,
            LinkToAttribute(QStringLiteral("Command"), QString(), 0));
})

TMidiCommandConfigForm::TMidiCommandConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Translated("MIDI Command"));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    layout->addWidget(tabs);
    auto* general = new QWidget(tabs);
    auto* generalLayout = new QVBoxLayout(general);
    auto* message = new QGroupBox(Translated("Message"), general);
    auto* form = new QFormLayout(message);
    // Status bytes from 240 on are system messages, never a command's.
    fStatusCombo = ByteList(240, message);
    // MIDI data bytes have their top bit clear, so they end at 127.
    fData1Combo = ByteList(128, message);
    fConditionCombo = new QComboBox(message);
    // The captions must stay in the order of the enum's values, as UpdateData2 compares the index
    // with dcAny.
    fConditionCombo->addItems(EnumTable(EnumTypeInfo<TDataCondition>()).Captions({}));
    fData2Combo = ByteList(128, message);
    form->addRow(Translated("Status/Channel:"), fStatusCombo);
    form->addRow(Translated("Data1:"), fData1Combo);
    form->addRow(Translated("Data2 Condition:"), fConditionCombo);
    form->addRow(Translated("Data2 Value:"), fData2Combo);
    generalLayout->addWidget(message);
    auto* command = new QGroupBox(Translated("Command"), general);
    auto* commandLayout = new QVBoxLayout(command);
    fCommandCombo = new QComboBox(command);
    // Editable, so a command can also be typed, with "$DATA2" in it for instance. This still works
    // when there is no instance or command list and the drop-down is empty.
    fCommandCombo->setEditable(true);
    fCommandCombo->setMaxVisibleItems(32);
    if (iInstance) {
        if (const TRef<IStrings> commands = iInstance->GetCommandList())
            fCommandCombo->addItems(commands->ToStringArray());
    }
    commandLayout->addWidget(fCommandCombo);
    generalLayout->addWidget(command);
    tabs->addTab(general, Translated("General"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // UpdateData2 uses both the condition and the data 2 box, so it is connected once both exist.
    connect(fConditionCombo, &QComboBox::currentIndexChanged, this, [this] { UpdateData2(); });
}

TMidiCommandConfigForm::~TMidiCommandConfigForm() = default;

void TMidiCommandConfigForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    // Needed besides the signal: if the loaded condition is the one already selected, the index
    // does not change and no signal comes.
    UpdateData2();
}

void TMidiCommandConfigForm::UpdateData2()
{
    // Only disables the box. Its value stays, and counts again when the user leaves dcAny.
    fData2Combo->setEnabled(fConditionCombo->currentIndex() != int(dcAny));
}
