/*
 * Carries time settings from a configuration object to a window that redraws its time on a timer.
 * ApplyConfig copies the time format, text format and offset into the form, so ticks read the
 * form's own fields and need no lock. Each tick calls UpdateDisplay, where a descendant works out
 * its time and hands it to ShowTime, which sets it into the text format and puts it on the label.
 * The base itself stores the offset and time format without applying them.
 */
#include "GUI/Windows/BaseTimeToolWindowForm.h"

#include "Foundation/KestrovaAttributes.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TBaseTimeToolWindowConfigObject, [](TClassInfoBuilder<TBaseTimeToolWindowConfigObject>& b) {
    using C = TBaseTimeToolWindowConfigObject;
    // The defaults given to these attributes repeat the member initialisers in the class; change
    // both together, or a new object and one read without stored values would differ.
    b.Field("fTimeFormat", &C::fTimeFormat, PersistentStringAttribute(QStringLiteral("TimeFormat"), QStringLiteral("hh:nn:ss")));
    b.Field("fTextFormat", &C::fTextFormat, PersistentStringAttribute(QStringLiteral("TextFormat"), QStringLiteral("%s")));
    b.Field("fOffset", &C::fOffset, PersistentFloatAttribute(QStringLiteral("Offset"), 0.0));
    b.Field("fBackgroundColor", &C::fBackgroundColor,
            PersistentColorAttribute(QStringLiteral("BackgroundColor"), clBtnFace));
})

TBaseTimeToolWindowConfigObject::TBaseTimeToolWindowConfigObject(IInstanceData* iInstance)
    : TBaseToolWindowConfigObject(iInstance)
{
}

TBaseTimeToolWindowConfigObject::~TBaseTimeToolWindowConfigObject() = default;

QString TBaseTimeToolWindowConfigObject::GetTimeFormat() const { return LockedRead(fTimeFormat); }
void TBaseTimeToolWindowConfigObject::SetTimeFormat(const QString& iValue) { LockedWrite(fTimeFormat, iValue); }
QString TBaseTimeToolWindowConfigObject::GetTextFormat() const { return LockedRead(fTextFormat); }
void TBaseTimeToolWindowConfigObject::SetTextFormat(const QString& iValue) { LockedWrite(fTextFormat, iValue); }
double TBaseTimeToolWindowConfigObject::GetOffset() const { return LockedRead(fOffset); }
void TBaseTimeToolWindowConfigObject::SetOffset(double iValue) { LockedWrite(fOffset, iValue); }
TColor TBaseTimeToolWindowConfigObject::GetBackgroundColor() const { return LockedRead(fBackgroundColor); }
void TBaseTimeToolWindowConfigObject::SetBackgroundColor(TColor iValue) { LockedWrite(fBackgroundColor, iValue); }

// Scans once from left to right, copying what it does not recognise. With the time "12:30:00", "At
// %s (100%%)" gives "At 12:30:00 (100%)", and "%s/%s" gives "12:30:00/%s". The inserted time is
// not scanned again, so a percent sign in it stays as it is.
QString FormatTimeText(const QString& iTextFormat, const QString& iTime)
{
    QString result;
    bool replaced = false;
    for (qsizetype i = 0; i < iTextFormat.size(); ++i) {
        const QChar c = iTextFormat.at(i);
        // A percent sign at the very end has no partner and is copied as plain text.
        if (c == u'%' && i + 1 < iTextFormat.size()) {
            const QChar next = iTextFormat.at(i + 1);
            // Tested before the placeholder, so "%%s" yields the literal text "%s" and leaves the
            // one replacement unused.
            if (next == u'%') {
                result += u'%';
                ++i;
                continue;
            }
            if ((next == u's' || next == u'S') && !replaced) {
                result += iTime;
                replaced = true;
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

KV_DEFINE_CLASS(TBaseTimeToolWindowForm, [](TClassInfoBuilder<TBaseTimeToolWindowForm>&) {})

TBaseTimeToolWindowForm::TBaseTimeToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                                                 IInstanceData* iInstance)
    : TBaseToolWindowForm(iOwner, iObject, iContext, iInstance)
{
    auto* layout = new QVBoxLayout(MainPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    fDisplay = new QLabel(MainPanel());
    fDisplay->setTextFormat(Qt::PlainText);
    fDisplay->setAlignment(Qt::AlignCenter);
    // Makes the label paint its palette's background colour instead of letting the panel show
    // through.
    fDisplay->setAutoFillBackground(true);
    QFont font = fDisplay->font();
    font.setPointSize(font.pointSize() * 2);
    font.setBold(true);
    fDisplay->setFont(font);
    layout->addWidget(fDisplay);
    fUpdateTimer = new QTimer(this);
    fUpdateTimer->setInterval(cUpdateInterval);
    connect(fUpdateTimer, &QTimer::timeout, this, [this] { UpdateDisplay(); });
    // The first tick needs the event loop, so it comes after the constructors have finished and
    // reaches the descendant's UpdateDisplay. The timer keeps running while the window is hidden.
    fUpdateTimer->start();
}

TBaseTimeToolWindowForm::~TBaseTimeToolWindowForm() = default;

void TBaseTimeToolWindowForm::ApplyConfig()
{
    TBaseToolWindowForm::ApplyConfig();
    // An object of another type, or none, leaves the form's present settings untouched.
    const auto* object = dynamic_cast<const TBaseTimeToolWindowConfigObject*>(ToolWindowObject());
    if (!object)
        return;
    fTimeFormat = object->GetTimeFormat();
    fTextFormat = object->GetTextFormat();
    fOffset = object->GetOffset();
    // Shows the new settings at once instead of at the next tick, up to 100 ms later.
    UpdateDisplay();
}

void TBaseTimeToolWindowForm::ShowTime(const QString& iTime) { fDisplay->setText(FormatTimeText(fTextFormat, iTime)); }
