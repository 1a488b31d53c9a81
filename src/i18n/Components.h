#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The component model the translator walks. A component is a QObject named by its
// objectName; every owner keeps the components it owns in creation order.
void RegisterComponent(QObject *owner, QObject *component);
QList<QObject *> OwnedComponents(const QObject *owner);

// Names a new component and registers it with its owner; returns it.
template <typename T> T *OwnComponent(QObject *owner, T *component, const QString &name)
{
    component->setObjectName(name);
    RegisterComponent(owner, component);
    return component;
}

// Access to a component's string properties "Caption", "Text" and "Hint".
class ComponentProperties {
public:
    virtual ~ComponentProperties() = default;
    // Nothing when the component has no such property.
    virtual std::optional<QString> Get(const QObject *component, const QString &property) const = 0;
    // False when the component has no such property or refuses the value.
    virtual bool Set(QObject *component, const QString &property, const QString &value) const = 0;
};

// Properties kept as QObject properties of the same name (plain components, tests).
class ObjectProperties final : public ComponentProperties {
public:
    std::optional<QString> Get(const QObject *component, const QString &property) const override;
    bool Set(QObject *component, const QString &property, const QString &value) const override;
};
