// The text and time screen objects: the text a window shows from its
// formats and offset, the safe filling of the text format, what a failing
// text source shows, the preferred height, the clock's caption and its
// double click, and the time base's dialog.

#include "GUI/ScreenObjects/Clocks/BaseTimeToolWindowConfigForm.h"
#include "GUI/ScreenObjects/Clocks/HourCountdownToolWindowForm.h"
#include "GUI/ScreenObjects/ScreenObjectTestSupport.h"
#include "GUI/ScreenObjects/Clocks/TimeToolWindowForm.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

// A text source that fails.
class TFailingTextForm : public TBaseTextToolWindowForm
{
    KV_CLASS(TFailingTextForm, TBaseTextToolWindowForm)

public:
    using TBaseTextToolWindowForm::TBaseTextToolWindowForm;

protected:
    // The exception must not leave UpdateText; its message becomes the text shown.
    QString DoGetText() override { throw EMessage(QStringLiteral("no source")); }
};

class TFailingTextObject : public TBaseTextToolWindowConfigObject
{
    // Nothing is overridden here. What sets this class apart is its class ID and its window class,
    // both given as attributes below.
    KV_CLASS(TFailingTextObject, TBaseTextToolWindowConfigObject)

public:
    using TBaseTextToolWindowConfigObject::TBaseTextToolWindowConfigObject;
};

} // namespace

// The definitions stand outside the unnamed namespace, whose names can still be used in the rest
// of this file.
KV_DEFINE_CLASS(TFailingTextForm, [](TClassInfoBuilder<TFailingTextForm>&) {})
KV_DEFINE_CLASS(TFailingTextObject, [](TClassInfoBuilder<TFailingTextObject>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("FailingText")));
    // This is the one place that ties the object to its window class. FormOf casts the window it
    // gets to TFailingTextForm and would fail with any other.
    b.Attribute(FormClassAttribute(ClassOf<TFailingTextForm>()));
})

namespace {

class TimeToolWindowFormTest : public ScreenObjectTest
{
protected:
    // The clock stands at 10:59:30.200. Half a minute before the full hour, an offset of 30
    // carries over into the next hour, and the 200 ms show whether fractions are dropped or kept.
    TimeToolWindowFormTest() { Instance().SetNow(TDateTime::Encode({2024, 5, 6, 10, 59, 30, 200})); }

