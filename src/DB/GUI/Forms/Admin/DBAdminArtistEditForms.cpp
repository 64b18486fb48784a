#include "DB/GUI/Forms/Admin/DBAdminArtistEditForms.h"

#include "Foundation/PersistentStorage.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

TDBAdminArtistListEditForm::TDBAdminArtistListEditForm(QWidget* iOwner, IPersistentArray* iArtists)
    : QDialog(iOwner)
    , fArtists(iArtists)
{
}

TDBAdminArtistListEditForm::~TDBAdminArtistListEditForm() = default;

void TDBAdminArtistListEditForm::Build(const QString& iCaption, const QStringList& iTexts)
{
    setWindowTitle(iCaption);
    auto* layout = new QVBoxLayout(this);
    for (const QString& text : iTexts) {
        auto* label = new QLabel(text, this);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    mmArtists = new QPlainTextEdit(this);
    mmArtists->setPlainText(Lines(fArtists).join(u'\n'));
    layout->addWidget(mmArtists, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    fOkButton = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
}

QStringList TDBAdminArtistListEditForm::Lines(const IPersistentArray* iArtists)
{
    QStringList lines;
    if (!iArtists)
        return lines;
    for (int i = 0; i < iArtists->GetCount(); ++i) {
        const TRef<IPersistentStorage> item = iArtists->GetItem(i);
        if (const TRef<IPersistentString> text = Query<IPersistentString>(item.Get()))
            lines.append(text->GetValue());
    }
    return lines;
}

void TDBAdminArtistListEditForm::accept()
{
    if (fArtists) {
        fArtists->Clear();
        // Windows line ends pasted into the box end a line too.
        for (QString line : mmArtists->toPlainText().split(u'\n')) {
            if (line.endsWith(u'\r'))
                line.chop(1);
            if (KeepLine(line))
                fArtists->AddString(line);
        }
    }
    QDialog::accept();
}

TDBAdminArtistGroupEditForm::TDBAdminArtistGroupEditForm(QWidget* iOwner, IPersistentArray* iArtists)
    : TDBAdminArtistListEditForm(iOwner, iArtists)
{
    Build(Tr("Edit Artist Group"),
          {Tr("Artists within the same group will be treated as the same artist by the artist separation rules. "
              "Enter one artist name per line.")});
}

const QStringList& TDBAdminArtistSeparatorsEditForm::BuiltInDelimiters()
{
    static const QStringList delimiters{QStringLiteral(" & "),  QStringLiteral(" FEAT. "), QStringLiteral(" AND "),
                                        QStringLiteral(", "),   QStringLiteral(" X "),     QStringLiteral(";")};
    return delimiters;
}

TDBAdminArtistSeparatorsEditForm::TDBAdminArtistSeparatorsEditForm(QWidget* iOwner, IPersistentArray* iArtists)
    : TDBAdminArtistListEditForm(iOwner, iArtists)
{
    QStringList quoted;
    for (const QString& delimiter : BuiltInDelimiters())
        quoted.append(u'"' + delimiter + u'"');
    Build(Tr("Edit Artist Separators"),
          {Tr("Artists with more than one person/group will automatically be split according to specific delimiters. "
              "Delimiters are case-insensitive. Built-in delimiters are:"),
           quoted.join(u' '), Tr("You can configure additional delimiters here. Enter one delimiter per line.")});
}
