/*
 * Tests the check tree view through a small text notation. Build turns a string into items with
 * state indexes, and Describe writes the tree back the same way, so one string comparison checks
 * every node and its accessible check state. A QSignalSpy on OnStateChange records what was
 * reported. The rows show indexes 1, 2 and 3 acting as unchecked, checked and partly checked:
 * setting a node pushes its state down through every descendant, ancestors are recomputed, and
 * nodes without a box are passed through and judged by what lies below them. Later cases drive the
 * view by mouse and keyboard, nest BeginUpdate and EndUpdate, disable nodes and compare the drawn
 * state images with a grab.
 */
#include "testregistry.h"

#include "controls/checktreeview.h"

#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Trees are written as "name:stateIndex" with the children in brackets,
// e.g. "G:1(a:2 X(b:1)) c:3"; a bare name is a new node without a check box.
void Build(TKespCheckTreeView& tree, const QString& text)
{
    // Group 1 is a name of anything but blanks, brackets and colons, and group 2 an optional
    // signed index. A lone bracket matches the second branch and captures nothing, so "G:1(a:2"
    // yields G with 1, "(", then a with 2.
    static const QRegularExpression token(QStringLiteral("([^\\s():]+)(?::(-?\\d+))?|[()]"));
    QTreeWidgetItem* parent = tree.invisibleRootItem();
    QTreeWidgetItem* last = nullptr;
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured() == QLatin1String("(")) {
            // An opening bracket makes the node just made the parent of what follows; the notation
            // needs a name before every bracket.
            parent = last;
        } else if (match.captured() == QLatin1String(")")) {
            // The finished parent becomes last, and the parent moves up one level. A top-level
            // item has no parent(), so the invisible root is used instead.
            last = parent;
            parent = parent->parent() ? parent->parent() : tree.invisibleRootItem();
        } else {
            last = new QTreeWidgetItem(parent, {match.captured(1)});
            // Only names written with ":n" get an index; a bare name keeps the item's default,
            // which Describe prints back as a bare name.
            if (match.hasCaptured(2))
                tree.SetNodeStateIndex(last, match.captured(2).toInt());
        }
    }
    // Every level is expanded so all nodes have rows that the mouse and key cases can reach.
    tree.expandAll();
}

// The same notation back; "!" marks a node whose accessible check state
// disagrees with its state index.
QString Describe(const TKespCheckTreeView& tree, const QTreeWidgetItem* parent)
{
    // Index 1 expects Qt::Unchecked, 2 Qt::Checked and 3 Qt::PartiallyChecked in the item's
    // CheckStateRole.
    static const int mirrored[] = {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked};
    QStringList parts;
    for (int i = 0; i < parent->childCount(); ++i) {
        const QTreeWidgetItem* node = parent->child(i);
        const int stateIndex = tree.NodeStateIndex(node);
        QString part = node->text(0);
        // Nodes without a box print as a bare name, as Build reads them.
        if (stateIndex != TKespCheckTreeView::NoCheckBox)
            part += QLatin1Char(':') + QString::number(stateIndex);
        // HasCheckBox guards the lookup, so it is taken to hold only for indexes 1 to 3. A node
        // without a box must carry no CheckStateRole data at all.
        const QVariant accessible = tree.HasCheckBox(node) ? QVariant(mirrored[stateIndex - 1]) : QVariant();
        // Because "!" marks any disagreement, every expected string without one also checks the
        // accessible state of every node.
        if (node->data(0, Qt::CheckStateRole) != accessible)
            part += QLatin1Char('!');
        if (node->childCount() > 0)
            part += QLatin1Char('(') + Describe(tree, node) + QLatin1Char(')');
        parts.append(part);
    }
    return parts.join(QLatin1Char(' '));
}

QString Describe(const TKespCheckTreeView& tree)
{
    return Describe(tree, tree.invisibleRootItem());
}

QTreeWidgetItem* Node(const TKespCheckTreeView& tree, const QString& name)
{
    // The first exact match anywhere in the tree, or null when none matches; names in each
    // notation are unique.
    return tree.findItems(name, Qt::MatchExactly | Qt::MatchRecursive).value(0);
}

