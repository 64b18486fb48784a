#include "Foundation/MessageDialogEx.h"
#include "Support/MarkingTranslator.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int cDeadlineMs = 5000;

// Runs iAction on the modal dialog as soon as it is shown. A dialog the action
// left open is rejected after the deadline, so a failing test cannot hang.
void WhenModalShown(std::function<void(QWidget&)> iAction)
{
    auto* poll = new QTimer(qApp);
    const QDeadlineTimer deadline(cDeadlineMs);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, deadline, iAction] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            if (deadline.hasExpired()) {
                ADD_FAILURE() << "no modal dialog was shown";
                poll->deleteLater();
            }
            return;
        }
        poll->stop();
        poll->deleteLater();
        iAction(*modal);
        // Bound to the dialog: cancelled once the dialog is gone.
        QTimer::singleShot(cDeadlineMs, modal, [modal] {
            ADD_FAILURE() << "the dialog stayed open";
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
    });
    poll->start(10);
}

// Where a real key press goes: the focused control, else the dialog.
void PressKey(QWidget& iDialog, Qt::Key iKey)
{
    QWidget* target = iDialog.focusWidget() ? iDialog.focusWidget() : &iDialog;
    QTest::keyClick(target, iKey);
}

void ClickStandardButton(QWidget& iDialog, QMessageBox::StandardButton iButton)
{
    auto* box = qobject_cast<QMessageBox*>(&iDialog);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->button(iButton), nullptr);
    box->button(iButton)->click();
}

struct TBoxLook
{
    QString Caption;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    bool OnTop = false;
};

TBoxLook LookOf(QWidget& iDialog)
{
    auto* box = qobject_cast<QMessageBox*>(&iDialog);
    if (!box)
        return {};
    return {box->windowTitle(), box->icon(), box->windowFlags().testFlag(Qt::WindowStaysOnTopHint)};
}

} // namespace

