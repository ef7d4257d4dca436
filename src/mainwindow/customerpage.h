#pragma once

#include <QPersistentModelIndex>
#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TChangeNotices;
class TCustomerQuickSearch;
class TKespStringGrid;

// The category tree's hint, shown as its tool tip and spelled out under it.
extern const QString CategoryTreeHint;

// The main window's page "客户信息": the category tree, the customer list
// with its commands and the quick search.
class TCustomerPage : public QWidget
{
    Q_OBJECT
public:
    explicit TCustomerPage(QWidget* parent = nullptr);

    // The first fill after login, once the field titles are loaded: the
    // search fields, the category tree and every customer the operator may see.
    void Load();
    // Shows each of the page's commands only to an operator holding its right.
    void ApplyRights();
    // Shows only the loaded customers that match the typed quick search;
    // runs after every fill of the grid.
    void FilterCustomerList();
    // The number of customers the grid shows.
    int CustomerCount() const;
    // Writes text into the hint panel under the category tree.
    void ShowHint(const QString& text);
    // Shows what other workstations change: the categories, the field titles
    // and the customers, the operator's place in the tree and the grid kept.
    void FollowChanges(TChangeNotices* notices);

signals:
    // The grid was filled, or gained or lost a row.
    void customerListChanged();
    // The operator asked for the system menu: its button, or Escape on the page.
    void systemMenuRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* createCategoryColumn();
    QWidget* createCustomerColumn();
    void createMenus();
    // The search-field choices: "全部字段" and the titles of the used fields, "全部字段" chosen.
    void fillQueryFields();
    // The selected category node, or null for none and for the root.
    QTreeWidgetItem* selectedCategory() const;

    void NAddTypeClick();
    void NModTypeClick();
    void categoryEditorClosed();
    void NDelTypeClick();
    void tv1Edited(QTreeWidgetItem* node, const QString& text);
    void tv1Click();
    void btnQueryClick();
    void btnAddClick();
    void btnModClick();
    void btnDelClick();
    void btnDIYClick();
    void btnExcelClick();
    void btnImportClick();
    void putCustomerRow(int row, const QString& guid);
    // Fills the grid anew under the chosen category and search.
    void refillCustomers();
    void refreshCustomers();
    void refreshCategories();
    void refreshFieldTitles();

    QTreeWidget* tv1;
    QLabel* statHintPanel;
    QPushButton* btnAdd;
    QPushButton* btnMod;
    QPushButton* btnDel;
    QPushButton* btnDIY;
    QPushButton* btnExcel;
    QPushButton* btnImport;
    QPushButton* btnSystem;
    TKespStringGrid* StringGrid1;
    QComboBox* cbbQuery;
    QLineEdit* edtQuery;
    QPushButton* btnQuery;
    TCustomerQuickSearch* m_quickSearch;

    QMenu* pmCustomerType;
    QAction* NAddType;
    QAction* NModType;
    QAction* NDelType;
    QAction* NAddCustomer2;
    QMenu* pmCustomer;
    QAction* NAddCustomer;
    QAction* NModCustomer;
    QAction* NDelCustomer;
    QAction* NExcel;

    // The category node being renamed in place, while its editor is open.
    QPersistentModelIndex m_renamedCategory;
};