// "node old>new" for each OnStateChange caught by the spy.
QString StateChanges(const QSignalSpy& spy)
{
    QStringList changes;
    for (const QList<QVariant>& arguments : spy) {
        // The signal's three arguments are the node, the old state and the new state. The states
        // print as numbers: cbUnchecked 0, cbChecked 1, cbGrayed 2, one less than the matching
        // index, so "a 0>1" is a being checked.
        changes.append(QStringLiteral("%1 %2>%3")
                           .arg(arguments.at(0).value<QTreeWidgetItem*>()->text(0),
                                QString::number(arguments.at(1).value<TCheckBoxState>()),
                                QString::number(arguments.at(2).value<TCheckBoxState>())));
    }
    return changes.join(QLatin1Char(';'));
}

bool ShowTree(TKespCheckTreeView& tree, const QString& text)
{
    Build(tree, text);
    // A fixed size keeps every row of these small trees inside the viewport for clicks and grabs.
    tree.resize(300, 200);
    tree.show();
    // Clicks and grabs need an exposed window, so callers verify this result.
    return QTest::qWaitForWindowExposed(&tree);
}

QPoint LabelPoint(const TKespCheckTreeView& tree, const QTreeWidgetItem* node)
{
    // 12 pixels right of the state image, on its row, lands on the label text and away from the
    // box.
    const QRect image = tree.StateImageRect(node);
    return QPoint(image.right() + 12, image.center().y());
}

} // namespace

class TestCheckTreeView : public QObject
{
    Q_OBJECT

private slots:
    void stateChanges_data();
    void stateChanges();
    void outsideStateIndexReadsUnchecked();
    void nestedUpdates();
    void mouse();
    void spaceKey();
    void disabledNodes();
    void canDisableNodeOff();
    void stateImages();
};

