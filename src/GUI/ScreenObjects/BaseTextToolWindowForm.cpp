/*
 * Stores, converts and shows the look of a text screen object: background colour, font and
 * alignment. The configuration object keeps the look and reads or writes it as prefixed keys after
 * the base's own. The window copies the look in ApplyConfig, and LoadSkin resolves the copied
 * colours and font against the skin again, so a skin change needs no new query to the object. The
 * text takes a separate path: UpdateText asks the virtual DoGetText and puts the result, or an
 * error's message, on the panel.
 */
#include "GUI/ScreenObjects/BaseTextToolWindowForm.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/Skins/SkinManager.h"
#include "GUI/Skins/SkinPalette.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace {

constexpr double cPointsPerInch = 72.0;
constexpr double cDefaultPixelsPerInch = 96.0;

// Indexed by the numeric value of TAlignment and cast back from the index, so the order must match
// the enumeration. The words are stored in configurations; changing one makes saved values
// unreadable.
const char* const cAlignmentKeys[] = {"Left", "Right", "Center"};

} // namespace

QString AlignmentToKey(TAlignment iValue)
{
    // The unsigned cast turns a negative value into a huge one, so the single range check catches
    // both ends and falls back to "Center".
    const auto index = std::size_t(iValue);
    return QLatin1String(index < std::size(cAlignmentKeys) ? cAlignmentKeys[index] : "Center");
}

TAlignment AlignmentFromKey(const QString& iText, TAlignment iDefault)
{
    // The comparison is exact and case-sensitive: "Right" gives index 1, while "right" or an empty
    // text gives iDefault.
    for (std::size_t i = 0; i < std::size(cAlignmentKeys); ++i)
        if (iText == QLatin1String(cAlignmentKeys[i]))
            return TAlignment(i);
    return iDefault;
}

Qt::Alignment AlignmentToQt(TAlignment iValue)
{
    switch (iValue) {
    case taLeftJustify: return Qt::AlignLeft | Qt::AlignVCenter;
    case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignCenter;
    }
}

TAlignment AlignmentOfChoice(bool iLeft, bool iRight)
{
    // Left wins if both flags are set, and neither means center, so callers need not pass the
    // center button.
    if (iLeft)
        return taLeftJustify;
    return iRight ? taRightJustify : taCenter;
}

KV_DEFINE_CLASS(TBaseTextToolWindowClassConfig, [](TClassInfoBuilder<TBaseTextToolWindowClassConfig>&) {})

TBaseTextToolWindowClassConfig::TBaseTextToolWindowClassConfig(TClass iClass)
    : TBaseToolWindowClassConfig(iClass)
{
}

void TBaseTextToolWindowClassConfig::HandleAttribute(const TCustomAttribute& iAttribute)
{
    // The base sees the attribute first; one that is not a ConfigPrefixAttribute leaves the prefix
    // as it is.
    TInherited::HandleAttribute(iAttribute);
    if (const auto* prefix = AttributeAs<ConfigPrefixAttribute>(iAttribute))
        fConfigPrefix = prefix->Value();
}

void TTextLook::Write(IConfigValues& ioValues, const QString& iPrefix) const
{
    WriteColorAndFont(ioValues, iPrefix);
    ioValues.WriteString(iPrefix + QStringLiteral("Alignment"), AlignmentToKey(Alignment));
}

// Separate from the alignment so that another key can go in between, as in the status displays'
// order of font, "Caption", "Alignment". With the prefix "Off" the first key is
// "OffBackgroundColor".
void TTextLook::WriteColorAndFont(IConfigValues& ioValues, const QString& iPrefix) const
{
    ioValues.WriteString(iPrefix + QStringLiteral("BackgroundColor"), BackgroundColor.ToString());
    Font.SaveToConfigValues(ioValues, iPrefix);
}

void TTextLook::Read(const IConfigValues& iValues, const QString& iPrefix)
{
    // Empty or missing text keeps the colour; unknown names stay as such,
    // for the skin's custom colours to resolve.
    BackgroundColor.FromString(iValues.ReadString(iPrefix + QStringLiteral("BackgroundColor"), QString()));
    Font.Load(iValues, iPrefix);
    // The current alignment is passed as the default, so a missing key, read as empty text, or an
    // unknown word keeps it.
    Alignment = AlignmentFromKey(iValues.ReadString(iPrefix + QStringLiteral("Alignment"), QString()), Alignment);
}

