/*
 * Builds the dialog that edits the fourteen field titles and writes them back to the DIY table.
 * The constructor gives each field a line edit and a label whose names end with the field number.
 * FormShow's ApplyFieldTitles fills the edits with the stored titles through those names, and
 * btnOKClick recovers each edit's number from its name. Saving needs the first or second title,
 * sends one update per edit in a single batch, then reloads the shared title lists before closing.
 */
#include "fieldtitleswindow.h"

#include "common/messages.h"
#include "common/namedcontrols.h"
#include "common/textinput.h"
#include "data/dbaccess.h"
#include "data/sqltext.h"
#include "fieldtitles.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

const QSize ClientSize(456, 368);
const int InputWidth = 121;
const int LabelWidth = 72;

// Titles become column names of the customer list, so they hold no blanks.
QString withoutBlanks(QString title)
{
    return title.remove(QLatin1Char(' '));
}

} // namespace

TFormDIY::TFormDIY(QWidget* parent)
    : TFormBaseDlg(parent)
{
    setObjectName(QStringLiteral("FormDIY"));
    setWindowTitle(QStringLiteral("自定义资料标题"));
    setFixedSize(ClientSize);

    auto* grid = new QGridLayout(contentArea());
    grid->setContentsMargins(6, 22, 6, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(14);
    QWidget* previous = nullptr;
    for (int field = 1; field <= CustomerFieldCount; ++field) {
        const QString number = FieldNumberText(field);
        auto* edit = named(HoldAnyLength(new QLineEdit(contentArea())), QStringLiteral("edt") + number);
        edit->setFixedWidth(InputWidth);
        QLabel* label = buddyLabel(QString(), edit, QStringLiteral("Lab") + number, RightAlignedCaption);
        label->setFixedWidth(LabelWidth);

        // Odd fields on the left, even fields on the right, in rows of two.
        const int row = (field - 1) / 2;
        // Field 5 lands in row 2, label in column 0 and edit in column 1; field 6 uses columns 2
        // and 3 of the same row.
        const int column = (field - 1) % 2 * 2;
        grid->addWidget(label, row, column);
        grid->addWidget(edit, row, column + 1);
        if (previous)
            setTabOrder(previous, edit);
        previous = edit;
    }
    // Row 7 lies below the last field row and column 4 right of the inputs; giving them the spare
    // space keeps the fields packed at the top left.
    grid->setRowStretch(CustomerFieldCount / 2, 1);
    grid->setColumnStretch(4, 1);
    // The loop keeps no pointer per field, so the first two edits are found again by name for the
    // check in btnOKClick.
    edt200001 = contentArea()->findChild<QLineEdit*>(QStringLiteral("edt200001"));
    edt200002 = contentArea()->findChild<QLineEdit*>(QStringLiteral("edt200002"));
}

void TFormDIY::FormShow()
{
    ApplyFieldTitles(this, true);
}

void TFormDIY::btnOKClick()
{
    if (edt200001->text().trimmed().isEmpty() && edt200002->text().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("会员信息标题前边两个中必须至少填一个!"));
        return;
    }
    QStringList batch;
    for (const QLineEdit* edit : findChildren<QLineEdit*>()) {
        batch.append(QStringLiteral("update DIY set DIYName='%1' where DIYID='%2' ")
                         .arg(SqlEscape(withoutBlanks(edit->text())), SqlEscape(FieldNumberOf(edit))));
    }
    // Every update goes out in one DbExecute call, joined by @#@.
    DbExecute(batch.join(QStringLiteral("@#@")));
    // Reloads the shared lists so that windows opened afterwards show the new titles.
    LoadFieldTitles();
    ShowInfo(QStringLiteral("保存成功！"));
    done(ResultOK);
}

int EditFieldTitles()
{
    TFormDIY form;
    return form.exec();
}