void TestCheckTreeView::stateChanges_data()
{
    // Rows as a table: one case a line, its values in columns.
    // clang-format off
    QTest::addColumn<QString>("tree");
    // The tree column is built with Build; the operation picks the call and node names its target.
    // The expected column is Describe's output afterwards, and events lists the spy's "node
    // old>new" entries joined by ';'.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("events");

    // With a checked and b unchecked, G becomes 3 and so does R; only a itself is reported, never
    // the recomputed ancestors.
    QTest::newRow("checked leaf makes its ancestors partly checked")
        << "R:1(G:1(a:1 b:1) c:1)" << "check" << "a" << "R:3(G:3(a:2 b:1) c:1)" << "a 0>1";
    QTest::newRow("last leaf completes every group up to the top")
        << "R:3(G:3(a:2 b:1) c:2)" << "check" << "b" << "R:2(G:2(a:2 b:2) c:2)" << "b 0>1";
    QTest::newRow("unchecked leaf makes every checked ancestor partly checked")
        << "R:2(G:2(H:2(a:2 b:2)) c:2)" << "uncheck" << "a" << "R:3(G:3(H:3(a:1 b:2)) c:2)" << "a 1>0";
    // Checking G reaches H and a below it; R becomes 3 because c stays unchecked.
    QTest::newRow("checked group checks every level below it")
        << "R:1(G:1(H:1(a:1) b:1) c:1)" << "check" << "G" << "R:3(G:2(H:2(a:2) b:2) c:1)" << "G 0>1";
    // Toggling from partly checked goes to checked, not unchecked.
    QTest::newRow("toggling a partly checked group checks it all")
        << "R:3(G:3(a:2 b:1) c:1)" << "toggle" << "G" << "R:3(G:2(a:2 b:2) c:1)" << "G 2>1";
    QTest::newRow("toggling a checked top unchecks it all")
        << "R:2(G:2(a:2) b:2)" << "toggle" << "R" << "R:1(G:1(a:1) b:1)" << "R 1>0";
    // SetNodeState with cbGrayed is ignored and emits nothing.
    QTest::newRow("grayed is never set directly")
        << "G:1(a:1 b:2)" << "grayed" << "G" << "G:1(a:1 b:2)" << "";
    QTest::newRow("same state changes nothing, not even the parent")
        << "G:1(a:2 b:2)" << "check" << "a" << "G:1(a:2 b:2)" << "";
    QTest::newRow("check passes through a node without a box")
        << "G:1(X(a:1 Y(b:1)) c:1)" << "check" << "G" << "G:2(X(a:2 Y(b:2)) c:2)" << "G 0>1";
    // X has no box; with a unchecked and b checked below it, X counts neither way, so G stays
    // partly checked though c is checked.
    QTest::newRow("boxless child with mixed boxes below counts as neither")
        << "G:1(X(Y(a:1) b:2) c:1)" << "check" << "c" << "G:3(X(Y(a:1) b:2) c:2)" << "c 0>1";
    QTest::newRow("boxless child with all boxes below checked counts as checked")
        << "G:1(X(Y(a:2) b:2) c:1)" << "check" << "c" << "G:2(X(Y(a:2) b:2) c:2)" << "c 0>1";
    QTest::newRow("boxless child without boxes below counts as checked")
        << "G:1(X c:1)" << "check" << "c" << "G:2(X c:2)" << "c 0>1";
    QTest::newRow("boxless child without boxes below counts as unchecked too")
        << "G:2(X c:2)" << "uncheck" << "c" << "G:1(X c:1)" << "c 1>0";
    // R skips the box-less X and summarises from a through it.
    QTest::newRow("boxless parent is passed over on the way up")
        << "R:1(X(a:1))" << "check" << "a" << "R:2(X(a:2))" << "a 0>1";
    // A leaf without a box gets index 2 when checked.
    QTest::newRow("boxless leaf gets a box when checked")
        << "G:1(a b:2)" << "check" << "a" << "G:2(a:2 b:2)" << "a 0>1";
    // UpdateAllStates gives a index 1, resets the out-of-range c:7 and d:0 to 1, and gives the
    // box-less G a box: with children at 1 and 2 it becomes 3. It emits no signal.
    QTest::newRow("update all gives every leaf a box and summarises groups")
        << "G(a b:2) c:7 d:0" << "updateAll" << "" << "G:3(a:1 b:2) c:1 d:1" << "";
    // The partly checked a makes G 3, so R is 3 even though c is checked.
    QTest::newRow("update all counts partly checked children as neither")
        << "R:1(G(a:3) c:2)" << "updateAll" << "" << "R:3(G:3(a:3) c:2)" << "";
    // A G:2 over two unchecked leaves is reset to 1.
    QTest::newRow("update all corrects a stale group")
        << "G:2(a:1 b:1)" << "updateAll" << "" << "G:1(a:1 b:1)" << "";
    // clang-format on
}

void TestCheckTreeView::stateChanges()
{
    QFETCH(QString, tree);
    QFETCH(QString, operation);
    QFETCH(QString, node);
    QFETCH(QString, expected);
    QFETCH(QString, events);

    TKespCheckTreeView view;
    Build(view, tree);
    // The spy starts after Build, so indexes set while building are not counted.
    QSignalSpy changes(&view, &TKespCheckTreeView::OnStateChange);
    if (operation == QLatin1String("check"))
        view.SetNodeChecked(Node(view, node), true);
    else if (operation == QLatin1String("uncheck"))
        view.SetNodeChecked(Node(view, node), false);
    else if (operation == QLatin1String("toggle"))
        QVERIFY(view.ToggleNode(Node(view, node)));
    else if (operation == QLatin1String("grayed"))
        view.SetNodeState(Node(view, node), cbGrayed);
    else
        view.UpdateAllStates();

    QCOMPARE(Describe(view), expected);
    QCOMPARE(StateChanges(changes), events);
}

void TestCheckTreeView::outsideStateIndexReadsUnchecked()
{
    TKespCheckTreeView view;
    // a has no index, and b:0 and c:4 lie outside 1 to 3: each reads as cbUnchecked and has no
    // image rect. d:3 reads as grayed but not as checked.
    Build(view, "a b:0 c:4 d:3");
    for (const char* name : {"a", "b", "c"}) {
        QCOMPARE(view.GetNodeState(Node(view, name)), cbUnchecked);
        QVERIFY(view.StateImageRect(Node(view, name)).isNull());
    }
    QCOMPARE(view.GetNodeState(Node(view, "d")), cbGrayed);
    QVERIFY(!view.IsNodeChecked(Node(view, "d")));
    // ToggleNode refuses a null node by returning false.
    QVERIFY(!view.ToggleNode(nullptr));
}

