/*
 * Adds the time format and text format controls to the text dialog and previews the two together.
 * DoLoad copies the object's formats into the controls and DoSave writes them back, each after the
 * base has handled its own properties. RefreshPreview reads the controls, not the object, so it
 * shows edits that are not saved yet.
 */
#include "GUI/ScreenObjects/Clocks/BaseTimeToolWindowConfigForm.h"

#include "Foundation/DateTimeFormat.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/ScreenObjects/Clocks/BaseTimeToolWindowForm.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

const QStringList cTimeFormats = {QStringLiteral("hh:nn:ss"),         QStringLiteral("t"),
                                  QStringLiteral("tt"),               QStringLiteral("dd.mm.yyyy"),
                                  QStringLiteral("ddd, dd.mm.yyyy"),  QStringLiteral("dddd, dd.mm.yyyy"),
                                  QStringLiteral("ddddd"),            QStringLiteral("dddddd"),
                                  QStringLiteral("ddddd, tt")};

} // namespace

KV_DEFINE_CLASS(TBaseTimeToolWindowConfigForm, [](TClassInfoBuilder<TBaseTimeToolWindowConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IBaseTimeToolWindow::InterfaceID()));
})

TBaseTimeToolWindowConfigForm::TBaseTimeToolWindowConfigForm(QWidget* iOwner, IInterface* iContext,
                                                             IInstanceData* iInstance)
    : TBaseTextToolWindowConfigForm(iOwner, iContext, iInstance)
{
    auto* panel = new QWidget(AppearancePage());
    auto* fields = new QFormLayout(panel);
    fTimeFormat = new QComboBox(panel);
    fTimeFormat->setObjectName(QStringLiteral("cbTimeFormat"));
    fTimeFormat->setEditable(true);
    // Pressing Enter on a typed format does not add it to the offered list.
    fTimeFormat->setInsertPolicy(QComboBox::NoInsert);
    fTimeFormat->addItems(cTimeFormats);
    fTextFormat = new QLineEdit(QStringLiteral("%s"), panel);
    fTextFormat->setObjectName(QStringLiteral("edTextFormat"));
    fields->addRow(Translated("Time format:"), fTimeFormat);
    fields->addRow(Translated("Text format:"), fTextFormat);
    fields->addRow(QString(), new QLabel(Translated("(%s represents the formatted time/date)"), panel));
    AppearanceLayout()->addWidget(panel);
    AppearanceLayout()->addStretch();

    fUpdateTimer = new QTimer(this);
    fUpdateTimer->setInterval(100);
    // The time format box has no signal connected, so a change there reaches the preview with the
    // next tick.
    connect(fUpdateTimer, &QTimer::timeout, this, [this] { RefreshPreview(); });
    fUpdateTimer->start();
    connect(fTextFormat, &QLineEdit::textChanged, this, [this] { RefreshPreview(); });
}

TBaseTimeToolWindowConfigForm::~TBaseTimeToolWindowConfigForm() = default;

void TBaseTimeToolWindowConfigForm::SetTimeFormats(const QStringList& iFormats)
{
    // Clearing an editable box also empties its edit field, so the text is saved first and put
    // back last. A format that is not in the new list survives this way.
    const QString current = fTimeFormat->currentText();
    fTimeFormat->clear();
    fTimeFormat->addItems(iFormats);
    fTimeFormat->setEditText(current);
}

void TBaseTimeToolWindowConfigForm::RefreshPreview()
{
    QString text;
    // A half-typed format may raise; it is caught here because Qt does not support exceptions
    // thrown through its event loop.
    try {
        text = FormatTimeText(fTextFormat->text(), FormatDateTimeEx(fTimeFormat->currentText(), false, TDateTime(0.0)));
    } catch (const Exception& error) {
        text = error.Message();
    }
    // Runs ten times a second, so the preview is touched only when its text differs.
    if (TextEditor()->Preview()->text() != text)
        TextEditor()->Preview()->setText(text);
}

void TBaseTimeToolWindowConfigForm::DoLoad(IInterface* iObject)
{
    TBaseTextToolWindowConfigForm::DoLoad(iObject);
    const TRef<IBaseTimeToolWindow> object = QueryForced<IBaseTimeToolWindow>(iObject);
    // The time format goes in first: setting the text format can fire textChanged, and that
    // refresh then sees both new values. The explicit refresh below covers an unchanged text
    // format, for which no signal comes.
    fTimeFormat->setEditText(object->GetTimeFormat());
    fTextFormat->setText(object->GetTextFormat());
    RefreshPreview();
}

void TBaseTimeToolWindowConfigForm::DoSave(IInterface* iObject)
{
    TBaseTextToolWindowConfigForm::DoSave(iObject);
    const TRef<IBaseTimeToolWindow> object = QueryForced<IBaseTimeToolWindow>(iObject);
    object->SetTimeFormat(fTimeFormat->currentText());
    object->SetTextFormat(fTextFormat->text());
}
