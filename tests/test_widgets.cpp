/*
 * Checks the program's own widgets and desktop helpers against real Qt objects: the address box,
 * the log memo, translation of a form, the autostart entry, what the tab bar tells a screen
 * reader, icon drawing and window placement. The tests do not build on each other, but they share
 * a temporary directory that takes the language file, the SVG file and the autostart entry. Setup
 * points the configuration directory there and loads the icon resources first, and the later tests
 * rely on both. Tables give the input and the expected result where one rule has several cases.
 */
#include "i18n/Components.h"
#include "i18n/Translator.h"
#include "i18n/WidgetProperties.h"
#include "platform/Autorun.h"
#include "widgets/IpAddressEdit.h"
#include "widgets/MemoLog.h"
#include "widgets/SvgIcon.h"
#include "widgets/TabBarAccessible.h"
#include "widgets/WindowPlacement.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

// The program's icons and the pictures the build drew of them.
static void initResources()
{
    // The macro declares a function of the resource, so it has to be used outside any namespace;
    // that is why this is a free function and not part of the test's setup.
    Q_INIT_RESOURCE(tarmon);
    Q_INIT_RESOURCE(drawn_icons);
}

class TestWidgets : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // Autostart entries are kept below this directory. Set before any test runs, it keeps
        // AddAutorun() and RemoveAutorun() away from the entries of the user who runs the tests.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
        initResources();
    }

    // clang-format off
void addressBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << "" << "";
        QTest::newRow("dots move on") << "10.0.0.138" << "10.0.0.138";
        // The second dot leaves the second part empty and the fourth is never reached; both read
        // as 0.
        QTest::newRow("empty parts are 0") << "192..1" << "192.0.1.0";
        // The last digit of 300, of 256 and of 2555 would take its part above 255 and is dropped,
        // leaving 30, 25 and 255. The untouched fourth part is 0.
        QTest::newRow("a part above 255 is refused while typing") << "300.256.2555" << "30.25.255.0";
    }
    void addressBox()
    {
        QFETCH(QString, typed);
        CEditIPAddr box;
        box.show();
        // Key presses go to the widget with the focus, so the box has to be on screen and focused
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.setFocus();
        // The focus widget is asked for again at each character, because a dot moves the focus on
        // to the next part.
        for (QChar c : typed)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        QTEST(box.text(), "text");
        // Setting a text must replace whatever was typed in all four parts.
        box.setText(QStringLiteral("1.2.3.4"));
        QCOMPARE(box.text(), QStringLiteral("1.2.3.4"));
    }

    void memoKeepsMaxLinesNewestInView()
    {
        TMemoLog memo;
        memo.resize(200, 100);
        for (int i = 1; i <= 101; ++i)
            memo.AddLine(QStringLiteral("line %1").arg(i));
        QCOMPARE(memo.document()->blockCount(), 100);
        QCOMPARE(memo.document()->firstBlock().text(), QStringLiteral("line 2"));
        QCOMPARE(memo.document()->lastBlock().text(), QStringLiteral("line 101"));
        // The bar at its maximum means that the newest line is in view.
        QCOMPARE(memo.verticalScrollBar()->value(), memo.verticalScrollBar()->maximum());

        // A burst larger than the memo, then single lines again.
        QStringList burst;
        for (int i = 102; i <= 400; ++i)
            burst << QStringLiteral("line %1").arg(i);
        memo.AddLines(burst);
        memo.AddLine(QStringLiteral("line 401"));
        QCOMPARE(memo.document()->blockCount(), 100);
        QCOMPARE(memo.document()->firstBlock().text(), QStringLiteral("line 302"));
        QCOMPARE(memo.document()->lastBlock().text(), QStringLiteral("line 401"));
        QCOMPARE(memo.verticalScrollBar()->value(), memo.verticalScrollBar()->maximum());
    }

    void widgetPropertiesTranslateAForm()
    {
        QWidget form;
        form.setObjectName(QStringLiteral("TestForm"));
        auto *tabs = new QTabWidget(&form);
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("Page"));
        // The tab's own caption is what the translation of the page has to change, as a page has
        // no visible caption itself.
        tabs->addTab(page, QStringLiteral("Page"));
        auto *label = new QLabel(QStringLiteral("label"), page);
        label->setObjectName(QStringLiteral("Label"));
        auto *button = new QPushButton(QStringLiteral("button"), page);
        button->setObjectName(QStringLiteral("Button"));
        auto *edit = new QLineEdit(page);
        edit->setObjectName(QStringLiteral("Edit"));
        // The action gets no object name, so the language file can only reach it by its number.
        auto *action = new QAction(QStringLiteral("action"), &form);
        // The order of registration gives the numbers, counted from 0: tabs is 0 and the action is
        // 5, which the file addresses as [5]. Another component put before it would shift that
        // number.
        for (QObject *c : std::initializer_list<QObject *>{tabs, page, label, button, edit, action})
            RegisterComponent(&form, c);

        QFile lng(m_dir.filePath(QStringLiteral("w.lng")));
        QVERIFY(lng.open(QIODevice::WriteOnly));
        // The last entry names a property that a label does not have. It must be passed over
        // without harming the caption set before.
        lng.write("[TestForm]\n.TestForm.Caption=Window\n.TestForm.Page.Caption=Status\n"
                  ".TestForm.Label.Caption=Address\n.TestForm.Button.Hint=Press\n"
                  ".TestForm.Button.Caption=OK\n.TestForm.Edit.Text=1.2.3.4\n.TestForm.[5].Caption=Menu\n"
                  ".TestForm.Label.Text=labels have no Text\n");
        // Closing writes the buffered text out, so the translator finds the whole file.
        lng.close();
        TLexTranslator translator;
        translator.SetDirectory(m_dir.path() + QLatin1Char('/'));
        // The directory and the object that sets widget properties are in place before the file is
        // named and the form translated.
        translator.SetProperties(std::make_unique<WidgetProperties>());
        translator.SetFileName(QStringLiteral("w.lng"));
        translator.TranslateForm(&form);
        QCOMPARE(form.windowTitle(), QStringLiteral("Window"));
        QCOMPARE(tabs->tabText(0), QStringLiteral("Status"));
        QCOMPARE(label->text(), QStringLiteral("Address"));
        QCOMPARE(button->text(), QStringLiteral("OK"));
        QCOMPARE(button->toolTip(), QStringLiteral("Press"));
        QCOMPARE(edit->text(), QStringLiteral("1.2.3.4"));
        QCOMPARE(action->text(), QStringLiteral("Menu"));
    }

    void autorunEntry()
    {
        // The space in the path calls for quotes around the command; the next check shows that a
        // plain path gets none.
        QCOMPARE(AutorunEntryText(QStringLiteral("/opt/my apps/tarmon"), QStringLiteral("Tarmon")),
                 QStringLiteral("[Desktop Entry]\nType=Application\nName=Tarmon\n"
                                "Exec=\"/opt/my apps/tarmon\"\nTerminal=false\nX-GNOME-Autostart-enabled=true\n"));
        QVERIFY(AutorunEntryText(QStringLiteral("/usr/bin/tarmon"), QStringLiteral("T")).contains(QStringLiteral("\nExec=/usr/bin/tarmon\n")));
        // Two layers of escaping. Inside the quotes a backslash goes before the dollar sign and
        // before the backslash, then the entry format doubles every backslash. So $ ends up with
        // two backslashes before it, and the one backslash of the path becomes four.
        QVERIFY(AutorunEntryText(QStringLiteral("/a b/$x\\y"), QStringLiteral("T")).contains(QStringLiteral("\nExec=\"/a b/\\\\$x\\\\\\\\y\"\n")));
        AddAutorun();
        const QString path = AutorunEntryPath();
        QVERIFY(path.startsWith(m_dir.path() + QLatin1String("/autostart/")));
        // The entry is named after the running executable, which here is the test.
        QVERIFY(path.endsWith(QStringLiteral("/test_widgets.desktop")));
        QVERIFY(QFile::exists(path));
        RemoveAutorun();
        QVERIFY(!QFile::exists(path));
        // The entry is already gone, and a second removal must pass quietly.
        RemoveAutorun(); // errors ignored
    }

    // A screen reader hears which tab is selected, whether the tab bar has the focus or not.
    void tabsReportSelection()
    {
        // Installed before the tab bar is first asked for its accessible interface, since Qt keeps
        // the interface it made for an object.
        InstallTabBarAccessibility();
        QTabWidget pages;
        for (const char *caption : {"&Status", "Log", "Line"})
            pages.addTab(new QWidget, QString::fromLatin1(caption));
        // The hidden tab stays a child with its index, so that numbers do not shift; it only
        // reports itself invisible.
        pages.setTabVisible(2, false);
        pages.show();
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(pages.tabBar());
        QVERIFY(bar);
        QCOMPARE(bar->role(), QAccessible::PageTabList);
        // Collects every selected tab instead of the first, so two selected at once, or none,
        // would fail the comparison.
        const auto selected = [bar] {
            QList<int> tabs;
            for (int i = 0; i < 3; ++i)
                if (bar->child(i)->state().selected)
                    tabs << i;
            return tabs;
        };
        QCOMPARE(selected(), QList<int>{0});
        pages.setCurrentIndex(1);
        QCOMPARE(selected(), QList<int>{1});
        for (int i = 0; i < 3; ++i) {
            QAccessibleInterface *tab = bar->child(i);
            QCOMPARE(tab->role(), QAccessible::PageTab);
            QVERIFY(tab->state().selectable);
            // Being selected is not being focused: the tab reports focus only while the bar really
            // has it.
            QCOMPARE(tab->state().focused, i == 1 && pages.tabBar()->hasFocus());
            QCOMPARE(tab->state().invisible, i == 2);
            // Child and parent must lead back to each other, as a screen reader walks the tree in
            // both directions.
            QCOMPARE(bar->indexOfChild(tab), i);
            QCOMPARE(tab->parent(), bar);
        }
        // The ampersand of "&Status" marks the shortcut key and must not be read out.
        QCOMPARE(bar->child(0)->text(QAccessible::Name), QStringLiteral("Status"));
        QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Log")); // the selected tab's
        // Pressing through the accessible action must switch the page itself, not just the
        // reported state.
        bar->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(pages.currentIndex(), 0);
        QCOMPARE(selected(), QList<int>{0});
    }

    // An SVG icon drawn on first use looks as Qt's own icon of the file: in each size (a screen
    // of twice the density too) and in each mode the style draws.
    void svgIconDrawsAsQtDoes_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<qreal>("density");
        QTest::addColumn<QIcon::Mode>("mode");
        QTest::newRow("tab, normal") << 16 << 1.0 << QIcon::Normal;
        QTest::newRow("tool button, disabled") << 24 << 1.0 << QIcon::Disabled;
        // 22 at twice the density is a picture of 44 by 44 pixels.
        QTest::newRow("tray, dense screen") << 22 << 2.0 << QIcon::Normal;
        QTest::newRow("window, active") << 64 << 1.0 << QIcon::Active;
    }
    void svgIconDrawsAsQtDoes()
    {
        QFETCH(int, side);
        QFETCH(qreal, density);
        QFETCH(QIcon::Mode, mode);
        QFile svg(m_dir.filePath(QStringLiteral("mark.svg")));
        QVERIFY(svg.open(QIODevice::WriteOnly));
        svg.write("<svg width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
                  "<circle cx=\"12\" cy=\"12\" r=\"9\" fill=\"#43a047\" stroke=\"#2e7d32\" stroke-width=\"2\"/></svg>");
        svg.close();
        const QPixmap ours = SvgIcon(svg.fileName()).pixmap(QSize(side, side), density, mode);
        const QPixmap qts = QIcon(svg.fileName()).pixmap(QSize(side, side), density, mode);
        // Comparing images does not look at their density, so the size in logical units is checked
        // on its own.
        QCOMPARE(ours.deviceIndependentSize(), qts.deviceIndependentSize());
        // Images in different formats are unequal even if they look the same, so both are
        // converted first.
        QCOMPARE(ours.toImage().convertToFormat(QImage::Format_ARGB32),
                 qts.toImage().convertToFormat(QImage::Format_ARGB32));
    }

    // Every icon of the program has a picture drawn by the build at the sizes the windows show,
    // and it is what Qt's own SVG icon draws: a stale or wrong picture fails here.
    void drawnIconsAreTheSvgIcons_data()
    {
        QTest::addColumn<int>("side");
        for (const int side : {16, 24, 28, 32, 48})
            QTest::addRow("%d", side) << side;
    }
    void drawnIconsAreTheSvgIcons()
    {
        QFETCH(int, side);
        const QStringList icons = QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.svg")});
        // Guards the loop below: with the resources missing the list would be empty and nothing
        // would be compared.
        QVERIFY(icons.size() > 20);
        for (const QString &name : icons) {
            const QString file = QStringLiteral(":/icons/") + name;
            // Cuts off ".svg" and adds the size: "name.svg" at 24 becomes "name-24.png".
            const QString drawn = QStringLiteral(":/drawn/icons/%1-%2.png").arg(name.chopped(4)).arg(side);
            QVERIFY2(QFile::exists(drawn), qPrintable(drawn));
            const QImage qts = QIcon(file).pixmap(side).toImage().convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(SvgIcon(file).pixmap(side).toImage().convertToFormat(QImage::Format_ARGB32), qts);
            // The stored picture is read directly, apart from the icon class. Even if SvgIcon drew
            // the file itself, a stale picture would show here.
            QCOMPARE(QImage(drawn).convertToFormat(QImage::Format_ARGB32), qts);
        }
    }

    // Where the main window opens: the first start centred and whole on its screen; a saved
    // frame kept where a user can grab it, else brought back whole onto a screen.
    void windowPlacement_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("placed");
        // The second screen begins where the first ends, at x = 1024.
        const QRect small(0, 0, 1024, 768), right(1024, 0, 1920, 1080);
        // (1024 - 600) / 2 = 212 and (768 - 300) / 2 = 234.
        QTest::newRow("first start centred") << QRect() << QSize(600, 300) << QList{small} << QRect(212, 234, 600, 300);
        // The width is cut to the 1024 of the screen, which puts x at 0; the height is centred as
        // before.
        QTest::newRow("first start wider than the screen")
            << QRect() << QSize(1200, 300) << QList{small} << QRect(0, 234, 1024, 300);
        // First grown to the minimum of 500 by 260, then centred: (1024 - 500) / 2 = 262 and (768
        // - 260) / 2 = 254.
        QTest::newRow("first start below the minimum") << QRect() << QSize(100, 100) << QList{small}
                                                       << QRect(262, 254, 500, 260);
        // The first screen in the list is the one used, not the one at the origin: 1024 + (1920 -
        // 600) / 2 = 1684.
        QTest::newRow("first start on the second screen")
            << QRect() << QSize(600, 300) << QList{right, small} << QRect(1684, 390, 600, 300);
        QTest::newRow("saved kept") << QRect(10, 20, 700, 400) << QSize(600, 300) << QList{small}
                                    << QRect(10, 20, 700, 400);
        // Its size is kept and it moves just far enough: 1024 - 700 = 324 and 768 - 400 = 368.
        QTest::newRow("saved half off the edge, pulled in")
            << QRect(800, 600, 700, 400) << QSize(600, 300) << QList{small} << QRect(324, 368, 700, 400);
        // No part of the frame is on a screen, so the saved size is dropped with the position and
        // the window opens as on a first start.
        QTest::newRow("saved on a screen since unplugged")
            << QRect(2500, 100, 700, 400) << QSize(600, 300) << QList{small} << QRect(212, 234, 600, 300);
        // The lower half would still be visible, from y = 0 to 200, but the title bar could not be
        // grabbed. That counts as lost.
        QTest::newRow("saved title bar above the screen")
            << QRect(100, -200, 700, 400) << QSize(600, 300) << QList{small} << QRect(212, 234, 600, 300);
        QTest::newRow("saved on the other screen")
            << QRect(1100, 50, 700, 400) << QSize(600, 300) << QList{small, right} << QRect(1100, 50, 700, 400);
        QTest::newRow("saved larger than the screen, cut")
            << QRect(0, 0, 3000, 2000) << QSize(600, 300) << QList{small} << QRect(0, 0, 1024, 768);
        // Only the size changes; the corner at 10, 10 is kept.
        QTest::newRow("saved below the minimum, grown")
            << QRect(10, 10, 50, 50) << QSize(600, 300) << QList{small} << QRect(10, 10, 500, 260);
        // With no screen to centre on, the wanted size is placed at the origin.
        QTest::newRow("no screen") << QRect() << QSize(600, 300) << QList<QRect>{} << QRect(0, 0, 600, 300);
    }
    void windowPlacement()
    {
        QFETCH(QRect, saved);
        QFETCH(QSize, wanted);
        QFETCH(QList<QRect>, screens);
        // 500 by 260 is the minimum size for all the rows.
        QTEST(PlaceWindow({saved, wanted, QSize(500, 260)}, screens), "placed");
    }
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestWidgets)
#include "test_widgets.moc"

// clang-format on