void TestCheckTreeView::nestedUpdates()
{
    TKespCheckTreeView view;
    Build(view, "G:1(a:1 b:1) X(c:1)");
    QSignalSpy changes(&view, &TKespCheckTreeView::OnStateChange);

    // Updates nest by count: painting stays off, and ancestors are not recomputed until the
    // outermost EndUpdate.
    view.BeginUpdate();
    view.BeginUpdate();
    QVERIFY(!view.updatesEnabled());
    view.SetNodeChecked(Node(view, "a"), true);
    view.SetNodeChecked(Node(view, "b"), true);
    // Inside the update only a and b change; G keeps its 1.
    QCOMPARE(Describe(view), "G:1(a:2 b:2) X(c:1)");
    view.EndUpdate();
    QCOMPARE(Describe(view), "G:1(a:2 b:2) X(c:1)");
    QVERIFY(!view.updatesEnabled());
    // The outermost EndUpdate recomputes every node: G becomes checked from its two checked
    // leaves, and the box-less X gets index 1 from c.
    view.EndUpdate();
    QCOMPARE(Describe(view), "G:2(a:2 b:2) X:1(c:1)");
    QVERIFY(view.updatesEnabled());
    // Neither the checks inside the update nor the recomputation emitted OnStateChange.
    QVERIFY(changes.isEmpty());

    // An unmatched EndUpdate must not leave the tree in a permanent update.
    view.EndUpdate();
    // After the extra EndUpdate, changes apply and report at once again: G drops to 3 and only a's
    // change is recorded.
    view.SetNodeChecked(Node(view, "a"), false);
    QCOMPARE(Describe(view), "G:3(a:1 b:2) X:1(c:1)");
    QCOMPARE(StateChanges(changes), "a 1>0");
}

void TestCheckTreeView::mouse()
{
    TKespCheckTreeView view;
    QVERIFY(ShowTree(view, "G:1(a:1 b:1)"));
    QTreeWidgetItem* group = Node(view, "G");
    QSignalSpy itemClicks(&view, &QTreeWidget::itemClicked);

    // A click on the label selects G and emits itemClicked but leaves every state as it was.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, LabelPoint(view, group));
    QCOMPARE(view.selectedItems(), QList<QTreeWidgetItem*>{group});
    QCOMPARE(itemClicks.count(), 1);
    QCOMPARE(Describe(view), "G:1(a:1 b:1)");

    // A click on the image toggles; it neither selects nor counts as a click on the item.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.StateImageRect(Node(view, "a")).center());
    // a becomes checked, so G becomes partly checked.
    QCOMPARE(Describe(view), "G:3(a:2 b:1)");

    // A double click arrives as a click and a double-click message: two
    // toggles (partly checked, checked, unchecked); the group stays expanded.
    const QPoint groupImage = view.StateImageRect(group).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, groupImage);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, groupImage);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, groupImage);
    QCOMPARE(Describe(view), "G:1(a:1 b:1)");
    // Expanding or collapsing on double click must not happen on the image. The selection and the
    // itemClicked count are unchanged by the three clicks.
    QVERIFY(group->isExpanded());
    QCOMPARE(itemClicks.count(), 1);
    QCOMPARE(view.selectedItems(), QList<QTreeWidgetItem*>{group});

    // A right click on an image toggles nothing.
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, view.StateImageRect(Node(view, "b")).center());
    QCOMPARE(Describe(view), "G:1(a:1 b:1)");
}

