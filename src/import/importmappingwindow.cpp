/*
 * Builds the mapping dialog, which holds a read-only table of the preview rows and one combo box
 * per header column. Each combo's item data is a target: a field number, CategoryTarget or
 * NotImported. The dialog also has a category box and radio buttons for the duplicate rule. The
 * combos start from PresetTargets. Options() reads the current widgets into a TImportOptions.
 * btnOKClick closes with ResultOK only when MappingProblem finds nothing, so a caller that reads
 * Options() after exec() gets a mapping that passed that check.
 */
#include "importmappingwindow.h"

#include "common/messages.h"
#include "common/namedcontrols.h"
#include "customers/fieldtitles.h"
#include "customers/usertype.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString CategoryChoice = QStringLiteral("所属类别");
const QString NotImportedChoice = QStringLiteral("(不导入)");

// The duplicate rule's caption names field 1 by its used title. When field 1 is not among the used
// titles (index below zero), the caption falls back to "会员号码".
QString firstFieldTitle()
{
    const int index = IndexOfFieldNumber(UsedFieldTitles, FieldNumberText(1));
    return index < 0 ? QStringLiteral("会员号码") : EntryTitle(UsedFieldTitles.at(index));
}

} // namespace

TFormImportMapping::TFormImportMapping(const QString& fileName, const TSheetPreview& preview, QWidget* parent)
    : TFormBaseDlg(parent)
{
    setObjectName(QStringLiteral("FormImportMapping"));
    setWindowTitle(QStringLiteral("导入Excel"));
    auto* layout = new QVBoxLayout(contentArea());
    layout->addWidget(createPreview(fileName, preview), 1);
    auto* choices = new QHBoxLayout;
    choices->addWidget(createColumnChoices(preview.header), 1);
    choices->addWidget(createRowChoices(), 1);
    layout->addLayout(choices);
    setFixedSize(760, 600);
}

QWidget* TFormImportMapping::createPreview(const QString& fileName, const TSheetPreview& preview)
{
    auto* box = named(new QGroupBox(QStringLiteral("文件：") + QFileInfo(fileName).fileName()), "grpFile");
    box->setToolTip(fileName);
    // The table is header-wide. A shorter data row leaves empty cells, because value() gives an
    // empty string past the row's end. Cells beyond the header's width are not shown.
    auto* table = named(new QTableWidget(int(preview.rows.size()), int(preview.header.size()), box), "grdPreview");
    table->setHorizontalHeaderLabels(preview.header);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setFocusPolicy(Qt::NoFocus);
    table->verticalHeader()->setDefaultSectionSize(18);
    for (int row = 0; row < preview.rows.size(); ++row) {
        for (int column = 0; column < preview.header.size(); ++column)
            table->setItem(row, column, new QTableWidgetItem(preview.rows.at(row).value(column)));
    }
    auto* layout = new QVBoxLayout(box);
    // The label counts the rows actually read, which is at most PreviewRows.
    layout->addWidget(new QLabel(QStringLiteral("前%1行：").arg(preview.rows.size())));
    layout->addWidget(table);
    return box;
}

QWidget* TFormImportMapping::createColumnChoices(const QStringList& header)
{
    // Gives one preset per header text, looked up by column below.
    const QVector<int> preset = PresetTargets(header);
    auto* columns = new QWidget;
    auto* form = new QFormLayout(columns);
    for (int column = 0; column < header.size(); ++column) {
        auto* choice = named(new QComboBox, QStringLiteral("cbbColumn%1").arg(column + 1));
        for (const QString& entry : UsedFieldTitles)
            choice->addItem(EntryTitle(entry), EntryField(entry));
        choice->addItem(CategoryChoice, CategoryTarget);
        choice->addItem(NotImportedChoice, NotImported);
        // Selects the item whose data equals the preset. For example, a preset of NotImported
        // selects "(不导入)", and a preset of CategoryTarget selects "所属类别".
        choice->setCurrentIndex(choice->findData(preset.at(column)));
        // An empty header cell is labelled by its 1-based position, so the third column becomes
        // "第3列".
        form->addRow(header.at(column).isEmpty() ? QStringLiteral("第%1列").arg(column + 1) : header.at(column),
                     choice);
        // Combos are appended in file-column order. Options() turns them into targets in that same
        // order, one per column.
        m_columnTargets.append(choice);
    }
    auto* scroll = new QScrollArea;
    // The choices inside take the keyboard, not the area around them.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(columns);
    scroll->setWidgetResizable(true);
    auto* box = new QGroupBox(QStringLiteral("各列导入到"));
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(scroll);
    return box;
}

QWidget* TFormImportMapping::createRowChoices()
{
    cbbUserType = named(new QComboBox, "cbbUserType");
    // The box is editable, so the operator may type a category name as well as pick one. Options()
    // takes its current text.
    cbbUserType->setEditable(true);
    QStringList names;
    UserType->GetTypeNames(names);
    cbbUserType->addItems(names);
    auto* categoryLabel = buddyLabel(QStringLiteral("没有类别的行归入"), cbbUserType, "LabUserType");

    auto* rules = new QGroupBox(QStringLiteral("%1已经有客户时").arg(firstFieldTitle()));
    auto* rulesLayout = new QVBoxLayout(rules);
    m_duplicateRules = new QButtonGroup(this);
    const QList<QPair<QString, DuplicateRule>> choices{
        {QStringLiteral("跳过这一行"), DuplicateRule::Skip},
        {QStringLiteral("更新已有客户的导入项"), DuplicateRule::Update},
        {QStringLiteral("仍然导入为新客户"), DuplicateRule::ImportAnyway},
    };
    for (const auto& [caption, rule] : choices) {
        // Each button's id is the rule's int value, so checkedId() converts straight back to a
        // DuplicateRule in Options().
        auto* button = named(new QRadioButton(caption), QStringLiteral("rbDuplicate%1").arg(int(rule)));
        m_duplicateRules->addButton(button, int(rule));
        // As wide as its caption: a radio button reacts to clicks on its caption only.
        rulesLayout->addWidget(button, 0, Qt::AlignLeft);
    }
    // Skip starts checked, so one rule is always chosen when Options() reads checkedId().
    m_duplicateRules->button(int(DuplicateRule::Skip))->setChecked(true);

    auto* area = new QWidget;
    auto* layout = new QVBoxLayout(area);
    layout->addWidget(categoryLabel);
    layout->addWidget(cbbUserType);
    layout->addWidget(rules);
    layout->addWidget(new QLabel(QStringLiteral("文件中没有的类别会自动新建。")));
    layout->addStretch(1);
    return area;
}

TImportOptions TFormImportMapping::Options() const
{
    TImportOptions options;
    for (const QComboBox* choice : m_columnTargets)
        options.targets.append(choice->currentData().toInt());
    options.defaultCategory = cbbUserType->currentText();
    options.duplicates = DuplicateRule(m_duplicateRules->checkedId());
    return options;
}

void TFormImportMapping::btnOKClick()
{
    // Only the targets are checked. On a problem the text is shown and the dialog stays open for
    // another choice.
    const QString problem = MappingProblem(Options().targets);
    if (!problem.isEmpty()) {
        ShowInfo(problem);
        return;
    }
    done(ResultOK);
}
