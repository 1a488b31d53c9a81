#pragma once

#include "Components.h"

// Caption, Text and Hint of Qt widgets and actions: Caption is a window's title, a label's,
// button's or action's text, a group box's title or a page's tab text; Text is a line edit's
// or an editable combo box's text; Hint is the tool tip.
class WidgetProperties final : public ComponentProperties {
public:
    std::optional<QString> Get(const QObject *component, const QString &property) const override;
    bool Set(QObject *component, const QString &property, const QString &value) const override;
};
