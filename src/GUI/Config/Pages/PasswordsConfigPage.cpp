/*
 * Shows two tables whose second column holds live widgets, a level box for each task and a
 * password edit for each user level, and stores their contents in the category "passwords". The
 * widgets hold the page's state: the constructor fills them, LevelBox and PasswordEdit find them
 * again by row, and ApplyConfig reads them back and writes them. In both tables row r stands for
 * the enum value r + 1, so the value 0 has no row.
 */
#include "GUI/Config/Pages/PasswordsConfigPage.h"

#include "Foundation/EnumHelpers.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "GUI/Config/Pages/ConfigPageControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString cPasswords = QStringLiteral("passwords");
// The ordinal of the last listed value serves as the row count: an ordinal of 5 would give rows 0
// to 4 for the values 1 to 5. A value added to either enum after the one named here gets no row
// and is neither shown nor saved.
constexpr int cTaskCount = int(utPadding);
constexpr int cLevelCount = int(ulAdmin);

// Password edits show one "*" per character, whatever the platform's mark.
class TAsteriskStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint iHint, const QStyleOption* iOption, const QWidget* iWidget,
                  QStyleHintReturn* oReturn) const override
    {
        // Only this hint is answered here, with the character's code; every other hint goes on to
        // the underlying style.
        if (iHint == QStyle::SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(iHint, iOption, iWidget, oReturn);
    }
};

QTableWidget* NewTable(QWidget* iParent, int iRows, const QString& iFirst, const QString& iSecond)
{
    auto* table = new QTableWidget(iRows, 2, iParent);
    table->setHorizontalHeaderLabels({iFirst, iSecond});
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // The table's own item editors stay off, because the second column is edited through the
    // widgets placed in its cells.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    return table;
}

QTableWidgetItem* FixedCell(const QString& iText)
{
    auto* item = new QTableWidgetItem(iText);
    // Setting the flags outright leaves out Qt::ItemIsEditable but keeps the cell selectable, so a
    // click on the caption still makes its row current.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// Focusing a row moves the keyboard into its editable cell; posted, so the
// focus change the click began completes first.
void EditSecondColumnOnFocus(QTableWidget* iTable)
{
    // The table is the context object of both the connection and the timer, so neither lambda runs
    // after the table is destroyed.
    QObject::connect(iTable, &QTableWidget::currentCellChanged, iTable, [iTable](int iRow) {
        QTimer::singleShot(0, iTable, [iTable, iRow] {
            // The widget is looked up when the timer fires, not when the signal arrives. If there
            // is no current cell, iRow is -1, cellWidget returns null and the focus stays where it
            // is.
            if (QWidget* editor = iTable->cellWidget(iRow, 1))
                editor->setFocus(Qt::OtherFocusReason);
        });
    });
}

} // namespace

KV_DEFINE_CLASS(TPasswordsConfigPageForm, [](TClassInfoBuilder<TPasswordsConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Miscellaneous\\Passwords")));
    b.Attribute(RuntimeConfigPageAttribute());
})

