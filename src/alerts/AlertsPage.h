#pragma once

#include "settings/Settings.h"

#include <QObject>
#include <functional>
#include <utility>
#include <vector>

class QComboBox;
class QWidget;

// The settings dialog's alert page: one group per channel, each with its "Send test" button, and
// the rules of delivery. Its plain controls (AlertPlainControls) are filled and taken by the
// dialog with the others; the choices (the webhook's form, the mail's security) by Fill and Take.
class AlertsPage final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertsPage)
public:
    // Builds into sheet; its components are owner's (the dialog's). shown gives the settings as
    // the dialog shows them, for a test.
    AlertsPage(QObject *owner, QWidget *sheet, std::function<SConfig()> shown);
    ~AlertsPage() override;

    void Fill(const SConfig &config);
    void Take(SConfig &config) const;

private:
    struct Choice;
    void build(QWidget *sheet);
    void showPreset(QWidget *sheet);
    void test(const QString &channel, class QLabel *answer);

    QObject *const m_owner;
    const std::function<SConfig()> m_shown;
    std::vector<std::pair<const Choice *, QComboBox *>> m_choices;
};

// The INI key and the component name of each plain control of the page.
const std::vector<std::pair<const char *, const char *>> &AlertPlainControls();