TFontConfig DefaultTextFont(const TColorConfig& iColor)
{
    TFontConfig font;
    font.Name = QStringLiteral("Tahoma");
    // In points: at 96 dpi this is 24 * 96 / 72 = 32 pixels, the size the window's panel starts
    // with.
    font.Size = 24;
    font.Color = iColor;
    return font;
}

KV_DEFINE_CLASS(TBaseTextToolWindowConfigObject, [](TClassInfoBuilder<TBaseTextToolWindowConfigObject>& b) {
    b.Attribute(ClassConfigClassAttribute(ClassOf<TBaseTextToolWindowClassConfig>()));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Displays")));
    b.Attribute(FormClassAttribute(ClassOf<TBaseTextToolWindowForm>()));
    b.Implements<IBaseTextToolWindow>();
})

TBaseTextToolWindowConfigObject::TBaseTextToolWindowConfigObject(IInstanceData* iInstance)
    : TBaseToolWindowConfigObject(iInstance)
{
    fLook.BackgroundColor = TColorConfig(scWindow);
    fLook.Font = DefaultTextFont(TColorConfig(sfWindowTextNormal));
}

TBaseTextToolWindowConfigObject::~TBaseTextToolWindowConfigObject() = default;

const TBaseTextToolWindowClassConfig& TBaseTextToolWindowConfigObject::GetClassConfig() const
{
    // The leading :: is needed because this method's own name hides the free template.
    return ::GetClassConfig<TBaseTextToolWindowClassConfig>(ClassConfig().Class());
}

QString TBaseTextToolWindowConfigObject::ConfigPrefix() const { return GetClassConfig().ConfigPrefix(); }

TColorConfig TBaseTextToolWindowConfigObject::GetBackgroundColor() const { return LockedRead(fLook.BackgroundColor); }

void TBaseTextToolWindowConfigObject::SetBackgroundColor(const TColorConfig& iValue)
{
    RunInUpdate([&] { fLook.BackgroundColor = iValue; });
}

TFontConfig TBaseTextToolWindowConfigObject::GetFont() const { return LockedRead(fLook.Font); }

void TBaseTextToolWindowConfigObject::SetFont(const TFontConfig& iValue)
{
    RunInUpdate([&] { fLook.Font = iValue; });
}

TAlignment TBaseTextToolWindowConfigObject::GetAlignment() const { return LockedRead(fLook.Alignment); }
void TBaseTextToolWindowConfigObject::SetAlignment(TAlignment iValue) { LockedWrite(fLook.Alignment, iValue); }

TRef<IConfigValues> TBaseTextToolWindowConfigObject::DoGetConfig() const
{
    // The base creates the value set and this class adds its keys to the same one, so a descendant
    // can go on extending it.
    const TRef<IConfigValues> config = TBaseToolWindowConfigObject::DoGetConfig();
    fLook.Write(*config, ConfigPrefix());
    return config;
}

void TBaseTextToolWindowConfigObject::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseToolWindowConfigObject::DoSetConfig(iConfig);
    // Read replaces only what the configuration holds, so a partial one leaves the rest of the
    // look unchanged. iConfig is dereferenced and must not be null.
    fLook.Read(*iConfig, ConfigPrefix());
}

void AssignConfiguredFont(const ISkinManager* iSkinManager, QWidget& ioWidget, const TFontConfig& iFont)
{
    // Starts from the widget's present font, which ApplySkinFont changes in place while returning
    // the text colour.
    QFont font = ioWidget.font();
    const TColor color = ApplySkinFont(iSkinManager, font, iFont);
    ioWidget.setFont(font);
    // clNone means no colour to apply: the font is already set and the palette keeps its text
    // colours.
    if (color == clNone)
        return;
    QPalette palette = ioWidget.palette();
    // Labels draw with WindowText, buttons with ButtonText and edit fields with Text; setting the
    // three lets one helper serve these kinds of widget.
    palette.setColor(QPalette::WindowText, TColorToQColor(color));
    palette.setColor(QPalette::ButtonText, TColorToQColor(color));
    palette.setColor(QPalette::Text, TColorToQColor(color));
    ioWidget.setPalette(palette);
}

