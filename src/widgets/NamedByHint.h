#pragma once

#include <QWidget>

// A control that shows only a picture is named by its hint for screen readers; the name
// follows every change of the hint (a language change included).
void NameByHint(QWidget *control);
