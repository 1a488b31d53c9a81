/*
 * Gives screen readers a tree for QTabBar: the bar as a tab list, with one child per tab and then
 * the bar's child controls. A factory makes TabBarAccessible for a bar; that creates a
 * TabAccessible when a child is asked for and registers it with QAccessible. A tab stands for an
 * index, not for a certain page, so it reads its name, state and place from the bar at each call.
 */
#include "TabBarAccessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <vector>

namespace {

QString tabName(const QTabBar *bar, int index)
{
    const QString name = bar->accessibleTabName(index);
    if (!name.isEmpty())
        return name;
    // Drops the shortcut marks: "&File" becomes "File", and "A && B" becomes "A & B".
    static const QRegularExpression mnemonic(QStringLiteral("&(.)"));
    return bar->tabText(index).replace(mnemonic, QStringLiteral("\\1"));
}

// One tab: a part of the tab bar's picture, no widget of its own.
class TabAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TabAccessible(QTabBar *bar, int index) : m_bar(bar), m_index(index) {}

    // The pointer turns null when the bar is deleted, and the index can lie past the end once tabs
    // are removed; a client may still hold the interface then.
    bool isValid() const override { return m_bar && m_index < m_bar->count(); }
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_bar.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return tabName(m_bar, m_index);
        if (t == QAccessible::Description)
            return m_bar->tabToolTip(m_index);
        return {};
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        // Starts from the bar's own state, so a hidden or disabled bar makes its tabs so too;
        // focused is then set anew, as only the current tab can have it.
        state = parent()->state();
        state.selectable = true;
        state.selected = m_index == m_bar->currentIndex();
        state.focused = state.selected && m_bar->hasFocus();
        state.invisible = state.invisible || !m_bar->isTabVisible(m_index);
        state.disabled = state.disabled || !m_bar->isTabEnabled(m_index);
        return state;
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect tab = m_bar->tabRect(m_index);
        // Accessibility wants screen coordinates, while tabRect gives the bar's own.
        return {m_bar->mapToGlobal(tab.topLeft()), tab.size()};
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (isValid() && action == pressAction())
            m_bar->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QTabBar> m_bar;
    int m_index;
};

// The tab bar: its tabs first, then its child controls (the scroll buttons).
class TabBarAccessible final : public QAccessibleWidget {
public:
    explicit TabBarAccessible(QTabBar *bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~TabBarAccessible() override
    {
        // The tabs have no QObject whose end would remove them, so they are deleted through the
        // ids kept here.
        for (const QAccessible::Id id : m_tabs)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return bar()->count() + QAccessibleWidget::childCount(); }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0)
            return nullptr;
        // With three tabs, index 4 is child control 1; indexOfChild adds the count back.
        if (index >= bar()->count())
            return QAccessibleWidget::child(index - bar()->count());
        // Fills the gap up to index, so that an id's place in m_tabs is its tab's index. Entries
        // past a shrunken tab count stay and serve again when tabs are added.
        while (int(m_tabs.size()) <= index) {
            auto *tab = new TabAccessible(bar(), int(m_tabs.size()));
            m_tabs.push_back(QAccessible::registerAccessibleInterface(tab));
        }
        return QAccessible::accessibleInterface(m_tabs[size_t(index)]);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Looks only at tabs made so far: one that was not asked for yet has no interface to
        // compare.
        for (size_t i = 0; i < m_tabs.size() && int(i) < bar()->count(); ++i)
            if (QAccessible::accessibleInterface(m_tabs[i]) == child)
                return int(i);
        const int control = QAccessibleWidget::indexOfChild(child);
        return control < 0 ? -1 : bar()->count() + control;
    }

    QAccessibleInterface *focusChild() const override
    {
        return bar()->hasFocus() && bar()->currentIndex() >= 0 ? child(bar()->currentIndex())
                                                               : QAccessibleWidget::focusChild();
    }

    QString text(QAccessible::Text t) const override
    {
        const QString own = QAccessibleWidget::text(t);
        return own.isEmpty() && t == QAccessible::Name && bar()->currentIndex() >= 0
                   ? tabName(bar(), bar()->currentIndex())
                   : own;
    }

private:
    QTabBar *bar() const { return static_cast<QTabBar *>(widget()); }
    mutable std::vector<QAccessible::Id> m_tabs; // registered on demand, one per index
};

QAccessibleInterface *tabBarFactory(const QString &, QObject *object)
{
    auto *bar = qobject_cast<QTabBar *>(object);
    // Null lets QAccessible go on to its other factories.
    return bar ? new TabBarAccessible(bar) : nullptr;
}

} // namespace

void InstallTabBarAccessibility()
{
    // Needed before a bar is first asked for its interface, since QAccessible keeps the one it
    // made.
    QAccessible::installFactory(&tabBarFactory);
}
