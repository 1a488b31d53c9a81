#pragma once

#include <QWidget>
#include <array>

class QLineEdit;

// An IPv4 address box of four parts. Its text is empty when all four parts are empty,
// otherwise the four numbers joined by dots, an empty part counting as 0. Typing "." moves on.
class CEditIPAddr final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CEditIPAddr)
public:
    explicit CEditIPAddr(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &address);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::array<QLineEdit *, 4> m_parts{};
};
