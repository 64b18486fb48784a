/*
 * Collects an old password and a new one typed twice, and checks the new pair before the dialog
 * may close. The checks sit in accept(), which either hands on to QDialog::accept or shows a
 * refusal and returns with the fields as typed. The caller reads the passwords through the getters
 * after acceptance.
 */
#include "DB/GUI/Forms/SimpleAuthChangePasswordForm.h"

#include "DB/GUI/Forms/DBDialogTools.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

QLineEdit* NewPasswordEdit(QWidget* iParent, const char* iName)
{
    auto* edit = new QLineEdit(iParent);
    edit->setObjectName(QString::fromLatin1(iName));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

TSimpleAuthChangePasswordForm::TSimpleAuthChangePasswordForm(QWidget* iOwner)
    : QDialog(iOwner)
{
    setWindowTitle(Tr("Change Password"));
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    edOldPassword = NewPasswordEdit(this, "edOldPassword");
    edNewPassword1 = NewPasswordEdit(this, "edNewPassword1");
    edNewPassword2 = NewPasswordEdit(this, "edNewPassword2");
    fields->addRow(Tr("Old password:"), edOldPassword);
    fields->addRow(Tr("New password:"), edNewPassword1);
    fields->addRow(Tr("Confirm new password:"), edNewPassword2);
    layout->addLayout(fields);
    AddOKCancelButtons(this, layout);
}

TSimpleAuthChangePasswordForm::~TSimpleAuthChangePasswordForm() = default;

QString TSimpleAuthChangePasswordForm::GetOldPassword() const { return edOldPassword->text(); }
QString TSimpleAuthChangePasswordForm::GetNewPassword() const { return edNewPassword1->text(); }

void TSimpleAuthChangePasswordForm::accept()
{
    // Stays empty while nothing speaks against closing. Emptiness is tested first because two
    // empty fields match each other and would pass the comparison. Spaces count as text.
    QString refusal;
    if (edNewPassword1->text().isEmpty())
        refusal = Tr("Password must not be empty.");
    else if (edNewPassword2->text() != edNewPassword1->text())
        refusal = Tr("Password do not match.");
    if (refusal.isEmpty()) {
        QDialog::accept();
        return;
    }
    // This path ends without QDialog::accept, which is what keeps the dialog open.
    if (fShowMessage)
        fShowMessage(refusal);
    else
        QMessageBox::warning(this, windowTitle(), refusal);
}
