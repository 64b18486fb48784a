/*
 * Builds the About dialog completely in its constructor: icon, product name, version and build
 * time stacked above two text pages and a Close button. VersionText and BuildTimeText compute
 * their strings afresh on each call and touch no widget; the constructor puts their results into
 * the two labels kept as fields. The widgets are parented to the dialog or to the tab widget
 * inside it, so Qt deletes them along with it.
 */
#include "GUI/Windows/AboutForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/ProgramIdentity.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The English text is itself the lookup key within the context "Kestrova", so rewording it
// detaches its translation. Without a translation the text comes back unchanged.
QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

QLabel* PlainLabel(const QString& iText, QWidget* iParent)
{
    auto* label = new QLabel(iText, iParent);
    // A QLabel guesses the format by default; plain text keeps a product name holding something
    // like "<b>" from being rendered as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPlainTextEdit* ReadOnlyText(const QString& iText, QWidget* iParent)
{
    auto* text = new QPlainTextEdit(iText, iParent);
    text->setReadOnly(true);
    return text;
}

} // namespace

TAboutForm::TAboutForm(QWidget* iOwner, IInstanceData* iInstance) : QDialog(iOwner)
{
    const QString product = iInstance ? iInstance->GetProductName() : QStringLiteral("Kestrova");
    // The name is put in after translation, so the lookup key stays the same for any product and a
    // translation may place %1 elsewhere.
    setWindowTitle(Translated("About %1...").arg(product));
    auto* layout = new QVBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    layout->addWidget(icon);
    QLabel* name = PlainLabel(product, this);
    QFont font = name->font();
    font.setPointSize(font.pointSize() + 6);
    font.setBold(true);
    name->setFont(font);
    layout->addWidget(name);
    fVersion = PlainLabel(QString(), this);
    fVersion->setText(VersionText());
    layout->addWidget(fVersion);
    fBuildTime = PlainLabel(QString(), this);
    fBuildTime->setText(BuildTimeText());
    layout->addWidget(fBuildTime);

    auto* pages = new QTabWidget(this);
    pages->addTab(ReadOnlyText(Translated("Kestrova radio automation, by the Kestrova developers.\n"
                                          "Artwork by the Kestrova design team.\n\n"
                                          "Using code portions from the following projects:\n"
                                          "Qt (The Qt Company, LGPL)\n"
                                          "FFmpeg (LGPL)\n"
                                          "PortAudio, PulseAudio and JACK\n"
                                          "SQLite (public domain)\n"
                                          "GoogleTest and Google Benchmark (BSD)"),
                               pages),
                  Translated("Credits"));
    // The first entry of the preferred interface languages; the locale's name, such as "en_US",
    // stands in when the list is empty.
    const QString language = QLocale().uiLanguages().value(0, QLocale().name());
    const QString catalogue = Translated("Language: English (built in)");
    pages->addTab(ReadOnlyText(catalogue + u'\n' + Translated("System language: ") + language, pages),
                  Translated("Localization"));
    // The stretch factor of 1 gives the extra height of an enlarged window to the pages.
    layout->addWidget(pages, 1);
    auto* buttons = new QDialogButtonBox(this);
    // RejectRole makes the button box emit rejected on a click, which the connection below turns
    // into closing the dialog.
    buttons->addButton(Translated("Close"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(460, 420);
}

QString TAboutForm::VersionText() const
{
    return Translated("Version ") + GetProgramVersion().ToString(true, true);
}

QString TAboutForm::BuildTimeText() const
{
    // The executable's link time: the file is written last when it is linked.
    const QFileInfo program(QCoreApplication::applicationFilePath());
    // When the program's file cannot be found the text is empty, and so is the label.
    if (!program.exists())
        return {};
    return program.lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}
