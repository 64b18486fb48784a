/*
 * Turns a time value into the text a window shows, and stores the formats and the offset for it.
 * The window copies these settings in ApplyConfig; from then on a repeating timer calls
 * UpdateText, which gets its text from DoGetText. Descendants supply the value by overriding
 * GetTimeValue. The free functions hold the arithmetic and the substitution, so a countdown can
 * use them without the offset.
 */
#include "GUI/ScreenObjects/Clocks/BaseTimeToolWindowForm.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/KestrovaAttributes.h"

#include <QLocale>
#include <QTimer>

#include <cmath>

QString SystemLongTimeFormat()
{
    // Qt's tokens to ours: H and h are hours, m minutes ("n" here), s
    // seconds, AP/ap the half of the day; the zone ("t") is left out, as
    // the clocks show local time.
    const QString format = QLocale().timeFormat(QLocale::LongFormat);
    // "h:mm:ss AP t" becomes "h:nn:ss ampm " here, and the trim at the end drops the blank left by
    // the zone.
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // Quoted text is copied untouched, so an "h" in a literal word is not taken for hours;
        // only the quote mark itself changes.
        if (c == u'\'') {
            quoted = !quoted;
            result += u'"';
            continue;
        }
        if (quoted) {
            result += c;
            continue;
        }
        if (c == u'H' || c == u'h')
            result += u'h';
        else if (c == u'm')
            result += u'n';
        else if (c == u's')
            result += u's';
        else if (c == u'A' || c == u'a') {
            result += QStringLiteral("ampm");
            // Skips the P of the pair, which would otherwise be copied as a literal letter.
            if (i + 1 < format.size() && (format.at(i + 1) == u'P' || format.at(i + 1) == u'p'))
                ++i;
        } else if (c != u't')
            result += c;
    }
    result = result.trimmed();
    return result.isEmpty() ? QStringLiteral("hh:nn:ss") : result;
}

KV_DEFINE_CLASS(TBaseTimeToolWindowConfigObject, [](TClassInfoBuilder<TBaseTimeToolWindowConfigObject>& b) {
    using C = TBaseTimeToolWindowConfigObject;
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Time and Countdowns")));
    b.Attribute(FormClassAttribute(ClassOf<TBaseTimeToolWindowForm>()));
    b.Implements<IBaseTimeToolWindow>();
    b.Field("fTimeFormat", &C::fTimeFormat, PersistentStringAttribute(QStringLiteral("TimeFormat"), QStringLiteral("hh:nn:ss")));
    b.Field("fTextFormat", &C::fTextFormat, PersistentStringAttribute(QStringLiteral("TextFormat"), QStringLiteral("%s")));
    b.Field("fOffset", &C::fOffset, PersistentIntegerAttribute(QStringLiteral("Offset"), 0));
})

TBaseTimeToolWindowConfigObject::TBaseTimeToolWindowConfigObject(IInstanceData* iInstance)
    : TBaseTextToolWindowConfigObject(iInstance)
{
}

TBaseTimeToolWindowConfigObject::~TBaseTimeToolWindowConfigObject() = default;

void TBaseTimeToolWindowConfigObject::SetDefaults()
{
    TBaseTextToolWindowConfigObject::SetDefaults();
    fTimeFormat = SystemLongTimeFormat();
}

void TBaseTimeToolWindowConfigObject::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseTextToolWindowConfigObject::DoSetConfig(iConfig);
    // A missing key gives back the current value. The limit of 1e9 keeps the rounded number inside
    // qint32; 2.5 becomes 3 and -2.5 becomes -3, while a larger or non-finite value leaves fOffset
    // alone.
    const double offset = iConfig->ReadFloat(QStringLiteral("Offset"), fOffset);
    if (std::isfinite(offset) && std::abs(offset) <= 1e9)
        fOffset = qint32(std::lround(offset));
}