TPasswordsConfigPageForm::TPasswordsConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    auto* layout = new QVBoxLayout(this);

    auto* taskGroup = new QGroupBox(PageText("Permissions Required to Perform Specific Tasks"), this);
    auto* taskLayout = new QVBoxLayout(taskGroup);
    fTasks = NewTable(taskGroup, cTaskCount, PageText("Task"), PageText("Level"));
    taskLayout->addWidget(fTasks);
    layout->addWidget(taskGroup, 2);
    const QStringList levelCaptions = TEnum<TUserTasklevel>::GetCaptions();
    for (int row = 0; row < cTaskCount; ++row) {
        const auto task = TUserTask(row + 1);
        fTasks->setItem(row, 0, FixedCell(TEnum<TUserTask>::ToCaption(task)));
        auto* box = new QComboBox(fTasks);
        box->addItems(levelCaptions);
        const QString stored = config ? config->ReadString(cPasswords, QStringLiteral("UserTaskLevels"),
                                                           TEnum<TUserTask>::ToKey(task), QString())
                                      : QString();
        // The captions were added in enum order, so the ordinal is also the box index, and
        // ApplyConfig relies on this when it casts the index back. A task without a stored level
        // shows utlAnyone, which ApplyConfig then writes out as an explicit key.
        box->setCurrentIndex(TEnum<TUserTasklevel>::ToOrd(TEnum<TUserTasklevel>::FromKeyDef(stored, utlAnyone)));
        fTasks->setCellWidget(row, 1, box);
    }
    EditSecondColumnOnFocus(fTasks);

    auto* passwordGroup = new QGroupBox(PageText("Local Passwords"), this);
    auto* passwordLayout = new QVBoxLayout(passwordGroup);
    fPasswords = NewTable(passwordGroup, cLevelCount, PageText("User Level"), PageText("Password"));
    passwordLayout->addWidget(fPasswords);
    // One style object serves all password edits. QWidget::setStyle does not take ownership, so
    // the page is made its parent and deletes it.
    auto* style = new TAsteriskStyle;
    style->setParent(this);
    for (int row = 0; row < cLevelCount; ++row) {
        const auto level = TUserLevel(row + 1);
        fPasswords->setItem(row, 0, FixedCell(TEnum<TUserLevel>::ToCaption(level)));
        auto* edit = new QLineEdit(fPasswords);
        edit->setStyle(style);
        edit->setEchoMode(QLineEdit::Password);
        if (config)
            edit->setText(config->ReadPassword(cPasswords, QStringLiteral("LocalPasswords"),
                                               TEnum<TUserLevel>::ToKey(level), QString()));
        fPasswords->setCellWidget(row, 1, edit);
    }
    EditSecondColumnOnFocus(fPasswords);
    auto* note = new QLabel(PageText("The local passwords are stored scrambled in passwords.ini in the "
                                     "configuration folder. Anyone who can read that file can try to recover "
                                     "them: give the folder to the playout's user account alone."),
                            passwordGroup);
    note->setWordWrap(true);
    passwordLayout->addWidget(note);
    fDatabaseAuth = new QCheckBox(PageText("Also accept database user accounts"), passwordGroup);
    if (config)
        fDatabaseAuth->setChecked(
            config->ReadOnOff(cPasswords, QStringLiteral("General"), QStringLiteral("DatabaseAuth"), false));
    passwordLayout->addWidget(fDatabaseAuth);
    layout->addWidget(passwordGroup, 1);
}

TPasswordsConfigPageForm::~TPasswordsConfigPageForm() = default;

// Gives null for a row outside the table or a cell without a combo box. ApplyConfig dereferences
// the result unchecked, so each task row must keep its box.
QComboBox* TPasswordsConfigPageForm::LevelBox(int iRow) const
{
    return qobject_cast<QComboBox*>(fTasks->cellWidget(iRow, 1));
}

// The same rule holds as for LevelBox: null for a row without a password edit, while ApplyConfig
// expects one in each row.
QLineEdit* TPasswordsConfigPageForm::PasswordEdit(int iRow) const
{
    return qobject_cast<QLineEdit*>(fPasswords->cellWidget(iRow, 1));
}

void TPasswordsConfigPageForm::ApplyConfig()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    // A cell still being edited gives its text first.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    for (int row = 0; row < cTaskCount; ++row) {
        // A box with no selection has index -1, which is stored as the first level, ordinal 0.
        const int level = qMax(0, LevelBox(row)->currentIndex());
        config->WriteString(cPasswords, QStringLiteral("UserTaskLevels"), TEnum<TUserTask>::ToKey(TUserTask(row + 1)),
                            TEnum<TUserTasklevel>::ToKey(TUserTasklevel(level)));
    }
    // Each level is written whether or not its text changed, and a cleared edit passes an empty
    // string to WritePassword.
    for (int row = 0; row < cLevelCount; ++row)
        config->WritePassword(cPasswords, QStringLiteral("LocalPasswords"),
                              TEnum<TUserLevel>::ToKey(TUserLevel(row + 1)), PasswordEdit(row)->text());
    config->WriteOnOff(cPasswords, QStringLiteral("General"), QStringLiteral("DatabaseAuth"),
                       fDatabaseAuth->isChecked());
}
