/*
 * Pairs one push on Qt's override cursor stack with one pop, so scopes can nest.
 */
#pragma once

#include <QApplication>
#include <QCursor>

// Shows the hourglass for its lifetime.
class TWCursor final {
public:
    TWCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would pop twice for one push.
    TWCursor(const TWCursor &) = delete;
    TWCursor &operator=(const TWCursor &) = delete;
};