QString TBaseTimeToolWindowConfigObject::GetTimeFormat() const { return LockedRead(fTimeFormat); }
void TBaseTimeToolWindowConfigObject::SetTimeFormat(const QString& iValue) { LockedWrite(fTimeFormat, iValue); }
QString TBaseTimeToolWindowConfigObject::GetTextFormat() const { return LockedRead(fTextFormat); }
void TBaseTimeToolWindowConfigObject::SetTextFormat(const QString& iValue) { LockedWrite(fTextFormat, iValue); }
qint32 TBaseTimeToolWindowConfigObject::GetOffset() const { return LockedRead(fOffset); }
void TBaseTimeToolWindowConfigObject::SetOffset(qint32 iValue) { LockedWrite(fOffset, iValue); }

QString FormatTimeText(const QString& iTextFormat, const QString& iTime)
{
    QString result;
    result.reserve(iTextFormat.size() + iTime.size());
    bool replaced = false;
    // Only the format is scanned, so a "%" inside iTime is not interpreted. With "12:00", the
    // format "%% %s %s" gives "% 12:00 %s"; a lone "%" at the end is copied.
    for (qsizetype i = 0; i < iTextFormat.size(); ++i) {
        const QChar c = iTextFormat.at(i);
        if (c == u'%' && i + 1 < iTextFormat.size()) {
            const QChar next = iTextFormat.at(i + 1);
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

// A present-day TDateTime resolves to roughly 0.6 microseconds, so a difference of exactly 5 s may
// come out as 5.0000006; less 1e-6 it still gives 5, while 4.2 gives 5 as well.
double CeilSeconds(double iSeconds) { return std::ceil(iSeconds - 1e-6); }

QString CountdownText(TDateTime iTarget, TDateTime iNow, const QString& iTimeFormat, const QString& iTextFormat)
{
    // Days become seconds for the rounding and days again for the format. Rounding up means zero
    // is not shown before the target is reached: 0.3 s ahead still counts as 1.
    const double seconds = CeilSeconds((iTarget.Value() - iNow.Value()) * 86400.0);
    return FormatTimeText(iTextFormat, FormatDateTimeEx(iTimeFormat, false, TDateTime(seconds / 86400.0)));
}

KV_DEFINE_CLASS(TBaseTimeToolWindowForm, [](TClassInfoBuilder<TBaseTimeToolWindowForm>&) {})

TBaseTimeToolWindowForm::TBaseTimeToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                                                 IInstanceData* iInstance)
    : TBaseTextToolWindowForm(iOwner, iObject, iContext, iInstance)
{
    fUpdateTimer = new QTimer(this);
    fUpdateTimer->setInterval(cUpdateInterval);
    connect(fUpdateTimer, &QTimer::timeout, this, [this] { UpdateText(); });
    fUpdateTimer->start();
}

TBaseTimeToolWindowForm::~TBaseTimeToolWindowForm() = default;

void TBaseTimeToolWindowForm::ApplyConfig()
{
    TBaseTextToolWindowForm::ApplyConfig();
    if (const TRef<IBaseTimeToolWindow> object = Query<IBaseTimeToolWindow>(ConfigObject())) {
        fTimeFormat = object->GetTimeFormat();
        fTextFormat = object->GetTextFormat();
        fOffset = object->GetOffset();
    }
    // Shows new settings at once instead of at the next tick.
    UpdateText();
}

TDateTime TBaseTimeToolWindowForm::GetTimeValue() { return TDateTime(0.0); }

QString TBaseTimeToolWindowForm::DoGetText()
{
    // The offset is in seconds and the value in days: 90 adds 90 / 86400, so a zero time shows as
    // "00:01:30" with "hh:nn:ss".
    const TDateTime value(GetTimeValue().Value() + double(fOffset) / 86400.0);
    return FormatTimeText(fTextFormat, FormatDateTimeEx(fTimeFormat, true, value));
}

void TBaseTimeToolWindowForm::ShowWhen(bool iVisible)
{
    // The flag is set only if the window was visible, so repeated calls with false change nothing,
    // and a window already closed is not brought back by a later true.
    if (!iVisible) {
        if (isVisible()) {
            hide();
            fAutoHidden = true;
        }
        return;
    }
    if (fAutoHidden) {
        fAutoHidden = false;
        show();
    }
}
