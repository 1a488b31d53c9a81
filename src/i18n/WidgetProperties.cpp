/*
 * Reads and writes named text properties of Qt objects through one lookup. accessor picks a finder
 * by property name, the finder picks the Qt class, and the result is a getter and setter pair
 * bound to that object; Get and Set each fetch a pair and call one half of it. An empty optional
 * means the object has no such property, which is different from a property whose text is empty. A
 * null component ends there too, because qobject_cast of null yields null.
 */
#include "WidgetProperties.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>

namespace {

// Climbs the parents because QTabWidget keeps its pages in an inner stacked widget, so a page's
// direct parent is not the tab widget itself. The search ends at the nearest tab widget: a control
// deeper inside a page gets -1 from indexOf there and so nullptr.
QTabWidget *tabOwning(const QWidget *page, int &index)
{
    for (QObject *p = page->parent(); p; p = p->parent()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(p)) {
            index = tabs->indexOf(const_cast<QWidget *>(page));
            return index >= 0 ? tabs : nullptr;
        }
    }
    return nullptr;
}

// Getter and setter of one property of one component, when it has that property.
struct Accessor {
    // Both closures hold a bare pointer to the component, so the pair must not outlive it; Get and
    // Set drop it before they return.
    std::function<QString()> get;
    std::function<void(const QString &)> set;
};

// The order of the tests decides the result. A menu is a popup and so counts as a window, hence
// QMenu comes before isWindow; a label or button without a parent is a window as well and gives
// its window title. The tab test is last, so a label or group box used directly as a page gives
// its own text.
std::optional<Accessor> caption(QObject *c)
{
    if (auto *a = qobject_cast<QAction *>(c))
        return Accessor{[a] { return a->text(); }, [a](const QString &v) { a->setText(v); }};
    if (auto *m = qobject_cast<QMenu *>(c))
        return Accessor{[m] { return m->title(); }, [m](const QString &v) { m->setTitle(v); }};
    auto *w = qobject_cast<QWidget *>(c);
    if (!w)
        return std::nullopt;
    if (w->isWindow())
        return Accessor{[w] { return w->windowTitle(); }, [w](const QString &v) { w->setWindowTitle(v); }};
    if (auto *l = qobject_cast<QLabel *>(w)) // sized to its text, as placed labels are
        return Accessor{[l] { return l->text(); },
                        [l](const QString &v) {
                            l->setText(v);
                            l->adjustSize();
                        }};
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return Accessor{[b] { return b->text(); }, [b](const QString &v) { b->setText(v); }};
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return Accessor{[g] { return g->title(); }, [g](const QString &v) { g->setTitle(v); }};
    int index = -1;
    if (QTabWidget *tabs = tabOwning(w, index))
        return Accessor{[tabs, w] { return tabs->tabText(tabs->indexOf(w)); },
                        [tabs, w](const QString &v) { tabs->setTabText(tabs->indexOf(w), v); }};
    return std::nullopt;
}

std::optional<Accessor> text(QObject *c)
{
    if (auto *e = qobject_cast<QLineEdit *>(c))
        return Accessor{[e] { return e->text(); }, [e](const QString &v) { e->setText(v); }};
    // A combo box that is not editable has no edit text to set, so it is reported as lacking the
    // property.
    if (auto *b = qobject_cast<QComboBox *>(c); b && b->isEditable())
        return Accessor{[b] { return b->currentText(); }, [b](const QString &v) { b->setEditText(v); }};
    return std::nullopt;
}

std::optional<Accessor> hint(QObject *c)
{
    if (auto *a = qobject_cast<QAction *>(c))
        return Accessor{[a] { return a->toolTip(); }, [a](const QString &v) { a->setToolTip(v); }};
    if (auto *w = qobject_cast<QWidget *>(c))
        return Accessor{[w] { return w->toolTip(); }, [w](const QString &v) { w->setToolTip(v); }};
    return std::nullopt;
}

std::optional<Accessor> accessor(QObject *c, const QString &property)
{
    if (property == QLatin1String("Caption"))
        return caption(c);
    if (property == QLatin1String("Text"))
        return text(c);
    if (property == QLatin1String("Hint"))
        return hint(c);
    return std::nullopt;
}

} // namespace

std::optional<QString> WidgetProperties::Get(const QObject *component, const QString &property) const
{
    // The cast is needed because the pair also carries a setter; only the getter is called here.
    const std::optional<Accessor> a = accessor(const_cast<QObject *>(component), property);
    return a ? std::optional<QString>(a->get()) : std::nullopt;
}

bool WidgetProperties::Set(QObject *component, const QString &property, const QString &value) const
{
    const std::optional<Accessor> a = accessor(component, property);
    if (a)
        a->set(value);
    // True says that the component has the property, not that its value changed.
    return a.has_value();
}
