/*
 * Asks for a login and password and repeats until a condition holds or the user cancels. Both
 * public functions hand AskUntil their own end condition: one asks the instance whether the task
 * is allowed, the other looks only at whether the last attempt went through. A normal return
 * therefore means the condition held, while cancelling leaves by exception.
 */
#include "GUI/Tools/SignInForm.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

} // namespace

TSignInForm::TSignInForm(QWidget* iParent)
    : QDialog(iParent)
    , fUser(new QLineEdit(this))
    , fPassword(new QLineEdit(this))
{
    setWindowTitle(Translated("Sign In"));
    fUser->setObjectName(QStringLiteral("edUser"));
    fPassword->setObjectName(QStringLiteral("edPassword"));
    fPassword->setEchoMode(QLineEdit::Password);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(Translated("To sign in please enter login and password."), this);
    intro->setTextFormat(Qt::PlainText);
    layout->addWidget(intro);
    auto* form = new QFormLayout;
    form->addRow(Translated("Login:"), fUser);
    form->addRow(Translated("Password:"), fPassword);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString TSignInForm::GetUser() const { return fUser->text(); }
void TSignInForm::SetUser(const QString& iValue) { fUser->setText(iValue); }
QString TSignInForm::GetPassword() const { return fPassword->text(); }
void TSignInForm::SetPassword(const QString& iValue) { fPassword->setText(iValue); }

namespace {

// Shows the dialog until iDone (told whether the last sign-in went
// through) holds; Cancel raises EAbort, a failed sign-in shows its message
// and asks again. The name stays between tries.
void AskUntil(IInstanceData* iInstance, QWidget* iParent, const std::function<bool(bool iSignedIn)>& iDone,
              const std::function<int(TSignInForm&)>& iShow, const std::function<void(const QString&)>& iShowError)
{
    // Without an instance there is nothing to sign in to, so the call ends like a cancel before a
    // dialog is made.
    if (!iInstance)
        throw EAbort(QString());
    TSignInForm form(iParent);
    bool signedIn = false;
    // The condition is tested before the first dialog: SignInInteractive returns at once when the
    // task is already allowed, whereas LoginInteractive starts with false and so asks at least
    // once.
    while (!iDone(signedIn)) {
        form.SetPassword(QString());
        const int result = iShow ? iShow(form) : form.exec();
        if (result != QDialog::Accepted)
            throw EAbort(QString());
        try {
            iInstance->UserLogin(form.GetUser(), form.GetPassword());
            signedIn = true;
        } catch (const EAbort&) {
            // An abort from UserLogin ends the loop without a message instead of being treated as
            // a failed attempt.
            throw;
        } catch (const Exception& e) {
            signedIn = false;
            if (iShowError) {
                iShowError(e.Message());
            } else {
                QMessageBox box(QMessageBox::Warning, Translated("Sign In"), e.Message(), QMessageBox::Ok, &form);
                // The message is shown literally, so markup characters in it are not taken as rich
                // text.
                box.setTextFormat(Qt::PlainText);
                box.exec();
            }
        }
    }
}

} // namespace

void SignInInteractive(IInstanceData* iInstance, TUserTask iTask, QWidget* iParent,
                       const std::function<int(TSignInForm&)>& iShow,
                       const std::function<void(const QString&)>& iShowError)
{
    // The attempt's outcome is ignored: a user who signs in but may not perform the task gets the
    // dialog again, with no message from here. The instance is dereferenced only after AskUntil
    // has turned away null.
    AskUntil(
        iInstance, iParent, [iInstance, iTask](bool) { return iInstance->UserCanPerformTask(iTask); }, iShow,
        iShowError);
}

void LoginInteractive(IInstanceData* iInstance, QWidget* iParent, const std::function<int(TSignInForm&)>& iShow,
                      const std::function<void(const QString&)>& iShowError)
{
    AskUntil(
        iInstance, iParent, [](bool iSignedIn) { return iSignedIn; }, iShow, iShowError);
}