void PaintBackground(const ISkinManager* iSkinManager, QWidget& ioWidget, const TColorConfig& iColor)
{
    const TColor color = ResolveSkinColor(iSkinManager, iColor);
    QPalette palette = ioWidget.palette();
    palette.setColor(QPalette::Window, TColorToQColor(color));
    // Without this a plain child widget does not fill itself with the Window colour. The other
    // palette roles are kept, so a font colour set before survives.
    ioWidget.setAutoFillBackground(true);
    ioWidget.setPalette(palette);
}

int FontPixelHeight(const QFont& iFont)
{
    if (iFont.pixelSize() > 0)
        return iFont.pixelSize();
    double dpi = cDefaultPixelsPerInch;
    // The screen may be asked only under a GUI application. Without one, or without a screen, 96
    // dpi is used: 24 points give 24 * 96 / 72 = 32 pixels.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            dpi = screen->logicalDotsPerInchY();
    return int(std::lround(std::abs(iFont.pointSizeF()) * dpi / cPointsPerInch));
}

KV_DEFINE_CLASS(TBaseTextToolWindowForm, [](TClassInfoBuilder<TBaseTextToolWindowForm>&) {})

TBaseTextToolWindowForm::TBaseTextToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                                                 IInstanceData* iInstance)
    : TBaseToolWindowForm(iOwner, iObject, iContext, iInstance)
    , fTextObject(Query<IBaseTextToolWindow>(iObject))
    , fBackgroundColor(scWindow)
{
    auto* layout = new QVBoxLayout(MainPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    fTextPanel = new QLabel(MainPanel());
    fTextPanel->setObjectName(QStringLiteral("pnlMain"));
    // Text that looks like markup is shown literally instead of being rendered as rich text.
    fTextPanel->setTextFormat(Qt::PlainText);
    fTextPanel->setAlignment(Qt::AlignCenter);
    fTextPanel->setAutoFillBackground(true);
    QFont font = fTextPanel->font();
    font.setPixelSize(32);
    fTextPanel->setFont(font);
    layout->addWidget(fTextPanel);
    resize(252, 72);
}

TBaseTextToolWindowForm::~TBaseTextToolWindowForm() = default;

void TBaseTextToolWindowForm::ApplyConfig()
{
    TBaseToolWindowForm::ApplyConfig();
    // The query in the constructor can come back empty; the window then keeps its initial colour,
    // font and centered text.
    if (!fTextObject)
        return;
    fBackgroundColor = fTextObject->GetBackgroundColor();
    fFont = fTextObject->GetFont();
    AssignConfiguredFont(SkinManager(), *fTextPanel, fFont);
    // Set only here and not in LoadSkin, since the alignment does not depend on the skin.
    fTextPanel->setAlignment(AlignmentToQt(fTextObject->GetAlignment()));
    // Once shown, a changed look shows at once rather than at the next skin change.
    if (isVisible())
        LoadSkin();
}

void TBaseTextToolWindowForm::LoadSkin()
{
    TBaseToolWindowForm::LoadSkin();
    // Painted even without a text object, using the scWindow colour from the constructor.
    PaintBackground(SkinManager(), *fTextPanel, fBackgroundColor);
    if (fTextObject)
        AssignConfiguredFont(SkinManager(), *fTextPanel, fFont);
}

int TBaseTextToolWindowForm::GetPreferredHeight() const
{
    // Room for one line plus the border above and below: a 32 pixel font with a border of 4 gives
    // 40.
    return FontPixelHeight(fTextPanel->font()) + 2 * GetBorderWidth();
}

QString TBaseTextToolWindowForm::DisplayText() const { return fTextPanel->text(); }

// Empty by default; descendants with changing text override it, and UpdateText handles what they
// throw.
QString TBaseTextToolWindowForm::DoGetText() { return {}; }

void TBaseTextToolWindowForm::UpdateText()
{
    QString text;
    // A failing DoGetText must not break the update: its message becomes the shown text until a
    // later call succeeds. Exceptions of other types still pass through.
    try {
        text = DoGetText();
    } catch (const Exception& error) {
        text = error.Message();
    } catch (const std::exception& error) {
        text = QString::fromLocal8Bit(error.what());
    }
    // Most ticks show the same text again: no relayout, no repaint.
    if (text != fTextPanel->text())
        fTextPanel->setText(text);
}
