/*
 * Shows modal boxes over the active window and turns the way the user leaves them into a result
 * value. The confirmations and the abort/retry/ignore question differ only in icon, caption,
 * button set, default and escape button; RunMessageBox builds and runs the QMessageBox and maps
 * the pressed button through ModalResultOf. ShowTaskDialog builds its own QDialog instead: a
 * header from AddHeader, then one command-link button per text, whose index travels back in the
 * dialog's result code. Each box lives on the stack and exec() runs a nested event loop, so
 * nothing outlives a call.
 */
#include "Foundation/MessageDialogEx.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Button n of the task dialog ends it with n + cFirstButtonID, so no button
// can be mistaken for QDialog::Rejected (0).
constexpr int cFirstButtonID = 100;

// When no installed translator knows the text in this context, translate() gives back the source
// text, so captions fall back to English.
QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Covers the buttons that the callers below offer. Offering a further standard button needs a case
// here; without it a debug build stops at the assertion and a release build returns mrNone.
TModalResult ModalResultOf(QMessageBox::StandardButton iButton)
{
    switch (iButton) {
    case QMessageBox::Ok: return mrOk;
    case QMessageBox::Cancel: return mrCancel;
    case QMessageBox::Abort: return mrAbort;
    case QMessageBox::Retry: return mrRetry;
    case QMessageBox::Ignore: return mrIgnore;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    default: break;
    }
    Q_ASSERT_X(false, "ModalResultOf", "a box offered a button without a modal result");
    return mrNone;
}

// Shows a stay-on-top box. Escape, closing and a box dismissed without a
// click all answer iEscapeButton.
TModalResult RunMessageBox(QMessageBox::Icon iIcon, const QString& iCaption, const QString& iText,
                           QMessageBox::StandardButtons iButtons, QMessageBox::StandardButton iDefaultButton,
                           QMessageBox::StandardButton iEscapeButton)
{
    QMessageBox box(iIcon, iCaption, iText, iButtons, QApplication::activeWindow());
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Texts carry file names and titles: never let them pass for markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(iDefaultButton);
    box.setEscapeButton(iEscapeButton);
    box.exec();
    // Without a click clickedButton() is null and standardButton() gives NoButton, which the next
    // line turns into the escape button's answer.
    const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    return ModalResultOf(pressed == QMessageBox::NoButton ? iEscapeButton : pressed);
}

// A null icon, from tdiNone or from a style and theme that both lack a shield, makes AddHeader
// leave out the icon label altogether.
QIcon TaskDialogIcon(TTaskDialogIcon iIcon, const QStyle& iStyle)
{
    switch (iIcon) {
    case tdiNone: return {};
    case tdiWarning: return iStyle.standardIcon(QStyle::SP_MessageBoxWarning);
    case tdiQuestion: return iStyle.standardIcon(QStyle::SP_MessageBoxQuestion);
    case tdiError: return iStyle.standardIcon(QStyle::SP_MessageBoxCritical);
    case tdiInformation: return iStyle.standardIcon(QStyle::SP_MessageBoxInformation);
    case tdiShield: {
        // Styles outside Windows have no shield of their own.
        const QIcon shield = iStyle.standardIcon(QStyle::SP_VistaShield);
        return shield.isNull() ? QIcon::fromTheme(QStringLiteral("security-high")) : shield;
    }
    }
    return {};
}

// An empty text still gets its label, hidden so that it takes no room; the caller can style the
// result without a null check. iParent owns the label.
QLabel* AddTextLabel(QVBoxLayout& ioLayout, const QString& iText, QWidget* iParent)
{
    auto* label = new QLabel(iText, iParent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setVisible(!iText.isEmpty());
    ioLayout.addWidget(label);
    return label;
}

void AddHeader(QDialog& ioDialog, QVBoxLayout& ioLayout, const QString& iInstruction, const QString& iContent,
               TTaskDialogIcon iIcon)
{
    auto* header = new QHBoxLayout;
    ioLayout.addLayout(header);

    const QIcon icon = TaskDialogIcon(iIcon, *ioDialog.style());
    if (!icon.isNull()) {
        auto* iconLabel = new QLabel(&ioDialog);
        const int size = ioDialog.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &ioDialog);
        iconLabel->setPixmap(icon.pixmap(size, size));
        header->addWidget(iconLabel, 0, Qt::AlignTop);
    }

    auto* texts = new QVBoxLayout;
    // Stretch 1 against the icon's 0 gives the texts all the spare width.
    header->addLayout(texts, 1);
    QLabel* instruction = AddTextLabel(*texts, iInstruction, &ioDialog);
    QFont font = instruction->font();
    font.setBold(true);
    // A font sized in pixels reports -1 points and only turns bold; a 10 pt font grows to 12.5 pt.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.25);
    instruction->setFont(font);
    AddTextLabel(*texts, iContent, &ioDialog);
}

} // namespace

int ShowTaskDialog(const QString& iInstruction, const QString& iContent, const QStringList& iButtonTexts,
                   TTaskDialogIcon iIcon, int iDefaultIndex)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QGuiApplication::applicationDisplayName());
    auto* layout = new QVBoxLayout(&dialog);
    AddHeader(dialog, *layout, iInstruction, iContent, iIcon);

    for (int i = 0; i < iButtonTexts.size(); ++i) {
        auto* button = new QCommandLinkButton(iButtonTexts.at(i), &dialog);
        layout->addWidget(button);
        // i is captured by value, since the loop is long over when a click arrives. Button 2 ends
        // the dialog with 102.
        QObject::connect(button, &QCommandLinkButton::clicked, &dialog,
                         [&dialog, i] { dialog.done(i + cFirstButtonID); });
        if (i == iDefaultIndex) {
            button->setDefault(true);
            // The focused button takes Enter; Qt focuses the default itself only
            // while a button comes first in the focus chain.
            button->setFocus();
        }
    }

    // Escape and closing make exec() return 0, so index is -100 and fails the range test; 102
    // gives index 2.
    const int index = dialog.exec() - cFirstButtonID;
    return index >= 0 && index < iButtonTexts.size() ? index : cTaskDialogCancelled;
}

bool ConfirmYesNo(const QString& iText, bool iYesIsDefault)
{
    return RunMessageBox(QMessageBox::Question, Translated("Confirmation"), iText,
                         QMessageBox::Yes | QMessageBox::No, iYesIsDefault ? QMessageBox::Yes : QMessageBox::No,
                         QMessageBox::No)
        == mrYes;
}

bool ConfirmOKCancel(const QString& iText, bool iOKIsDefault)
{
    return RunMessageBox(QMessageBox::Question, Translated("Confirmation"), iText,
                         QMessageBox::Ok | QMessageBox::Cancel, iOKIsDefault ? QMessageBox::Ok : QMessageBox::Cancel,
                         QMessageBox::Cancel)
        == mrOk;
}

TModalResult ConfirmYesNoCancel(const QString& iText)
{
    return RunMessageBox(QMessageBox::Question, Translated("Confirmation"), iText,
                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes,
                         QMessageBox::Cancel);
}

TModalResult AskAbortRetryIgnore(const QString& iText, const QString& iCaption)
{
    const QString caption = iCaption.isEmpty() ? Translated("Warning") : iCaption;
    return RunMessageBox(QMessageBox::Warning, caption, iText,
                         QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Retry,
                         QMessageBox::Abort);
}
