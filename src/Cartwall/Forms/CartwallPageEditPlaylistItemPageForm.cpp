/*
 * Lets the user type or choose the page file of a cartwall page item. The constructor builds the
 * edit and its button, and the class registration links the edit to the item's Filename property,
 * so there is no load or save code here. The button only changes the edit's text.
 */
#include "Cartwall/Forms/CartwallPageEditPlaylistItemPageForm.h"

#include "Cartwall/CartwallPageItemIntf.h"
#include "Classes/Persistence/FormControlBinding.h"
#include "Foundation/KestrovaAttributes.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// All texts of this page are looked up in the "Kestrova" translation context rather than in one
// named after the class.
QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

} // namespace

KV_DEFINE_CLASS(TCartwallPageEditPlaylistItemPageForm, [](TClassInfoBuilder<TCartwallPageEditPlaylistItemPageForm>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("CartwallPage")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Cartwall Page")));
    b.Attribute(ClassPriorityAttribute(1));
    // The link refers to the property by its name, so "Filename" must match the property the item
    // registers.
    b.Field("edFilename", &TCartwallPageEditPlaylistItemPageForm::edFilename,
            LinkToAttribute(QStringLiteral("Filename"), QString(), 0));
})

TCartwallPageEditPlaylistItemPageForm::TCartwallPageEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext,
                                                                             IInstanceData* iInstance)
    : TBaseEditPlaylistItemPageForm(iOwner, iContext, iInstance)
{
    // The parameters are title, filter, file, whereas getOpenFileName expects the start path
    // before the filter; hence the changed order in the call.
    ChooseFile = [this](const QString& iTitle, const QString& iFilter, const QString& iFilename) {
        return QFileDialog::getOpenFileName(this, iTitle, iFilename, iFilter);
    };
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(Translated("Cartwall Page File"), this);
    auto* row = new QHBoxLayout(group);
    edFilename = new QLineEdit(group);
    edFilename->setObjectName(QStringLiteral("edFilename"));
    btnSelectFilename = new QPushButton(QStringLiteral("..."), group);
    btnSelectFilename->setObjectName(QStringLiteral("btnSelectFilename"));
    row->addWidget(edFilename, 1);
    row->addWidget(btnSelectFilename);
    layout->addWidget(group);
    layout->addStretch();
    connect(btnSelectFilename, &QPushButton::clicked, this, [this] { SelectFilenameClicked(); });
}

TCartwallPageEditPlaylistItemPageForm::~TCartwallPageEditPlaylistItemPageForm() = default;

bool TCartwallPageEditPlaylistItemPageForm::SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const
{
    return Supports<ICartwallPagePlaylistItem>(iItemInfo.Item.Get());
}

void TCartwallPageEditPlaylistItemPageForm::SelectFilenameClicked()
{
    // Two semicolons separate the filters, and the patterns within one filter are separated by
    // spaces.
    const QString filter = Translated("All supported files (*.kcp *.kvc);;Cartwall Page (*.kcp);;Cart Set (*.kvc);;"
                                      "All Files (*)");
    const QString chosen = ChooseFile(Translated("Open Page"), filter, edFilename->text());
    // An empty result means the dialog was cancelled, and the edit keeps its text.
    if (!chosen.isEmpty())
        edFilename->setText(chosen);
}
