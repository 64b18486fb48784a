/*
 * Builds the small input controls and text helpers that the configuration pages put in their
 * layouts. The up-down keeps its value as an integer beside the text, and typing and arrow clicks
 * both bring it into range before it is stored. The path edit has no value of its own: its text is
 * the value, and the browse button replaces it with whatever the selection callback returns.
 */
#include "GUI/Config/Pages/ConfigPageControls.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

QString PageText(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

QWidget* WithUnit(QWidget* iParent, QWidget* iControl, const QString& iUnit)
{
    // The layout moves iControl under this box, so the box owns the control and its label from
    // here on.
    auto* box = new QWidget(iParent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(iControl);
    if (!iUnit.isEmpty())
        layout->addWidget(new QLabel(iUnit, box));
    layout->addStretch(1);
    return box;
}

TUpDownEdit::TUpDownEdit(QWidget* iParent, int iMin, int iMax, int iStep)
    : QWidget(iParent)
    , fMin(iMin)
    , fMax(iMax)
    , fStep(iStep)
    , fPosition(iMin)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    fEdit = new QLineEdit(this);
    fUp = new QToolButton(this);
    fUp->setArrowType(Qt::UpArrow);
    fDown = new QToolButton(this);
    fDown->setArrowType(Qt::DownArrow);
    layout->addWidget(fEdit, 1);
    layout->addWidget(fUp);
    layout->addWidget(fDown);
    fEdit->setText(QString::number(fPosition));
    // textEdited reports only what the user types, so the setText calls in SetPosition and
    // TextEdited do not come back here.
    connect(fEdit, &QLineEdit::textEdited, this, [this](const QString& iText) { TextEdited(iText); });
    connect(fUp, &QToolButton::clicked, this, [this] { SetPosition(fPosition + fStep); });
    connect(fDown, &QToolButton::clicked, this, [this] { SetPosition(fPosition - fStep); });
}

void TUpDownEdit::SetPosition(int iValue)
{
    fPosition = qBound(fMin, iValue, fMax);
    fEdit->setText(QString::number(fPosition));
}

void TUpDownEdit::TextEdited(const QString& iText)
{
    bool ok = false;
    // Parsed as 64 bits so that a number too large for int, such as 3000000000, still parses and
    // is clamped to fMax. An empty text or a lone "-" fails and leaves the position alone.
    const qlonglong typed = iText.trimmed().toLongLong(&ok);
    if (!ok)
        return;
    const int clamped = int(qBound(qlonglong(fMin), typed, qlonglong(fMax)));
    fPosition = clamped;
    // The up-down shows its clamped position in the edit, as it would for
    // an arrow press.
    if (clamped != typed)
        fEdit->setText(QString::number(clamped));
}

TPathEdit::TPathEdit(QWidget* iParent, TKind iKind, const QString& iCaption, const QString& iFilter)
    : QWidget(iParent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fEdit = new QLineEdit(this);
    fBrowse = new QToolButton(this);
    fBrowse->setText(QStringLiteral("..."));
    layout->addWidget(fEdit, 1);
    layout->addWidget(fBrowse);
    // The arguments are captured by value because the dialog opens long after the constructor has
    // returned.
    Select = [this, iKind, iCaption, iFilter](const QString& iCurrent) {
        if (iKind == pkFolder)
            return QFileDialog::getExistingDirectory(this, iCaption, iCurrent);
        return QFileDialog::getOpenFileName(this, iCaption, iCurrent, iFilter);
    };
    connect(fBrowse, &QToolButton::clicked, this, [this] {
        const QString chosen = Select ? Select(fEdit->text()) : QString();
        if (!chosen.isEmpty())
            fEdit->setText(chosen);
    });
}
