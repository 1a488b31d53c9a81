#pragma once

#include <QApplication>

// The application object: an exception escaping an event handler ends that event and is shown
// in one standard error box (on standard error where no screen is watched); the program goes on.
class TarmonApplication final : public QApplication {
    Q_OBJECT
public:
    TarmonApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    static void ShowException(const QString &text);
};
