/*
 * Keeps each owner's component list in a dynamic property of the owner itself, so any QObject can
 * be one, and reads and writes named properties as strings.
 */
#include "Components.h"

#include <QVariant>

namespace {
constexpr const char *OwnedProperty = "tarmonOwnedComponents";
}

void RegisterComponent(QObject *owner, QObject *component)
{
    // The property holds the list by value, so the extended copy has to be stored back. An owner
    // without the property starts from an empty list.
    QObjectList owned = OwnedComponents(owner);
    owned.append(component);
    owner->setProperty(OwnedProperty, QVariant::fromValue(owned));
}

QList<QObject *> OwnedComponents(const QObject *owner)
{
    return owner->property(OwnedProperty).value<QObjectList>();
}

std::optional<QString> ObjectProperties::Get(const QObject *component, const QString &property) const
{
    const QVariant value = component->property(property.toLatin1().constData());
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

bool ObjectProperties::Set(QObject *component, const QString &property, const QString &value) const
{
    const QByteArray name = property.toLatin1();
    // setProperty would create an unknown name as a dynamic property, so its existence is checked
    // first.
    if (!component->property(name.constData()).isValid())
        return false;
    component->setProperty(name.constData(), value);
    return true;
}
