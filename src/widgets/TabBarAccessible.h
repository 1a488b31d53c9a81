#pragma once

// Tab bars whose tabs tell a screen reader which one is selected: Qt 6.4 reports the current
// tab only as focused, even while the focus is elsewhere. Install before the first tab bar is
// built, as an interface once made for a control is kept for its life; more calls change nothing.
void InstallTabBarAccessibility();