    QString TextOf(const QString& iTimeFormat, const QString& iTextFormat, qint32 iOffset)
    {
        const TRef<TTimeToolWindowConfigObject> object = Make<TTimeToolWindowConfigObject>();
        object->SetTimeFormat(iTimeFormat);
        object->SetTextFormat(iTextFormat);
        object->SetOffset(iOffset);
        const auto form = FormOf<TTimeToolWindowForm>(*object);
        // No row expects an empty text, so a window that could not be made shows up as a mismatch.
        return form ? form->DisplayText() : QString();
    }
};

TEST_F(TimeToolWindowFormTest, TheClockShowsTheInternalTimeInItsFormats)
{
    struct TCase
    {
        const char* Name;
        QString TimeFormat;
        QString TextFormat;
        qint32 Offset;
        QString Text;
    };
    // A format without fractions shows whole seconds, one with zzz keeps the 200 ms. The offset is
    // in seconds: 30 turns 10:59:30 into 11:00:00, and -3600 goes back to 09:59:30. In the text
    // format the first %s is replaced and %% becomes one percent sign. Everything else, a second
    // %s and a lone % at the end included, stays as it stands, so no user text can act as a C
    // format.
    const QList<TCase> cases = {
        {"rounded to whole seconds", "hh:nn:ss", "%s", 0, "10:59:30"},
        {"fractions are not rounded", "hh:nn:ss.zzz", "%s", 0, "10:59:30.200"},
        {"30 seconds ahead", "hh:nn:ss", "%s", 30, "11:00:00"},
        {"an hour behind", "hh:nn:ss", "%s", -3600, "09:59:30"},
        {"words around the time", "hh:nn", "It is %s now", 0, "It is 10:59 now"},
        {"no placeholder: the text alone", "hh:nn", "Studio 1", 0, "Studio 1"},
        {"only the first placeholder, %% a percent", "hh:nn", "%s %s 100%%", 0, "10:59 %s 100%"},
        {"C format letters are plain text", "hh:nn", "%d%n%x%p %s", 0, "%d%n%x%p 10:59"},
        {"a trailing percent", "hh:nn", "%s %", 0, "10:59 %"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        EXPECT_EQ(TextOf(test.TimeFormat, test.TextFormat, test.Offset), test.Text);
    }
}

TEST_F(TimeToolWindowFormTest, AFailingTextSourceShowsItsMessage)
{
    const TRef<TFailingTextObject> object = Make<TFailingTextObject>();
    const auto form = FormOf<TFailingTextForm>(*object);
    ASSERT_TRUE(form);
    form->UpdateText();
    EXPECT_EQ(form->DisplayText(), QStringLiteral("no source"));
}

TEST_F(TimeToolWindowFormTest, PreferredHeightIsTheFontsHeightAndTheMargins)
{
    const TRef<TTimeToolWindowConfigObject> object = Make<TTimeToolWindowConfigObject>();
    const auto form = FormOf<TTimeToolWindowForm>(*object);
    ASSERT_TRUE(form);
    QFont font = form->TextPanel()->font();
    // A size in pixels keeps the result independent of the screen's resolution, which a size in
    // points would not.
    font.setPixelSize(32);
    form->TextPanel()->setFont(font);
    EXPECT_EQ(form->GetPreferredHeight(), 32);
    // The border counts at the top and at the bottom: 32 + 2 * 4 = 40.
    form->SetBorderWidth(4);
    EXPECT_EQ(form->GetPreferredHeight(), 40);
}

TEST_F(TimeToolWindowFormTest, TheLookReachesThePanelAndFollowsTheSkinMode)
{
    const TRef<TTimeToolWindowConfigObject> object = Make<TTimeToolWindowConfigObject>();
    // Each colour is a pair, the first for the light mode and the second for the dark one. The
    // values are read in before the window is made, so it starts with them.
    Read(*object, {"BackgroundColor=#101010,#E0E0E0", "FontColor=#FFFFFF,#000000", "FontName=DejaVu Sans",
                   "FontSize=30", "FontStyle=B", "Alignment=Right"});
    const auto form = FormOf<TTimeToolWindowForm>(*object);
    ASSERT_TRUE(form);
    form->show();
    QLabel& panel = *form->TextPanel();
    EXPECT_EQ(panel.palette().color(QPalette::Window), QColor(0x10, 0x10, 0x10));
    EXPECT_EQ(panel.palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_TRUE(panel.font().bold());
    EXPECT_EQ(panel.font().pointSize(), 30);
    // The mask leaves out the vertical bits, which the Alignment key does not name.
    EXPECT_EQ(panel.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    fGUIModule->GetSkinManager()->SetMode(smDark);
    // The window learns of the new mode through events, so the first colour is waited for. The
    // font colour must have followed by then.
    EXPECT_TRUE(ProcessEventsUntil([&] { return panel.palette().color(QPalette::Window) == QColor(0xE0, 0xE0, 0xE0); }));
    EXPECT_EQ(panel.palette().color(QPalette::WindowText), QColor(0, 0, 0));
    fGUIModule->GetSkinManager()->SetMode(smLight);
}

TEST_F(TimeToolWindowFormTest, TheClocksCaptionAndDoubleClick)
{
    const TRef<TTimeToolWindowConfigObject> object = Make<TTimeToolWindowConfigObject>();
    object->SetTimeFormat(QStringLiteral("hh:nn"));
    const auto form = FormOf<TTimeToolWindowForm>(*object);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->GetCaption(), QStringLiteral("Date or time (hh:nn)"));
    QStringList shown;
    // Replaces the modal run of the dialog, which would block the test, and notes the title to
    // show which dialog was asked for.
    form->ExecDialog = [&](QDialog& iDialog) {
        shown.append(iDialog.windowTitle());
        return int(QDialog::Rejected);
    };
    QTest::mouseDClick(form->TextPanel(), Qt::LeftButton);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Adjust Internal Time")});
    // A new clock takes the system's long time format.
    EXPECT_EQ(Make<TTimeToolWindowConfigObject>()->GetTimeFormat(), SystemLongTimeFormat());
    EXPECT_FALSE(SystemLongTimeFormat().contains(u'm')) << "minutes are n in the program's tokens";
}

TEST_F(TimeToolWindowFormTest, TheHourCountdownCountsToTheFullHour)
{
    struct TCase
    {
        TDateTimeParts Now;
        double Seconds;
    };
    // A begun second counts in full: at 10:59:30.200 there are 29.8 seconds left, which gives 30,
    // and at 10:59:59.999 there is 1 and not 0. On the full hour the count starts again at 3600,
    // so the result does not reach 0. The last row counts towards midnight.
    const QList<TCase> cases = {
        {{2024, 5, 6, 10, 59, 30, 200}, 30},
        {{2024, 5, 6, 10, 59, 30, 0}, 30},
        {{2024, 5, 6, 10, 59, 59, 999}, 1},
        {{2024, 5, 6, 11, 0, 0, 0}, 3600},
        {{2024, 5, 6, 23, 30, 0, 0}, 1800},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Seconds);
        EXPECT_EQ(SecondsToFullHour(TDateTime::Encode(test.Now)), test.Seconds);
    }
    // Made with its default formats. At the fixture's 10:59:30.200 the 30 seconds left appear as
    // 00:30.
    const TRef<THourCountdownToolWindowConfigObject> object = Make<THourCountdownToolWindowConfigObject>();
    const auto form = FormOf<THourCountdownToolWindowForm>(*object);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->DisplayText(), QStringLiteral("- 00:30"));
}

TEST_F(TimeToolWindowFormTest, TheDialogPreviewsTheFormatsOnTheZeroTimeAndSavesThem)
{
    const TRef<TTimeToolWindowConfigObject> object = Make<TTimeToolWindowConfigObject>();
    object->SetTimeFormat(QStringLiteral("hh:nn:ss"));
    object->SetTextFormat(QStringLiteral("Now %s"));
    // The dialog has no field for the offset, so this value shows whether saving keeps what it
    // cannot edit.
    object->SetOffset(45);
    TBaseTimeToolWindowConfigForm dialog(nullptr, nullptr, &Instance());
    dialog.Load(object.Get());
    EXPECT_EQ(dialog.Pages()->tabText(0), QStringLiteral("Appearance"));
    EXPECT_EQ(dialog.TimeFormatBox()->count(), 9);
    // The preview formats the zero time without the offset; with it, 00:00:45 would appear here.
    EXPECT_EQ(dialog.TextEditor()->Preview()->text(), QStringLiteral("Now 00:00:00"));
    dialog.TextFormatEdit()->setText(QStringLiteral("- %s -"));
    EXPECT_EQ(dialog.TextEditor()->Preview()->text(), QStringLiteral("- 00:00:00 -"));
    dialog.TimeFormatBox()->setEditText(QStringLiteral("nn:ss"));
    // The preview is refreshed by hand after the time format was set, while the text format above
    // showed at once.
    dialog.RefreshPreview();
    EXPECT_EQ(dialog.TextEditor()->Preview()->text(), QStringLiteral("- 00:00 -"));
    dialog.TextEditor()->RightButton()->click();
    // Sets family, size and italics in place of a user. The colour is not part of a QFont and has
    // to come through unchanged.
    dialog.TextEditor()->PickFont = [](QFont& ioFont, QWidget*) {
        ioFont.setFamily(QStringLiteral("DejaVu Serif"));
        ioFont.setPointSize(41);
        ioFont.setItalic(true);
        return true;
    };
    dialog.TextEditor()->ChangeFont();
    dialog.accept();
    EXPECT_EQ(object->GetTimeFormat(), QStringLiteral("nn:ss"));
    EXPECT_EQ(object->GetTextFormat(), QStringLiteral("- %s -"));
    EXPECT_EQ(object->GetOffset(), 45) << "no control for it";
    EXPECT_EQ(object->GetAlignment(), taRightJustify);
    EXPECT_EQ(object->GetFont().Size, 41);
    EXPECT_EQ(object->GetFont().Style, TFontStyles(fsItalic));
    EXPECT_EQ(object->GetFont().Color.ToString(), QStringLiteral("sfWindowTextNormal")) << "the colour stays";
}

} // namespace