void TestCheckTreeView::spaceKey()
{
    TKespCheckTreeView view;
    QVERIFY(ShowTree(view, "G:1(a:1 b:1)"));
    QTreeWidgetItem* a = Node(view, "a");

    // With NoUpdate, a is current but not selected, and Space does nothing; Space is expected to
    // act only on a current node that is also selected.
    view.setCurrentItem(a, 0, QItemSelectionModel::NoUpdate);
    QTest::keyClick(&view, Qt::Key_Space);
    QCOMPARE(Describe(view), "G:1(a:1 b:1)");

    view.setCurrentItem(a);
    // Space toggles a to checked and then back to unchecked, with G following each time.
    QTest::keyClick(&view, Qt::Key_Space);
    QCOMPARE(Describe(view), "G:3(a:2 b:1)");
    QTest::keyClick(&view, Qt::Key_Space);
    QCOMPARE(Describe(view), "G:1(a:1 b:1)");
}

void TestCheckTreeView::disabledNodes()
{
    TKespCheckTreeView view;
    // Nodes can be disabled only once this option is on; canDisableNodeOff shows the other side.
    view.SetCanDisableNode(true);
    QVERIFY(ShowTree(view, "G:2(a:2 b:2) X"));
    QTreeWidgetItem* a = Node(view, "a");
    QTreeWidgetItem* b = Node(view, "b");
    QSignalSpy enabledChanges(&view, &TKespCheckTreeView::OnNodeEnabledChange);

    view.setCurrentItem(a);
    // The repeated call emits nothing more, so the signal fires on real changes only. Disabling
    // the current node also clears the selection.
    view.SetNodeEnabled(a, false);
    view.SetNodeEnabled(a, false);
    QVERIFY(!view.IsNodeEnabled(a));
    QCOMPARE(enabledChanges.count(), 1);
    QCOMPARE(enabledChanges.at(0).at(0).value<QTreeWidgetItem*>(), a);
    QVERIFY(view.selectedItems().isEmpty());

    // Neither a click on the image or the label, the keyboard nor code reaches it.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.StateImageRect(a).center());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, LabelPoint(view, a));
    QCOMPARE(Describe(view), "G:2(a:2 b:2) X");
    QVERIFY(view.selectedItems().isEmpty());
    view.setCurrentItem(b);
    // Key_Up from b does not move onto the disabled a; the current item stays b.
    QTest::keyClick(&view, Qt::Key_Up);
    QCOMPARE(view.currentItem(), b);
    // Making a current from code does not select it; the selection stays on b.
    view.setCurrentItem(a);
    QCOMPARE(view.selectedItems(), QList<QTreeWidgetItem*>{b});

    // Grey text on the button face; an enabled row keeps black text on the base colour.
    const QImage shot = view.viewport()->grab().toImage();
    // The label area is the cell to the right of the state image, two pixels past it, or the whole
    // cell for a node without a box.
    auto label = [&view](const QTreeWidgetItem* node) {
        const QRect cell = view.visualItemRect(node);
        const QRect image = view.StateImageRect(node);
        return image.isNull() ? cell : cell.adjusted(image.right() + 2 - cell.left(), 0, 0, 0);
    };
    // Returns the lowest grey level in the rectangle: black text gives near 0, grey text at least
    // 0x80.
    auto darkest = [&shot](const QRect& rect) {
        int gray = 255;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x)
                gray = qMin(gray, qGray(shot.pixel(x, y)));
        }
        return gray;
    };
    QTreeWidgetItem* x = Node(view, "X");
    // Two pixels in from the cell's right edge lies past the text, so it shows the row background:
    // the button colour for the disabled a, the base colour for X.
    QCOMPARE(shot.pixelColor(label(a).right() - 2, label(a).center().y()), view.palette().color(QPalette::Button));
    QCOMPARE(shot.pixelColor(label(x).right() - 2, label(x).center().y()), view.palette().color(QPalette::Base));
    QVERIFY2(darkest(label(a)) >= 0x80, qPrintable(QString::number(darkest(label(a)))));
    QVERIFY2(darkest(label(x)) < 0x40, qPrintable(QString::number(darkest(label(x)))));

    // Re-enabling fires the signal a second time, and a label click selects a again.
    view.SetNodeEnabled(a, true);
    QCOMPARE(enabledChanges.count(), 2);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, LabelPoint(view, a));
    QCOMPARE(view.selectedItems(), QList<QTreeWidgetItem*>{a});

    // Inside an update the node is only marked.
    view.BeginUpdate();
    // Inside an update the node is marked disabled, but no signal fires, and the selection on a
    // survives the EndUpdate.
    view.SetNodeEnabled(a, false);
    view.EndUpdate();
    QVERIFY(!view.IsNodeEnabled(a));
    QCOMPARE(enabledChanges.count(), 2);
    QCOMPARE(view.selectedItems(), QList<QTreeWidgetItem*>{a});

    // Switching off clears every mark for good and recomputes all states.
    view.SetNodeStateIndex(x, TKespCheckTreeView::NoCheckBox);
    // With X stripped of its box first, the recomputation can be seen to give it index 1 again. a
    // is enabled again without any signal, and switching the option back on does not restore its
    // mark.
    view.SetCanDisableNode(false);
    QVERIFY(view.IsNodeEnabled(a));
    view.SetCanDisableNode(true);
    QVERIFY(view.IsNodeEnabled(a));
    QCOMPARE(enabledChanges.count(), 2);
    QCOMPARE(Describe(view), "G:2(a:2 b:2) X:1");
}

