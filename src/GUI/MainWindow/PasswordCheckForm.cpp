/*
 * Asks for a password in a modal dialog until the entry matches or the user gives up. The loop in
 * CheckPassword makes a dialog, reads its entry and hands it to PasswordsEqual. Callers can
 * replace both the showing and the error message with functions of their own.
 */
#include "GUI/MainWindow/PasswordCheckForm.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("TPasswordCheckForm", iText); }

} // namespace

bool PasswordsEqual(const QString& iEntered, const QString& iExpected)
{
    const QByteArray entered = iEntered.toUtf8();
    const QByteArray expected = iExpected.toUtf8();
    // Every byte of the longer text is visited whatever the contents.
    const qsizetype length = std::max(entered.size(), expected.size());
    // The lengths have to count separately: a missing byte is read as 0 below, so a text ending in
    // a null character would otherwise equal the shorter one.
    unsigned difference = entered.size() == expected.size() ? 0u : 1u;
    for (qsizetype index = 0; index < length; ++index) {
        const auto a = static_cast<unsigned char>(index < entered.size() ? entered[index] : 0);
        const auto b = static_cast<unsigned char>(index < expected.size() ? expected[index] : 0);
        // Differences are only ever added, so a later match cannot undo them. For "abc" and "abd"
        // the last bytes 0x63 and 0x64 leave 7, and the result is false.
        difference |= unsigned(a ^ b);
    }
    return difference == 0;
}

TPasswordCheckForm::TPasswordCheckForm(QWidget* iParent)
    : QDialog(iParent)
    , fPassword(new QLineEdit(this))
{
    setObjectName(QStringLiteral("PasswordCheckForm"));
    setWindowTitle(Tr("Enter Password"));
    setModal(true);
    fPassword->setObjectName(QStringLiteral("edPassword"));
    fPassword->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Tr("Password:"), this));
    layout->addWidget(fPassword);
    layout->addWidget(buttons);
}

QString TPasswordCheckForm::GetPassword() const { return fPassword->text(); }

void TPasswordCheckForm::showEvent(QShowEvent* iEvent)
{
    QDialog::showEvent(iEvent);
    // Any text still in the field is selected, so typing replaces it.
    fPassword->selectAll();
    fPassword->setFocus();
}

bool TPasswordCheckForm::CheckPassword(const QString& iPassword, QWidget* iParent,
                                       const std::function<int(TPasswordCheckForm&)>& iShow,
                                       const std::function<void(const QString&)>& iShowError)
{
    if (iPassword.isEmpty())
        return true;
    for (;;) {
        // A new dialog for each round, so a wrong entry is not carried into the next one.
        TPasswordCheckForm form(iParent);
        const int result = iShow ? iShow(form) : form.exec();
        // Any result other than Accepted counts as cancelling, also one that iShow returns.
        if (result != QDialog::Accepted)
            return false;
        if (PasswordsEqual(form.GetPassword(), iPassword))
            return true;
        const QString text = Tr("Invalid password. Try again.");
        if (iShowError)
            iShowError(text);
        else
            QMessageBox::warning(iParent, Tr("Invalid Password"), text);
    }
}