TEST(MessageDialogExTest, ConfirmBoxesAnswerEnterWithTheirDefaultButton)
{
    const struct
    {
        const char* Name;
        std::function<bool()> Ask;
        bool Expected;
    } rows[] = {
        {"YesNo, No default", [] { return ConfirmYesNo(QStringLiteral("Delete?"), false); }, false},
        {"YesNo, Yes default", [] { return ConfirmYesNo(QStringLiteral("Delete?"), true); }, true},
        {"OKCancel, Cancel default", [] { return ConfirmOKCancel(QStringLiteral("Overwrite?"), false); }, false},
        {"OKCancel, OK default", [] { return ConfirmOKCancel(QStringLiteral("Overwrite?"), true); }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TBoxLook look;
        WhenModalShown([&look](QWidget& dialog) {
            look = LookOf(dialog);
            PressKey(dialog, Qt::Key_Return);
        });
        EXPECT_EQ(row.Ask(), row.Expected);
        EXPECT_EQ(look.Caption, QStringLiteral("Confirmation"));
        EXPECT_EQ(look.Icon, QMessageBox::Question);
        EXPECT_TRUE(look.OnTop);
    }
}

TEST(MessageDialogExTest, ConfirmBoxesAnswerEscapeWithNo)
{
    WhenModalShown([](QWidget& dialog) { PressKey(dialog, Qt::Key_Escape); });
    EXPECT_FALSE(ConfirmYesNo(QStringLiteral("Delete?"), true));
    WhenModalShown([](QWidget& dialog) { PressKey(dialog, Qt::Key_Escape); });
    EXPECT_FALSE(ConfirmOKCancel(QStringLiteral("Overwrite?"), true));
}

TEST(MessageDialogExTest, ConfirmYesNoCancelReturnsThePressedButton)
{
    const struct
    {
        const char* Name;
        std::function<void(QWidget&)> Answer;
        TModalResult Expected;
    } rows[] = {
        {"Enter", [](QWidget& dialog) { PressKey(dialog, Qt::Key_Return); }, mrYes},
        {"No", [](QWidget& dialog) { ClickStandardButton(dialog, QMessageBox::No); }, mrNo},
        {"Escape", [](QWidget& dialog) { PressKey(dialog, Qt::Key_Escape); }, mrCancel},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TBoxLook look;
        WhenModalShown([&look, &row](QWidget& dialog) {
            look = LookOf(dialog);
            row.Answer(dialog);
        });
        EXPECT_EQ(ConfirmYesNoCancel(QStringLiteral("Replace existing track markers?")), row.Expected);
        EXPECT_EQ(look.Caption, QStringLiteral("Confirmation"));
        EXPECT_TRUE(look.OnTop);
    }
}

TEST(MessageDialogExTest, AskAbortRetryIgnoreIsCaptionedWarningUnlessGivenACaption)
{
    TMarkingTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    const struct
    {
        const char* Name;
        QString Caption;
        std::function<void(QWidget&)> Answer;
        QString ExpectedCaption;
        TModalResult Expected;
    } rows[] = {
        {"no caption, Enter", QString(), [](QWidget& dialog) { PressKey(dialog, Qt::Key_Return); },
         QStringLiteral("xx:Warning"), mrRetry},
        {"caption, Ignore", QStringLiteral("Import"),
         [](QWidget& dialog) { ClickStandardButton(dialog, QMessageBox::Ignore); }, QStringLiteral("Import"),
         mrIgnore},
        {"no caption, Escape", QString(), [](QWidget& dialog) { PressKey(dialog, Qt::Key_Escape); },
         QStringLiteral("xx:Warning"), mrAbort},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TBoxLook look;
        WhenModalShown([&look, &row](QWidget& dialog) {
            look = LookOf(dialog);
            row.Answer(dialog);
        });
        EXPECT_EQ(AskAbortRetryIgnore(QStringLiteral("Error copying a to b"), row.Caption), row.Expected);
        EXPECT_EQ(look.Caption, row.ExpectedCaption);
        EXPECT_EQ(look.Icon, QMessageBox::Warning);
        EXPECT_TRUE(look.OnTop);
    }
    QCoreApplication::removeTranslator(&translator);
}

TEST(MessageDialogExTest, TaskDialogShowsOneCommandLinkPerTextAndFocusesTheDefault)
{
    const QStringList texts = {QStringLiteral("Delete from database"), QStringLiteral("Remove from folder"),
                               QStringLiteral("Cancel")};
    QString title;
    QStringList buttonTexts;
    QStringList labelTexts;
    bool thirdIsDefault = false;
    bool thirdHasFocus = false;
    WhenModalShown([&](QWidget& dialog) {
        title = dialog.windowTitle();
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            labelTexts << label->text();
        const QList<QCommandLinkButton*> buttons = dialog.findChildren<QCommandLinkButton*>();
        for (const QCommandLinkButton* button : buttons)
            buttonTexts << button->text();
        if (buttons.size() == 3) {
            thirdIsDefault = buttons[2]->isDefault() && !buttons[0]->isDefault() && !buttons[1]->isDefault();
            thirdHasFocus = dialog.focusWidget() == buttons[2];
        }
        PressKey(dialog, Qt::Key_Return);
    });
    EXPECT_EQ(ShowTaskDialog(QStringLiteral("Delete from Library"), QStringLiteral("Delete the selected items?"),
                             texts, tdiQuestion, 2),
              2);
    EXPECT_FALSE(title.isEmpty());
    EXPECT_EQ(title, QGuiApplication::applicationDisplayName());
    EXPECT_EQ(buttonTexts, texts);
    EXPECT_TRUE(labelTexts.contains(QStringLiteral("Delete from Library")));
    EXPECT_TRUE(labelTexts.contains(QStringLiteral("Delete the selected items?")));
    EXPECT_TRUE(thirdIsDefault);
    EXPECT_TRUE(thirdHasFocus);
}

TEST(MessageDialogExTest, TaskDialogReturnsTheIndexOfTheClickedButtonOrCancelled)
{
    const QStringList texts = {QStringLiteral("Retry"), QStringLiteral("Ignore"), QStringLiteral("Cancel")};
    const auto clickButton = [](int iIndex) {
        return [iIndex](QWidget& dialog) {
            const QList<QCommandLinkButton*> buttons = dialog.findChildren<QCommandLinkButton*>();
            ASSERT_GT(buttons.size(), iIndex);
            buttons[iIndex]->click();
        };
    };
    const struct
    {
        const char* Name;
        std::function<void(QWidget&)> Answer;
        int Expected;
    } rows[] = {
        {"first", clickButton(0), 0},
        {"second", clickButton(1), 1},
        {"Escape", [](QWidget& dialog) { PressKey(dialog, Qt::Key_Escape); }, cTaskDialogCancelled},
        {"closed", [](QWidget& dialog) { dialog.close(); }, cTaskDialogCancelled},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        WhenModalShown(row.Answer);
        const int result = ShowTaskDialog(QStringLiteral("Error"), QStringLiteral("Track 1:"), texts, tdiError, 2);
        EXPECT_EQ(result, row.Expected);
        if (row.Expected == cTaskDialogCancelled) {
            EXPECT_FALSE(result >= 0 && result < texts.size()) << "a cancelled dialog answered a button";
        }
    }
}