void TestCheckTreeView::canDisableNodeOff()
{
    TKespCheckTreeView view;
    QVERIFY(ShowTree(view, "G:1(a:1 b:1)"));
    QTreeWidgetItem* a = Node(view, "a");
    QSignalSpy enabledChanges(&view, &TKespCheckTreeView::OnNodeEnabledChange);

    QVERIFY(!view.CanDisableNode());
    // While the option is off, SetNodeEnabled(false) is ignored. a stays enabled, its image still
    // toggles it, and no signal fires even after the option is switched on.
    view.SetNodeEnabled(a, false);
    QVERIFY(view.IsNodeEnabled(a));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.StateImageRect(a).center());
    QCOMPARE(Describe(view), "G:3(a:2 b:1)");
    view.SetCanDisableNode(true);
    QVERIFY(view.IsNodeEnabled(a));
    QCOMPARE(enabledChanges.count(), 0);
}

// The check boxes are drawn by the tree's style: the three states look
// apart, each node shows the image of its state, no check box shows nothing,
// and another style draws them anew.
void TestCheckTreeView::stateImages()
{
    // Declared first, so it outlives the tree that uses it.
    const std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    // The Windows style must be available from QStyleFactory for the last comparison.
    QVERIFY(windows);
    TKespCheckTreeView view;
    QVERIFY(ShowTree(view, "n1:1 n2:2 n3:3 none"));
    const auto image = [&view](int stateIndex) { return view.StateImage(stateIndex).toImage(); };
    // Index 0 gives a fully transparent image with every byte zero, and NoCheckBox gives the same;
    // the three real states each differ from it and from one another.
    const QImage transparent = image(0);
    QVERIFY(std::all_of(transparent.constBits(), transparent.constBits() + transparent.sizeInBytes(),
                        [](uchar byte) { return byte == 0; }));
    QCOMPARE(image(TKespCheckTreeView::NoCheckBox), transparent);
    QVERIFY(image(1) != transparent);
    QVERIFY(image(2) != image(1));
    QVERIFY(image(3) != image(1));
    QVERIFY(image(3) != image(2));

    // RGB32 drops alpha, so each expected image is the base colour with the state image painted
    // over it, as the view draws it.
    const QImage shot = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int stateIndex = 1; stateIndex <= 3; ++stateIndex) {
        const QRect place = view.StateImageRect(Node(view, QStringLiteral("n%1").arg(stateIndex)));
        // Each state image takes a 16 by 16 rectangle on its row.
        QCOMPARE(place.size(), QSize(16, 16));
        QImage expected(place.size(), QImage::Format_RGB32);
        expected.fill(view.palette().color(QPalette::Base));
        QPainter(&expected).drawPixmap(0, 0, view.StateImage(stateIndex));
        QCOMPARE(shot.copy(place), expected);
    }
    QVERIFY(view.StateImageRect(Node(view, "none")).isNull());

    const QImage checked = image(2);
    view.setStyle(windows.get());
    // A new style must repaint the images, so the checked image differs afterwards.
    QVERIFY(image(2) != checked);
}

KESP_TEST(TestCheckTreeView)

#include "testchecktreeview.moc"
